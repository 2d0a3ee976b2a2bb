#include "core/point_table_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "core/fault.h"
#include "core/number_text.h"
#include "core/text_lines.h"

namespace kinora {

namespace {

// ---- The words --------------------------------------------------------------------------------

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

TableError TooManyRows(int line) { return {line, 0, "в таблице больше " + std::to_string(PanelRows) + " строк"}; }
TableError NoRows() { return {0, 0, "в таблице нет ни одной строки с точками"}; }

// ---- Lines and cells --------------------------------------------------------------------------

struct Line {
    int number = 0;  // from 1
    std::string_view text;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The lines that hold anything but blanks, with their numbers. CR LF, a lone CR and a lone LF each end a
// line; a byte-order mark in front (as spreadsheets write it) is no part of the first line.
std::vector<Line> TextLines(std::string_view text)
{
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    std::vector<Line> lines;
    int number = 1;
    for (const std::string_view line : SplitLines(text)) {
        if (!Trimmed(line).empty())
            lines.push_back({number, line});
        ++number;
    }
    return lines;
}

// The cells of a pasted line. Blanks as separators come in runs; a tab or a semicolon parts two cells
// each, and the empty cells a spreadsheet leaves at the end of a row are dropped.
std::vector<std::string> PastedCells(std::string_view line, char separator)
{
    std::vector<std::string> cells;
    if (separator == ' ') {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && IsBlank(line[i]))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && !IsBlank(line[i]))
                ++i;
            if (i > start)
                cells.emplace_back(line.substr(start, i - start));
        }
        return cells;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == separator) {
            cells.emplace_back(Trimmed(line.substr(start, i - start)));
            start = i + 1;
        }
    while (!cells.empty() && cells.back().empty())
        cells.pop_back();
    return cells;
}

// The cells of a CSV line: a cell in double quotes may hold the separator, and "" stands for one quote.
std::variant<std::vector<std::string>, TableError> CsvCells(const Line& line, char separator)
{
    std::vector<std::string> cells;
    const std::string_view s = line.text;
    std::size_t i = 0;
    for (;;) {
        while (i < s.size() && IsBlank(s[i]) && s[i] != separator)
            ++i;
        std::string cell;
        if (i < s.size() && s[i] == '"') {
            ++i;
            for (;;) {
                if (i >= s.size())
                    return TableError{line.number, static_cast<int>(cells.size()) + 1, "кавычка не закрыта"};
                if (s[i] == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        cell.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell.push_back(s[i++]);
            }
            while (i < s.size() && IsBlank(s[i]) && s[i] != separator)
                ++i;
            if (i < s.size() && s[i] != separator)
                return TableError{line.number, static_cast<int>(cells.size()) + 1, "после кавычки ещё текст"};
        } else {
            const std::size_t start = i;
            while (i < s.size() && s[i] != separator)
                ++i;
            cell = std::string(Trimmed(s.substr(start, i - start)));
        }
        cells.push_back(std::move(cell));
        if (i >= s.size())
            return cells;
        ++i;  // the separator
    }
}

// ---- Cells as field texts ---------------------------------------------------------------------

using FieldText = std::variant<std::string, TableError>;

// The separator a CSV file parts its cells with, judged from its header: spreadsheets set to a decimal
// comma write semicolons.
char CsvSeparator(std::string_view header)
{
    if (header.find('\t') != std::string_view::npos)
        return '\t';
    if (header.find(';') != std::string_view::npos)
        return ';';
    return ',';
}

// A time or concentration as its field shows it: the cell with its decimal point or comma written as
// `decimalSeparator`, so that the panel reads the very number the cell holds.
std::optional<std::string> AsFieldNumber(std::string_view cell, char decimalSeparator)
{
    std::string text(cell);
    if (std::count(text.begin(), text.end(), '.') + std::count(text.begin(), text.end(), ',') > 1)
        return std::nullopt;
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '.' || c == ','; }, decimalSeparator);
    try {
        ParseReal(text, decimalSeparator);
    } catch (const Fault&) {
        return std::nullopt;
    }
    return text;
}

FieldText NumberField(std::string_view cell, int line, int column, char decimalSeparator)
{
    if (cell.empty())
        return TableError{line, column, "ячейка пуста"};
    const std::optional<std::string> text = AsFieldNumber(cell, decimalSeparator);
    if (!text)
        return TableError{line, column, Quoted(cell) + " — не число"};
    if (ParseReal(*text, decimalSeparator) < 0)
        return TableError{line, column, Quoted(cell) + " — отрицательное число"};
    return *text;
}

// A weight as its field takes it: digits only, or nothing at all for a weight of 1.
FieldText WeightField(std::string_view cell, int line, int column, char decimalSeparator)
{
    if (cell.empty())
        return std::string();
    const bool digits = std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || !AsFieldNumber(cell, decimalSeparator))
        return TableError{line, column, "вес " + Quoted(cell) + " — не целое неотрицательное число"};
    return std::string(cell);
}

// One row of the point table from the cells of its time, concentration and (when `weight` is given)
// weight, with their columns.
struct RowCells {
    std::string_view time, conc;
    const std::string* weight = nullptr;
    int timeColumn = 1, concColumn = 2, weightColumn = 3;
};

std::variant<PointRowText, TableError> PointRow(const RowCells& cells, int line, char decimalSeparator)
{
    PointRowText row;
    FieldText time = NumberField(cells.time, line, cells.timeColumn, decimalSeparator);
    if (auto* error = std::get_if<TableError>(&time))
        return *error;
    FieldText conc = NumberField(cells.conc, line, cells.concColumn, decimalSeparator);
    if (auto* error = std::get_if<TableError>(&conc))
        return *error;
    row.time = std::get<std::string>(std::move(time));
    row.conc = std::get<std::string>(std::move(conc));
    if (cells.weight) {
        FieldText weight = WeightField(*cells.weight, line, cells.weightColumn, decimalSeparator);
        if (auto* error = std::get_if<TableError>(&weight))
            return *error;
        row.weight = std::get<std::string>(std::move(weight));
    }
    return row;
}

// ---- The header of a CSV file -----------------------------------------------------------------

enum class Column { Subject, Time, Conc, Weight };
constexpr std::array<const char*, 4> ColumnNames = {"subject", "time", "conc", "weight"};

std::string Lowered(std::string_view s)
{
    std::string lowered(s);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lowered;
}

// Where each column stands in a row (from 0), or -1 for an optional one that the file lacks.
struct ColumnPlaces {
    std::array<int, ColumnNames.size()> place{-1, -1, -1, -1};
    std::size_t count = 0;
    int operator[](Column c) const { return place[static_cast<std::size_t>(c)]; }
};

std::variant<ColumnPlaces, TableError> HeaderColumns(const std::vector<std::string>& cells, int line,
                                                     bool withSubject)
{
    const std::string wanted = withSubject ? "subject, time, conc" : "time, conc";
    const TableError missing{line, 0, "нужен заголовок со столбцами " + wanted + " и, если есть, weight"};
    ColumnPlaces places;
    places.count = cells.size();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string name = Lowered(cells[i]);
        const auto found = std::find(ColumnNames.begin(), ColumnNames.end(), name);
        const auto column = static_cast<std::size_t>(found - ColumnNames.begin());
        if (found == ColumnNames.end() || (!withSubject && column == static_cast<std::size_t>(Column::Subject))) {
            if (std::any_of(cells.begin(), cells.end(),
                            [](const std::string& c) { return AsFieldNumber(c, '.').has_value(); }))
                return missing;  // a row of points where the header should stand
            return TableError{line, static_cast<int>(i) + 1, "неизвестный столбец " + Quoted(cells[i])};
        }
        if (places.place[column] >= 0)
            return TableError{line, static_cast<int>(i) + 1, "столбец " + Quoted(cells[i]) + " повторяется"};
        places.place[column] = static_cast<int>(i);
    }
    if ((withSubject && places[Column::Subject] < 0) || places[Column::Time] < 0 || places[Column::Conc] < 0)
        return missing;
    return places;
}

// The rows of a CSV file after its header, each checked for the header's number of cells and turned into
// a row of the point table; `take` receives each row with its subject's cell.
template <typename Take>
std::optional<TableError> ReadCsvRows(std::string_view text, bool withSubject, char decimalSeparator, Take&& take)
{
    const std::vector<Line> lines = TextLines(text);
    if (lines.empty())
        return NoRows();
    const char separator = CsvSeparator(lines.front().text);
    auto header = CsvCells(lines.front(), separator);
    if (auto* error = std::get_if<TableError>(&header))
        return *error;
    auto columns = HeaderColumns(std::get<0>(header), lines.front().number, withSubject);
    if (auto* error = std::get_if<TableError>(&columns))
        return *error;
    const ColumnPlaces& places = std::get<ColumnPlaces>(columns);
    if (lines.size() == 1)
        return NoRows();

    for (std::size_t l = 1; l < lines.size(); ++l) {
        const Line& line = lines[l];
        auto parsed = CsvCells(line, separator);
        if (auto* error = std::get_if<TableError>(&parsed))
            return *error;
        const std::vector<std::string>& cells = std::get<0>(parsed);
        if (cells.size() != places.count)
            return TableError{line.number, 0,
                              "столбцов " + std::to_string(cells.size()) + ", а в заголовке " +
                                  std::to_string(places.count)};
        const auto cell = [&](Column c) -> const std::string& { return cells[static_cast<std::size_t>(places[c])]; };
        RowCells row{cell(Column::Time), cell(Column::Conc), nullptr, places[Column::Time] + 1,
                     places[Column::Conc] + 1, places[Column::Weight] + 1};
        if (places[Column::Weight] >= 0)
            row.weight = &cell(Column::Weight);
        static const std::string NoSubject;
        const std::string& subject = withSubject ? cell(Column::Subject) : NoSubject;
        if (withSubject && subject.empty())
            return TableError{line.number, places[Column::Subject] + 1, "нет имени субъекта"};
        auto point = PointRow(row, line.number, decimalSeparator);
        if (auto* error = std::get_if<TableError>(&point))
            return *error;
        if (auto error = take(subject, std::get<PointRowText>(std::move(point)), line.number))
            return error;
    }
    return std::nullopt;
}

// Whether a pasted line is a header: words, not one of them a number.
bool IsHeader(const std::vector<std::string>& cells)
{
    bool letters = false;
    for (const std::string& cell : cells) {
        if (AsFieldNumber(cell, '.'))
            return false;
        letters = letters || std::any_of(cell.begin(), cell.end(), [](char c) {
                      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
                  });
    }
    return letters;
}

}  // namespace

std::string TableErrorText(const TableError& error)
{
    if (error.line > 0 && error.column > 0)
        return "Строка " + std::to_string(error.line) + ", столбец " + std::to_string(error.column) + ": " +
               error.message;
    if (error.line > 0)
        return "Строка " + std::to_string(error.line) + ": " + error.message;
    return error.message;
}

PointTableReading ReadPastedTable(std::string_view text, char decimalSeparator)
{
    const std::vector<Line> lines = TextLines(text);
    const auto anyLineHas = [&lines](char c) {
        return std::any_of(lines.begin(), lines.end(), [c](const Line& l) { return l.text.find(c) != std::string_view::npos; });
    };
    const char separator = anyLineHas('\t') ? '\t' : (anyLineHas(';') ? ';' : ' ');

    PointTableText table{};
    int rows = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::vector<std::string> cells = PastedCells(lines[l].text, separator);
        if (l == 0 && IsHeader(cells))
            continue;
        const int line = lines[l].number;
        if (rows == PanelRows)
            return TooManyRows(line);
        if (cells.size() < 2 || cells.size() > 3)
            return TableError{line, 0,
                              "столбцов " + std::to_string(cells.size()) +
                                  ", а нужно 2 (время, концентрация) или 3 (с весом)"};
        const RowCells row{cells[0], cells[1], cells.size() == 3 ? &cells[2] : nullptr};
        auto point = PointRow(row, line, decimalSeparator);
        if (auto* error = std::get_if<TableError>(&point))
            return *error;
        table[static_cast<std::size_t>(rows++)] = std::get<PointRowText>(std::move(point));
    }
    if (rows == 0)
        return NoRows();
    return TableContent{std::move(table), std::nullopt};
}

PointTableReading ReadExperimentFile(std::string_view text, char decimalSeparator)
{
    PointTableText table{};
    int rows = 0;
    const auto take = [&](const std::string&, PointRowText&& row, int line) -> std::optional<TableError> {
        if (rows == PanelRows)
            return TooManyRows(line);
        table[static_cast<std::size_t>(rows++)] = std::move(row);
        return std::nullopt;
    };
    if (auto error = ReadCsvRows(text, false, decimalSeparator, take))
        return *error;
    return TableContent{std::move(table), std::nullopt};
}

StudyReading ReadStudyFile(std::string_view text, char decimalSeparator)
{
    std::vector<StudySubject> subjects;
    std::unordered_map<std::string, std::size_t> index;
    const auto take = [&](const std::string& id, PointRowText&& row, int line) -> std::optional<TableError> {
        const auto [at, added] = index.try_emplace(id, subjects.size());
        if (added)
            subjects.push_back({id, {}, 0});
        StudySubject& subject = subjects[at->second];
        if (subject.rows == PanelRows)
            return TableError{line, 0,
                              "у субъекта " + Quoted(id) + " больше " + std::to_string(PanelRows) + " строк"};
        subject.table[static_cast<std::size_t>(subject.rows++)] = std::move(row);
        return std::nullopt;
    };
    if (auto error = ReadCsvRows(text, true, decimalSeparator, take))
        return *error;
    return subjects;
}

}  // namespace kinora
