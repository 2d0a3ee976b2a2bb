/*
 * Turns a message kind and its words into text in either language. The kind is the index into one
 * table, and a compile-time check keeps the table in the enum's order, so MessageText needs no
 * search. TableErrorText puts the place in front of such a message, and SortedSubjectsNote builds
 * a list of names for one. MessageText puts words in as they come, so text from a file has to go
 * through QuotedCell before it becomes a word.
 */
#include "core/table_messages.h"

#include <array>
#include <cstdio>

namespace kinora {

namespace {

struct MessageTexts {
    // Not read when a message is made: it lets InKindOrder compare each row with its index.
    TableMessage kind;
    std::string_view russian;
    std::string_view english;
};

// Every message of the readers in both languages; %1, %2, ... stand for the words put in.
constexpr std::array<MessageTexts, 32> Messages = {{
    {TableMessage::EmptyFile, "файл пуст", "the file is empty"},
    {TableMessage::NotText, "это не текст: в нём нулевой байт; сохраните таблицу как CSV в кодировке UTF-8",
     "this is not a text file: it holds a NUL byte; save the table as CSV in UTF-8"},
    {TableMessage::NotUtf8, "текст не в кодировке UTF-8 (байт %1); сохраните файл в кодировке UTF-8",
     "the text is not UTF-8 (a byte %1); save the file in the encoding UTF-8"},
    {TableMessage::BrokenUtf16, "текст UTF-16 испорчен; сохраните файл в кодировке UTF-8",
     "the UTF-16 text is broken; save the file in the encoding UTF-8"},
    {TableMessage::NoRows, "в таблице нет ни одной строки с точками", "the table has no rows of points"},
    {TableMessage::TooManyRows, "в таблице больше %1 строк", "the table has more than %1 rows"},
    {TableMessage::TooManySubjectRows, "у субъекта %1 больше %2 строк", "subject %1 has more than %2 rows"},
    {TableMessage::TooManyColumns, "в строке больше %1 столбцов", "the line has more than %1 columns"},
    {TableMessage::MissingColumns, "нужен заголовок со столбцами %1 и, если есть, weight",
     "the header must name the columns %1, and weight if there is one"},
    {TableMessage::RepeatedColumn, "столбец %1 повторяется", "the column %1 stands twice"},
    {TableMessage::UnknownUnit, "единица %1 неизвестна; известны: %2", "the unit %1 is unknown; known are %2"},
    {TableMessage::UnitConflict, "в заголовке %1, а задана единица %2", "the header says %1, but the unit given is %2"},
    {TableMessage::HeaderColumnCount, "столбцов %1, а в заголовке %2", "%1 columns, but the header has %2"},
    {TableMessage::PastedColumnCount, "столбцов %1, а нужно 2 (время, концентрация) или 3 (с весом)",
     "%1 columns, but 2 (time, concentration) or 3 (with the weight) are needed"},
    {TableMessage::OpenQuote, "кавычка не закрыта", "the quote is not closed"},
    {TableMessage::TextAfterQuote, "после кавычки ещё текст", "text after the closing quote"},
    {TableMessage::EmptyCell, "ячейка пуста", "the cell is empty"},
    {TableMessage::NotANumber, "%1 — не число", "%1 is not a number"},
    {TableMessage::NegativeNumber, "%1 — отрицательное число", "%1 is a negative number"},
    {TableMessage::TooLargeNumber, "%1 — слишком большое число", "%1 is too large a number"},
    {TableMessage::BadWeight, "вес %1 — не целое неотрицательное число", "the weight %1 is not a whole number of 0 or more"},
    {TableMessage::NotWholeNumber, "%1 — не целое число", "%1 is not a whole number"},
    {TableMessage::NoSubjectName, "нет имени субъекта", "the subject has no name"},
    {TableMessage::SecondSubject, "в файле эксперимента второй субъект %1", "a second subject %1 in an experiment file"},
    {TableMessage::NoDoseInDosingRow, "в строке дозы нет дозы", "the dosing row gives no dose"},
    {TableMessage::DoseNotAtZero, "доза дана не в момент 0: время считается от дозы",
     "the dose is not at time 0: times count from the dose"},
    {TableMessage::SecondDose, "у субъекта %1 вторая доза (строка %2)", "subject %1 has a second dose (the first on line %2)"},
    {TableMessage::DifferentDoses, "у субъекта %1 разные дозы: %2", "subject %1 has different doses: %2"},
    {TableMessage::DoseNotWhole, "доза %1 mkg — не целое число mkg от 1 до 2147483647",
     "the dose %1 mkg is not a whole number of mkg from 1 to 2147483647"},
    {TableMessage::RowsSorted, "Строки таблицы шли не по порядку времени и упорядочены по времени",
     "the rows were not in time order and were sorted by time"},
    {TableMessage::SubjectRowsSorted, "строки не по порядку времени упорядочены по времени у субъектов %1",
     "rows out of time order were sorted by time for the subjects %1"},
    {TableMessage::AndMore, "%1 и ещё %2", "%1 and %2 more"},
}};

// Also finds a row left out: the array fills up with rows of kind 0, which match no index but 0.
constexpr bool InKindOrder()
{
    for (std::size_t i = 0; i < Messages.size(); ++i)
        if (static_cast<std::size_t>(Messages[i].kind) != i)
            return false;
    return true;
}
// A new kind goes before AndMore, with its row at the same place and the array's size raised by
// one; a swapped or missing row stops the build.
static_assert(InKindOrder() && Messages.back().kind == TableMessage::AndMore,
              "one row per kind, in the kinds' order");

// The length of the UTF-8 sequence that starts `text` at `at`, or 0 when the bytes there are none.
std::size_t SequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The top bits of the lead byte give the length: 0xD1 >> 5 is 6, so two bytes. A continuation
    // byte such as 0x80 fits no case and gives 0.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text counts as none, which also keeps the loop below
    // inside the text.
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

std::string Escaped(unsigned code, const char* format)
{
    char text[8];
    std::snprintf(text, sizeof text, format, code);
    return text;
}

}  // namespace

std::string MessageText(TableMessage kind, Language language, const std::vector<std::string>& words)
{
    const MessageTexts& texts = Messages[static_cast<std::size_t>(kind)];
    const std::string_view pattern = language == Language::Russian ? texts.russian : texts.english;
    std::string text;
    // Only the pattern is scanned, not the result, so a %1 inside a word stays as it is.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // '1' becomes index 0. A character below '1' wraps to a huge index, and a number beyond
        // the words given is out of range too; in both cases the % is copied as it stands. One
        // character is read after the %, so %10 would be %1 and a 0.
        const std::size_t word = i + 1 < pattern.size() && pattern[i] == '%' ? static_cast<std::size_t>(pattern[i + 1] - '1') : words.size();
        if (word < words.size()) {
            text += words[word];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

std::string TableErrorText(const TableError& error, Language language)
{
    const bool russian = language == Language::Russian;
    std::string place;
    if (error.line > 0)
        place = (russian ? "Строка " : "Line ") + std::to_string(error.line);
    // A column means something only within a line, so it is left out when the line is 0.
    if (error.line > 0 && error.column > 0)
        place += (russian ? ", столбец " : ", column ") + std::to_string(error.column);
    return (place.empty() ? "" : place + ": ") + error.Message(language);
}

std::string SortedSubjectsNote(const std::vector<std::string>& ids, Language language)
{
    constexpr std::size_t Named = 5;
    std::string names;
    // The ids come raw and are quoted here. With seven of them the first five are named and the
    // rest become "and 2 more".
    for (std::size_t i = 0; i < ids.size() && i < Named; ++i)
        names += (i == 0 ? "" : ", ") + QuotedCell(ids[i]);
    if (ids.size() > Named)
        names = MessageText(TableMessage::AndMore, language, {names, std::to_string(ids.size() - Named)});
    return MessageText(TableMessage::SubjectRowsSorted, language, {names});
}

std::string QuotedCell(std::string_view text)
{
    std::string quoted = "'";
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Tested before a character is added, so a text of exactly 40 characters ends without the
        // dots.
        if (characters == QuotedCharacters)
            return quoted + "...'";
        const std::size_t length = SequenceLength(text, at);
        const auto lead = static_cast<unsigned char>(text[at]);
        if (length == 0 || lead < 0x20 || lead == 0x7F)
            quoted += Escaped(lead, "\\x%02x");  // a byte of no character, or a control character
        else if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0)
            quoted += Escaped(static_cast<unsigned char>(text[at + 1]), "\\u%04x");  // U+0080 to U+009F
        else
            quoted.append(text.substr(at, length));
        // A byte that starts no sequence counts as one character and moves on by one, so the loop
        // ends on broken text too.
        at += length == 0 ? 1 : length;
        ++characters;
    }
    return quoted + "'";
}

}  // namespace kinora
