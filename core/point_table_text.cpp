#include "core/point_table_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "core/fault.h"
#include "core/number_text.h"
#include "core/table_cells.h"
#include "core/units.h"

namespace kinora {

namespace {

using namespace table_cells;

// ---- The words --------------------------------------------------------------------------------

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The most rows of one experiment or subject, said when a table holds more.
TableError TooManyRows(int line, const std::string& subject)
{
    const std::string limit = std::to_string(MaxExperimentRows);
    if (subject.empty())
        return {line, 0, "в таблице больше " + limit + " строк"};
    return {line, 0, "у субъекта " + Quoted(subject) + " больше " + limit + " строк"};
}
TableError NoRows() { return {0, 0, "в таблице нет ни одной строки с точками"}; }

// ---- Cells as field texts ---------------------------------------------------------------------

using FieldText = std::variant<std::string, TableError>;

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

// A number of a field written with `decimalSeparator`, the shortest text that reads back as `value`.
std::string FieldNumberText(double value, char decimalSeparator)
{
    std::array<char, 32> text{};
    const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
    std::string field(text.data(), ec == std::errc() ? end : text.data());
    std::replace(field.begin(), field.end(), '.', decimalSeparator);
    return field;
}

// A time or concentration cell as its field shows it, converted by `factor` into the program's unit;
// a cell already in the program's unit keeps its own digits.
FieldText NumberField(std::string_view cell, int line, int column, char decimalSeparator, double factor = 1)
{
    if (cell.empty())
        return TableError{line, column, "ячейка пуста"};
    const std::optional<std::string> text = AsFieldNumber(cell, decimalSeparator);
    if (!text)
        return TableError{line, column, Quoted(cell) + " — не число"};
    const double value = ParseReal(*text, decimalSeparator);
    if (value < 0)
        return TableError{line, column, Quoted(cell) + " — отрицательное число"};
    if (factor == 1)
        return *text;
    const double converted = value * factor;
    if (!std::isfinite(converted))
        return TableError{line, column, Quoted(cell) + " — слишком большое число"};
    // Fifteen significant digits drop the product's binary noise (1.92 h is 115.2 min, not
    // 115.19999999999999) and keep every digit a measurement has.
    std::array<char, 32> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), converted,
                                       std::chars_format::general, 15);
    double rounded = converted;
    if (written.ec == std::errc())
        std::from_chars(digits.data(), written.ptr, rounded);
    return FieldNumberText(rounded, decimalSeparator);
}

// A concentration cell: a number, or a word for a value below the limit of quantification, kept as
// written; an empty cell of a file is such a value too, and its field says "BLQ".
FieldText ConcentrationField(std::string_view cell, int line, int column, char decimalSeparator, double factor,
                             bool emptyIsBelowLimit)
{
    if (IsBelowLimitText(cell))
        return std::string(cell);
    if (cell.empty() && emptyIsBelowLimit)
        return std::string(BelowLimitWords.front());
    return NumberField(cell, line, column, decimalSeparator, factor);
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
// weight, with their columns, converted by the factors of their units.
struct RowCells {
    std::string_view time, conc;
    const std::string* weight = nullptr;
    int timeColumn = 1, concColumn = 2, weightColumn = 3;
    double timeFactor = 1, concFactor = 1;
    bool emptyIsBelowLimit = false;
};

std::variant<PointRowText, TableError> PointRow(const RowCells& cells, int line, char decimalSeparator)
{
    PointRowText row;
    FieldText time = NumberField(cells.time, line, cells.timeColumn, decimalSeparator, cells.timeFactor);
    if (auto* error = std::get_if<TableError>(&time))
        return *error;
    FieldText conc = ConcentrationField(cells.conc, line, cells.concColumn, decimalSeparator, cells.concFactor,
                                        cells.emptyIsBelowLimit);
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

// ---- The header ---------------------------------------------------------------------------------

enum class Column { Subject, Time, Conc, Weight, Dose, Evid, Mdv };
constexpr std::size_t ColumnCount = 7;

// The names a column goes by, compared without regard to case: Kinora's own, then those of
// pharmacometric data sets. Where a file has two names of one column, the earlier here is read.
struct ColumnName {
    std::string_view name;
    Column column;
};
constexpr std::array<ColumnName, 14> ColumnNames = {{
    {"subject", Column::Subject}, {"id", Column::Subject},     {"usubjid", Column::Subject},
    {"time", Column::Time},       {"tad", Column::Time},        {"conc", Column::Conc},
    {"dv", Column::Conc},         {"concentration", Column::Conc}, {"fit_weight", Column::Weight},
    {"weight", Column::Weight},   {"amt", Column::Dose},        {"dose", Column::Dose},
    {"evid", Column::Evid},       {"mdv", Column::Mdv},
}};
// A column "weight" is the fit weight only under Kinora's own header, whose every column is one of
// these; among other columns it is the subject's body weight, like WT and BW, and is not read.
constexpr std::array<std::string_view, 4> OwnColumnNames = {"subject", "time", "conc", "weight"};

std::string Lowered(std::string_view s)
{
    std::string lowered(s);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lowered;
}

std::optional<Quantity> QuantityOf(Column column)
{
    switch (column) {
    case Column::Time: return Quantity::Time;
    case Column::Conc: return Quantity::Concentration;
    case Column::Dose: return Quantity::Dose;
    default: return std::nullopt;
    }
}

// Where each column stands in a row (from 0), or -1 for one that the file lacks; the names of the
// columns not read; and the units the cells are converted from.
struct ColumnPlaces {
    std::array<int, ColumnCount> place{-1, -1, -1, -1, -1, -1, -1};
    std::array<std::size_t, ColumnCount> alias{};  // where in ColumnNames the name read stands
    std::size_t count = 0;
    std::vector<std::string> ignored;
    ReadingUnits units;
    int operator[](Column c) const { return place[static_cast<std::size_t>(c)]; }
    double Factor(Quantity q) const
    {
        const std::optional<Unit>& unit = units[q];
        return unit ? unit->factor : 1.0;
    }
};

TableError MissingColumns(int line, bool withSubject)
{
    const std::string wanted = withSubject ? "subject, time, conc" : "time, conc";
    return {line, 0, "нужен заголовок со столбцами " + wanted + " и, если есть, weight"};
}

std::variant<ColumnPlaces, TableError> HeaderColumns(const std::vector<std::string>& cells, int line,
                                                     bool withSubject, const ReadingUnits& given)
{
    ColumnPlaces places;
    places.count = cells.size();
    places.units = given;
    const bool ownHeader = std::all_of(cells.begin(), cells.end(), [](const std::string& cell) {
        const std::string name = Lowered(SplitColumnUnit(cell).name);
        return std::find(OwnColumnNames.begin(), OwnColumnNames.end(), name) != OwnColumnNames.end();
    });
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        const NamedColumn named = SplitColumnUnit(cells[i]);
        const std::string name = Lowered(named.name);
        const auto found = std::find_if(ColumnNames.begin(), ColumnNames.end(),
                                        [&](const ColumnName& c) { return c.name == name; });
        if (found == ColumnNames.end() || (name == "weight" && !ownHeader)) {
            if (AsFieldNumber(cells[i], '.'))
                return MissingColumns(line, withSubject);  // a row of points where the header should stand
            places.ignored.push_back(cells[i]);
            continue;
        }
        const auto c = static_cast<std::size_t>(found->column);
        const auto alias = static_cast<std::size_t>(found - ColumnNames.begin());
        if (places.place[c] >= 0) {
            if (places.alias[c] == alias)
                return TableError{line, column, "столбец " + Quoted(cells[i]) + " повторяется"};
            if (places.alias[c] < alias) {  // the earlier name is read, this one is not
                places.ignored.push_back(cells[i]);
                continue;
            }
            places.ignored.push_back(cells[static_cast<std::size_t>(places.place[c])]);
        }
        places.place[c] = static_cast<int>(i);
        places.alias[c] = alias;
    }
    // The units the header names, each against the unit given for its quantity.
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        const std::optional<Quantity> quantity = QuantityOf(static_cast<Column>(c));
        if (places.place[c] < 0 || !quantity)
            continue;
        const std::string& cell = cells[static_cast<std::size_t>(places.place[c])];
        const std::string_view unitName = SplitColumnUnit(cell).unit;
        if (unitName.empty())
            continue;
        const int column = places.place[c] + 1;
        const std::optional<Unit> unit = FindUnit(*quantity, unitName);
        if (!unit)
            return TableError{line, column,
                              "единица " + Quoted(unitName) + " неизвестна; известны: " + UnitNames(*quantity)};
        std::optional<Unit>& set = places.units[*quantity];
        if (set && set->factor != unit->factor)
            return TableError{line, column,
                              "в заголовке " + Quoted(cell) + ", а задана единица " + Quoted(set->name)};
        set = unit;
    }
    if ((withSubject && places[Column::Subject] < 0) || places[Column::Time] < 0 || places[Column::Conc] < 0)
        return MissingColumns(line, withSubject);
    return places;
}

// ---- The rows -----------------------------------------------------------------------------------

// The cells of each line after the header, with the line's number.
struct CellLine {
    int number = 0;
    std::vector<std::string> cells;
};

// What one subject's rows make: the point table, and the dose its rows give.
struct SubjectRows {
    std::string id;
    PointTableText table{};
    int rows = 0;
    std::optional<double> dose;       // in mkg
    bool doseFromDosingRow = false;
    int doseLine = 0;
};

// The next row of a subject's table: the panel's ten are there already, the rows after them are added.
void AppendRow(SubjectRows& subject, PointRowText&& row)
{
    const auto at = static_cast<std::size_t>(subject.rows++);
    if (at < subject.table.size())
        subject.table[at] = std::move(row);
    else
        subject.table.push_back(std::move(row));
}

// A whole number in a cell of EVID or MDV, or none.
std::optional<long> WholeCell(std::string_view cell)
{
    if (cell.empty() || !std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        cell.size() > 6)
        return std::nullopt;
    return std::stol(std::string(cell));
}

// The dose of a cell in mkg; none for an empty cell or 0.
std::variant<std::optional<double>, TableError> DoseCell(std::string_view cell, int line, int column, double factor)
{
    if (cell.empty() || IsBelowLimitText(cell))
        return std::optional<double>();
    FieldText text = NumberField(cell, line, column, '.', 1);
    if (auto* error = std::get_if<TableError>(&text))
        return *error;
    const double mkg = ParseReal(std::get<std::string>(text), '.') * factor;
    if (mkg == 0)
        return std::optional<double>();
    return std::optional<double>(mkg);
}

// The rows of a file (or a pasted table with a header), read by their header's columns; each row goes
// to its subject through `subjectOf`.
template <typename SubjectOf>
std::optional<TableError> ReadRows(const std::vector<CellLine>& lines, const ColumnPlaces& places,
                                   char decimalSeparator, bool padShortRows, SubjectOf&& subjectOf)
{
    const auto place = [&](Column c) { return places[c]; };
    for (const CellLine& line : lines) {
        std::vector<std::string> cells = line.cells;
        if (padShortRows && cells.size() < places.count)
            cells.resize(places.count);
        if (cells.size() != places.count)
            return TableError{line.number, 0,
                              "столбцов " + std::to_string(cells.size()) + ", а в заголовке " +
                                  std::to_string(places.count)};
        const auto cell = [&](Column c) -> const std::string& { return cells[static_cast<std::size_t>(place(c))]; };
        static const std::string None;
        const std::string& id = place(Column::Subject) >= 0 ? cell(Column::Subject) : None;
        auto target = subjectOf(id, line.number, place(Column::Subject) + 1);
        if (auto* error = std::get_if<TableError>(&target))
            return *error;
        SubjectRows& subject = *std::get<SubjectRows*>(target);

        // Whether the row is a measurement, a dose, or another event that is neither.
        enum class RowRole { Measurement, Dosing, Other } role = RowRole::Measurement;
        for (const Column flag : {Column::Evid, Column::Mdv}) {
            if (place(flag) < 0 || (flag == Column::Mdv && place(Column::Evid) >= 0))
                continue;
            const std::optional<long> value = WholeCell(cell(flag));
            if (!value)
                return TableError{line.number, place(flag) + 1, Quoted(cell(flag)) + " — не целое число"};
            if (flag == Column::Evid)
                role = *value == 0 ? RowRole::Measurement : (*value == 1 || *value == 4) ? RowRole::Dosing : RowRole::Other;
            else
                role = *value == 0 ? RowRole::Measurement : RowRole::Other;
        }
        std::optional<double> amount;
        if (place(Column::Dose) >= 0) {
            auto dose = DoseCell(cell(Column::Dose), line.number, place(Column::Dose) + 1,
                                 places.Factor(Quantity::Dose));
            if (auto* error = std::get_if<TableError>(&dose))
                return *error;
            amount = std::get<std::optional<double>>(dose);
            // Without EVID, a row that gives an amount and no concentration is the dose.
            if (place(Column::Evid) < 0 && amount && (role == RowRole::Other || cell(Column::Conc).empty()))
                role = RowRole::Dosing;
        }
        if (role == RowRole::Dosing) {
            if (!amount)
                return TableError{line.number, place(Column::Dose) + 1, "в строке дозы нет дозы"};
            const auto time = NumberField(cell(Column::Time), line.number, place(Column::Time) + 1, '.', 1);
            if (const auto* error = std::get_if<TableError>(&time))
                return *error;
            if (ParseReal(std::get<std::string>(time), '.') != 0)
                return TableError{line.number, place(Column::Time) + 1,
                                  "доза дана не в момент 0: время считается от дозы"};
            if (subject.doseFromDosingRow)
                return TableError{line.number, 0,
                                  "у субъекта " + Quoted(subject.id) + " вторая доза (строка " +
                                      std::to_string(subject.doseLine) + ")"};
            subject.dose = amount;
            subject.doseFromDosingRow = true;
            subject.doseLine = line.number;
            continue;
        }
        if (role == RowRole::Other)
            continue;
        if (amount && !subject.doseFromDosingRow) {
            if (subject.dose && *subject.dose != *amount)
                return TableError{line.number, place(Column::Dose) + 1,
                                  "у субъекта " + Quoted(subject.id) + " разные дозы: " + Quoted(cell(Column::Dose))};
            subject.dose = amount;
            subject.doseLine = line.number;
        }

        RowCells row{cell(Column::Time), cell(Column::Conc), nullptr, place(Column::Time) + 1,
                     place(Column::Conc) + 1, place(Column::Weight) + 1};
        row.timeFactor = places.Factor(Quantity::Time);
        row.concFactor = places.Factor(Quantity::Concentration);
        row.emptyIsBelowLimit = true;
        if (place(Column::Weight) >= 0)
            row.weight = &cell(Column::Weight);
        auto point = PointRow(row, line.number, decimalSeparator);
        if (auto* error = std::get_if<TableError>(&point))
            return *error;
        if (subject.rows == MaxExperimentRows)
            return TooManyRows(line.number, subject.id);
        AppendRow(subject, std::get<PointRowText>(std::move(point)));
    }
    return std::nullopt;
}

// The dose of a subject as the dose field takes it: a whole number of mkg.
std::variant<std::optional<std::string>, TableError> DoseText(const SubjectRows& subject)
{
    if (!subject.dose)
        return std::optional<std::string>();
    const double rounded = std::nearbyint(*subject.dose);
    if (std::fabs(*subject.dose - rounded) > 1e-9 * std::max(1.0, rounded) || rounded < 1 || rounded > 2147483647.0)
        return TableError{subject.doseLine, 0,
                          "доза " + FieldNumberText(*subject.dose, '.') + " mkg — не целое число mkg от 1 до 2147483647"};
    return std::optional<std::string>(std::to_string(static_cast<long long>(rounded)));
}

// The lines of a CSV text: its header's cells and the cells of the lines after it.
struct CsvText {
    int headerLine = 0;
    std::vector<std::string> header;
    std::vector<CellLine> rows;
};

std::variant<CsvText, TableError> CsvLines(std::string_view text)
{
    const std::vector<Line> lines = TextLines(text);
    if (lines.empty())
        return NoRows();
    const char separator = CsvSeparator(lines.front().text);
    CsvText csv;
    csv.headerLine = lines.front().number;
    for (const Line& line : lines) {
        auto parsed = CsvCells(line, separator);
        if (auto* error = std::get_if<TableError>(&parsed))
            return *error;
        if (line.number == csv.headerLine)
            csv.header = std::get<0>(std::move(parsed));
        else
            csv.rows.push_back({line.number, std::get<0>(std::move(parsed))});
    }
    return csv;
}

// One experiment's rows, from a file or a pasted table with a header; a subject column may stand in it
// when it names one subject only.
PointTableReading ReadOneExperiment(const std::vector<std::string>& header, int headerLine,
                                    const std::vector<CellLine>& rows, char decimalSeparator, const ReadingUnits& units,
                                    bool padShortRows)
{
    auto columns = HeaderColumns(header, headerLine, false, units);
    if (auto* error = std::get_if<TableError>(&columns))
        return *error;
    const ColumnPlaces& places = std::get<ColumnPlaces>(columns);
    if (rows.empty())
        return NoRows();
    SubjectRows subject;
    bool named = false;
    const auto subjectOf = [&](const std::string& id, int line,
                               int column) -> std::variant<SubjectRows*, TableError> {
        if (places[Column::Subject] >= 0) {
            if (named && id != subject.id)
                return TableError{line, column, "в файле эксперимента второй субъект " + Quoted(id)};
            subject.id = id;
            named = true;
        }
        return &subject;
    };
    if (auto error = ReadRows(rows, places, decimalSeparator, padShortRows, subjectOf))
        return *error;
    if (subject.rows == 0)
        return NoRows();
    auto dose = DoseText(subject);
    if (auto* error = std::get_if<TableError>(&dose))
        return *error;
    return TableContent{std::move(subject.table), std::get<std::optional<std::string>>(std::move(dose)),
                        places.ignored};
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

// Whether a pasted header names its columns as a file does, with a time and a concentration.
bool NamesColumns(const std::vector<std::string>& cells)
{
    return std::holds_alternative<ColumnPlaces>(HeaderColumns(cells, 0, false, {}));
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

    std::vector<CellLine> cellLines;
    for (const Line& line : lines)
        cellLines.push_back({line.number, PastedCells(line.text, separator)});
    // A header that names the columns as a file does is read as a file's.
    if (!cellLines.empty() && IsHeader(cellLines.front().cells) && NamesColumns(cellLines.front().cells))
        return ReadOneExperiment(cellLines.front().cells, cellLines.front().number,
                                 {cellLines.begin() + 1, cellLines.end()}, decimalSeparator, {}, true);

    SubjectRows subject;
    for (std::size_t l = 0; l < cellLines.size(); ++l) {
        const std::vector<std::string>& cells = cellLines[l].cells;
        if (l == 0 && IsHeader(cells))
            continue;
        const int line = cellLines[l].number;
        if (subject.rows == MaxExperimentRows)
            return TooManyRows(line, {});
        if (cells.size() < 2 || cells.size() > 3)
            return TableError{line, 0,
                              "столбцов " + std::to_string(cells.size()) +
                                  ", а нужно 2 (время, концентрация) или 3 (с весом)"};
        const RowCells row{cells[0], cells[1], cells.size() == 3 ? &cells[2] : nullptr};
        auto point = PointRow(row, line, decimalSeparator);
        if (auto* error = std::get_if<TableError>(&point))
            return *error;
        AppendRow(subject, std::get<PointRowText>(std::move(point)));
    }
    if (subject.rows == 0)
        return NoRows();
    return TableContent{std::move(subject.table), std::nullopt, {}};
}

PointTableReading ReadExperimentFile(std::string_view text, char decimalSeparator, const ReadingUnits& units)
{
    auto csv = CsvLines(text);
    if (auto* error = std::get_if<TableError>(&csv))
        return *error;
    const CsvText& lines = std::get<CsvText>(csv);
    return ReadOneExperiment(lines.header, lines.headerLine, lines.rows, decimalSeparator, units, false);
}

StudyReading ReadStudyFile(std::string_view text, char decimalSeparator, const ReadingUnits& units)
{
    auto csv = CsvLines(text);
    if (auto* error = std::get_if<TableError>(&csv))
        return *error;
    const CsvText& lines = std::get<CsvText>(csv);
    auto columns = HeaderColumns(lines.header, lines.headerLine, true, units);
    if (auto* error = std::get_if<TableError>(&columns))
        return *error;
    const ColumnPlaces& places = std::get<ColumnPlaces>(columns);
    if (lines.rows.empty())
        return NoRows();

    std::vector<SubjectRows> subjects;
    std::unordered_map<std::string, std::size_t> index;
    const auto subjectOf = [&](const std::string& id, int line, int column) -> std::variant<SubjectRows*, TableError> {
        if (id.empty())
            return TableError{line, column, "нет имени субъекта"};
        const auto [at, added] = index.try_emplace(id, subjects.size());
        if (added) {
            subjects.emplace_back();
            subjects.back().id = id;
        }
        return &subjects[at->second];
    };
    if (auto error = ReadRows(lines.rows, places, decimalSeparator, false, subjectOf))
        return *error;

    Study study;
    study.ignoredColumns = places.ignored;
    for (SubjectRows& subject : subjects) {
        auto dose = DoseText(subject);
        if (auto* error = std::get_if<TableError>(&dose))
            return *error;
        study.subjects.push_back({subject.id, std::move(subject.table), subject.rows,
                                  std::get<std::optional<std::string>>(std::move(dose))});
    }
    return study;
}

}  // namespace kinora
