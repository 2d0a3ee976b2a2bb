#pragma once
// What the table readers tell the user, in both of the program's languages: the panel speaks Russian,
// kinora-fit English. Each message is a kind with the words put into it; its two texts stand side by
// side in one table, so neither language can say something the other does not.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kinora {

enum class Language : std::uint8_t { Russian, English };

enum class TableMessage : std::uint8_t {
    // The whole text
    EmptyFile,
    NotText,
    NotUtf8,
    BrokenUtf16,
    NoRows,
    TooManyRows,
    TooManySubjectRows,
    TooManyColumns,
    // The header
    MissingColumns,
    RepeatedColumn,
    UnknownUnit,
    UnitConflict,
    // A line and its cells
    HeaderColumnCount,
    PastedColumnCount,
    OpenQuote,
    TextAfterQuote,
    EmptyCell,
    NotANumber,
    NegativeNumber,
    TooLargeNumber,
    BadWeight,
    NotWholeNumber,
    // Subjects and doses
    NoSubjectName,
    SecondSubject,
    NoDoseInDosingRow,
    DoseNotAtZero,
    SecondDose,
    DifferentDoses,
    DoseNotWhole,
    // Notes on a table read whole
    RowsSorted,
    SubjectRowsSorted,
    AndMore,
};

// The message of `kind` in `language`, the words put in for %1, %2, ... in their order.
std::string MessageText(TableMessage kind, Language language, const std::vector<std::string>& words = {});

// Why a table could not be read: the line of the text (from 1, 0 for the whole text) and the cell of
// that line (from 1, 0 when the whole line is at fault), and what is wrong.
struct TableError {
    int line = 0;
    int column = 0;
    TableMessage kind = TableMessage::NoRows;
    std::vector<std::string> words;  // cells already quoted by QuotedCell
    std::string Message(Language language = Language::Russian) const { return MessageText(kind, language, words); }
    friend bool operator==(const TableError&, const TableError&) = default;
};

// The error with the line and column in front where they are known: "Строка 2, столбец 3: ..." as the
// panel's information box says it, "Line 2, column 3: ..." in English.
std::string TableErrorText(const TableError& error, Language language = Language::Russian);

// The note of a study whose subjects' rows were sorted by time, naming the first few of the subjects.
std::string SortedSubjectsNote(const std::vector<std::string>& ids, Language language);

// A text from a file as a message quotes it: in single quotes, control characters written as \x1b
// (\u009b for the eight-bit ones) so that none reaches a terminal or a message box raw, and cut after
// QuotedCharacters characters with "..." so that a huge cell cannot flood either.
inline constexpr std::size_t QuotedCharacters = 40;
std::string QuotedCell(std::string_view text);

}  // namespace kinora
