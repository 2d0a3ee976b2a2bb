#include "core/point_table_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>

#include "core/fault.h"
#include "core/number_text.h"
#include "core/table_cells.h"
#include "core/text_encoding.h"
#include "core/units.h"

namespace kinora {

namespace {

using namespace table_cells;

// ---- The words --------------------------------------------------------------------------------

// The most rows of one experiment or subject, said when a table holds more.
TableError TooManyRows(int line, const std::string& subject)
{
    const std::string limit = std::to_string(MaxExperimentRows);
    if (subject.empty())
        return {line, 0, TableMessage::TooManyRows, {limit}};
    return {line, 0, TableMessage::TooManySubjectRows, {QuotedCell(subject), limit}};
}
TableError NoRows() { return {0, 0, TableMessage::NoRows, {}}; }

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
        return TableError{line, column, TableMessage::EmptyCell, {}};
    const std::optional<std::string> text = AsFieldNumber(cell, decimalSeparator);
    if (!text)
        return TableError{line, column, TableMessage::NotANumber, {QuotedCell(cell)}};
    const double value = ParseReal(*text, decimalSeparator);
    if (value < 0)
        return TableError{line, column, TableMessage::NegativeNumber, {QuotedCell(cell)}};
    if (factor == 1)
        return *text;
    const double converted = value * factor;
    if (!std::isfinite(converted))
        return TableError{line, column, TableMessage::TooLargeNumber, {QuotedCell(cell)}};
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
        return TableError{line, column, TableMessage::BadWeight, {QuotedCell(cell)}};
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
    std::size_t count = 0;      // the columns up to the last one named
    std::size_t cellCount = 0;  // the header's cells, the empty ones after the last name too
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
    return {line, 0, TableMessage::MissingColumns, {withSubject ? "subject, time, conc" : "time, conc"}};
}

// The columns a header names. The empty cells after its last name (a spreadsheet's trailing comma) are
// no columns of the table.
std::variant<ColumnPlaces, TableError> HeaderColumns(const Cells& header, bool withSubject, const ReadingUnits& given)
{
    const int line = header.line;
    if (header.filled > MaxColumns)
        return TableError{line, 0, TableMessage::TooManyColumns, {std::to_string(MaxColumns)}};
    const std::vector<std::string> cells(header.kept.begin(), header.kept.begin() + static_cast<std::ptrdiff_t>(header.filled));
    ColumnPlaces places;
    places.count = cells.size();
    places.cellCount = header.count;
    places.units = given;
    const bool ownHeader = std::all_of(cells.begin(), cells.end(), [](const std::string& cell) {
        const std::string_view name = SplitColumnUnit(cell).name;
        return std::any_of(OwnColumnNames.begin(), OwnColumnNames.end(),
                           [name](std::string_view own) { return SameWordAnyCase(own, name); });
    });
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        const NamedColumn named = SplitColumnUnit(cells[i]);
        const auto found = std::find_if(ColumnNames.begin(), ColumnNames.end(),
                                        [&](const ColumnName& c) { return SameWordAnyCase(c.name, named.name); });
        if (found == ColumnNames.end() || (found->name == "weight" && !ownHeader)) {
            if (AsFieldNumber(cells[i], '.'))
                return MissingColumns(line, withSubject);  // a row of points where the header should stand
            places.ignored.push_back(cells[i]);
            continue;
        }
        const auto c = static_cast<std::size_t>(found->column);
        const auto alias = static_cast<std::size_t>(found - ColumnNames.begin());
        if (places.place[c] >= 0) {
            if (places.alias[c] == alias)
                return TableError{line, column, TableMessage::RepeatedColumn, {QuotedCell(cells[i])}};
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
            return TableError{line, column, TableMessage::UnknownUnit, {QuotedCell(unitName), UnitNames(*quantity)}};
        std::optional<Unit>& set = places.units[*quantity];
        if (set && set->factor != unit->factor)
            return TableError{line, column, TableMessage::UnitConflict, {QuotedCell(cell), QuotedCell(set->name)}};
        set = unit;
    }
    if ((withSubject && places[Column::Subject] < 0) || places[Column::Time] < 0 || places[Column::Conc] < 0)
        return MissingColumns(line, withSubject);
    return places;
}

// ---- The rows -----------------------------------------------------------------------------------

// What checking a subject's rows needs; small, since a study keeps it for every subject while it is read.
struct SubjectState {
    std::string id;
    int rows = 0;
    std::optional<double> dose;  // in mkg
    bool doseFromDosingRow = false;
    int doseLine = 0;
    double lastTime = 0;      // the time of the row before
    bool outOfOrder = false;  // a row stands before a row of an earlier time
    int lastLine = 0;         // the line of the subject's last row, its dosing rows too
};

// A subject's table, kept only while its rows are read.
struct SubjectTable {
    PointTableText table{};
    std::vector<double> times;  // of the rows, for sorting them
};

// Where a row goes: its subject, and the table it is added to, when one is being made.
struct RowTarget {
    SubjectState* state = nullptr;
    SubjectTable* table = nullptr;
};

// The next point of a subject, counted, and added to its table when there is one.
std::optional<TableError> AddPoint(const RowTarget& target, PointRowText&& row, int line, char decimalSeparator)
{
    SubjectState& subject = *target.state;
    if (subject.rows == MaxExperimentRows)
        return TooManyRows(line, subject.id);
    const double time = ParseReal(row.time, decimalSeparator);
    subject.outOfOrder = subject.outOfOrder || (subject.rows > 0 && time < subject.lastTime);
    subject.lastTime = time;
    if (target.table) {
        const auto at = static_cast<std::size_t>(subject.rows);
        if (at < target.table->table.size())
            target.table->table[at] = std::move(row);
        else
            target.table->table.push_back(std::move(row));
        target.table->times.push_back(time);
    }
    ++subject.rows;
    return std::nullopt;
}

// The rows of a subject's table in time order, when they were not. The sort is stable: replicate times
// keep their order, and a row not fitted (a pre-dose row, a value below the limit) keeps its place among
// the times.
void SortByTime(SubjectTable& subject, const SubjectState& state)
{
    if (!state.outOfOrder)
        return;
    std::vector<std::size_t> order(static_cast<std::size_t>(state.rows));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return subject.times[a] < subject.times[b]; });
    PointTableText sorted(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = std::move(subject.table[order[i]]);
    subject.table = std::move(sorted);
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

// One row of a file (or of a pasted table with a header), read by its header's columns; the row goes
// to its subject through `subjectOf`. A row may lack the header's unnamed last columns, and may have
// empty cells beyond the header's (a spreadsheet's trailing comma); a pasted row may be shorter.
template <typename SubjectOf>
std::optional<TableError> ReadRow(Cells& cells, const ColumnPlaces& places, char decimalSeparator, bool padShortRows,
                                  SubjectOf&& subjectOf)
{
    const int lineNumber = cells.line;
    if (cells.count < places.count && !padShortRows)
        return TableError{lineNumber, 0, TableMessage::HeaderColumnCount,
                          {std::to_string(cells.count), std::to_string(places.count)}};
    if (cells.count > places.cellCount && cells.filled > places.cellCount)
        return TableError{lineNumber, 0, TableMessage::HeaderColumnCount,
                          {std::to_string(cells.filled), std::to_string(places.cellCount)}};
    if (cells.kept.size() < places.count)
        cells.kept.resize(places.count);
    const auto place = [&](Column c) { return places[c]; };
    const auto cell = [&](Column c) -> const std::string& { return cells.kept[static_cast<std::size_t>(place(c))]; };
    static const std::string None;
    const std::string& id = place(Column::Subject) >= 0 ? cell(Column::Subject) : None;
    auto found = subjectOf(id, lineNumber, place(Column::Subject) + 1);
    if (auto* error = std::get_if<TableError>(&found))
        return *error;
    const RowTarget target = std::get<RowTarget>(found);
    SubjectState& subject = *target.state;
    subject.lastLine = lineNumber;

    // Whether the row is a measurement, a dose, or another event that is neither.
    enum class RowRole { Measurement, Dosing, Other } role = RowRole::Measurement;
    for (const Column flag : {Column::Evid, Column::Mdv}) {
        if (place(flag) < 0 || (flag == Column::Mdv && place(Column::Evid) >= 0))
            continue;
        const std::optional<long> value = WholeCell(cell(flag));
        if (!value)
            return TableError{lineNumber, place(flag) + 1, TableMessage::NotWholeNumber, {QuotedCell(cell(flag))}};
        if (flag == Column::Evid)
            role = *value == 0 ? RowRole::Measurement : (*value == 1 || *value == 4) ? RowRole::Dosing : RowRole::Other;
        else
            role = *value == 0 ? RowRole::Measurement : RowRole::Other;
    }
    std::optional<double> amount;
    if (place(Column::Dose) >= 0) {
        auto dose = DoseCell(cell(Column::Dose), lineNumber, place(Column::Dose) + 1, places.Factor(Quantity::Dose));
        if (auto* error = std::get_if<TableError>(&dose))
            return *error;
        amount = std::get<std::optional<double>>(dose);
        // Without EVID, a row that gives an amount and no concentration is the dose.
        if (place(Column::Evid) < 0 && amount && (role == RowRole::Other || cell(Column::Conc).empty()))
            role = RowRole::Dosing;
    }
    if (role == RowRole::Dosing) {
        if (!amount)
            return TableError{lineNumber, place(Column::Dose) + 1, TableMessage::NoDoseInDosingRow, {}};
        const auto time = NumberField(cell(Column::Time), lineNumber, place(Column::Time) + 1, '.', 1);
        if (const auto* error = std::get_if<TableError>(&time))
            return *error;
        if (ParseReal(std::get<std::string>(time), '.') != 0)
            return TableError{lineNumber, place(Column::Time) + 1, TableMessage::DoseNotAtZero, {}};
        if (subject.doseFromDosingRow)
            return TableError{lineNumber, 0, TableMessage::SecondDose,
                              {QuotedCell(subject.id), std::to_string(subject.doseLine)}};
        subject.dose = amount;
        subject.doseFromDosingRow = true;
        subject.doseLine = lineNumber;
        return std::nullopt;
    }
    if (role == RowRole::Other)
        return std::nullopt;
    if (amount && !subject.doseFromDosingRow) {
        if (subject.dose && *subject.dose != *amount)
            return TableError{lineNumber, place(Column::Dose) + 1, TableMessage::DifferentDoses,
                              {QuotedCell(subject.id), QuotedCell(cell(Column::Dose))}};
        subject.dose = amount;
        subject.doseLine = lineNumber;
    }

    RowCells row{cell(Column::Time), cell(Column::Conc), nullptr, place(Column::Time) + 1, place(Column::Conc) + 1,
                 place(Column::Weight) + 1};
    row.timeFactor = places.Factor(Quantity::Time);
    row.concFactor = places.Factor(Quantity::Concentration);
    row.emptyIsBelowLimit = true;
    if (place(Column::Weight) >= 0)
        row.weight = &cell(Column::Weight);
    auto point = PointRow(row, lineNumber, decimalSeparator);
    if (auto* error = std::get_if<TableError>(&point))
        return *error;
    return AddPoint(target, std::get<PointRowText>(std::move(point)), lineNumber, decimalSeparator);
}

// The dose of a subject as the dose field takes it: a whole number of mkg.
std::variant<std::optional<std::string>, TableError> DoseText(const SubjectState& subject)
{
    if (!subject.dose)
        return std::optional<std::string>();
    const double rounded = std::nearbyint(*subject.dose);
    if (std::fabs(*subject.dose - rounded) > 1e-9 * std::max(1.0, rounded) || rounded < 1 || rounded > 2147483647.0)
        return TableError{subject.doseLine, 0, TableMessage::DoseNotWhole, {FieldNumberText(*subject.dose, '.')}};
    return std::optional<std::string>(std::to_string(static_cast<long long>(rounded)));
}

// The next line's cells, false after the last: a CSV record, or a pasted line.
using NextCells = std::function<std::variant<bool, TableError>(Cells&)>;

// The records of a CSV text as next cells.
auto NextRecord(CsvRecords& records)
{
    return [&records](Cells& cells) { return records.Next(cells); };
}

// Every line left, each handed to `read` in `cells`; the first error, of a line or of `read`, ends it.
template <typename Next, typename Read>
std::optional<TableError> ReadEachLine(Next&& next, Cells& cells, Read&& read)
{
    for (;;) {
        auto more = next(cells);
        if (auto* error = std::get_if<TableError>(&more))
            return *error;
        if (!std::get<bool>(more))
            return std::nullopt;
        if (auto error = read(cells))
            return error;
    }
}

// One experiment's rows, from a file or a pasted table with a header; a subject column may stand in it
// when it names one subject only.
PointTableReading ReadOneExperiment(const Cells& header, const NextCells& next, char decimalSeparator,
                                    const ReadingUnits& units, bool padShortRows)
{
    auto columns = HeaderColumns(header, false, units);
    if (auto* error = std::get_if<TableError>(&columns))
        return *error;
    const ColumnPlaces& places = std::get<ColumnPlaces>(columns);
    SubjectState subject;
    SubjectTable table;
    bool named = false;
    const auto subjectOf = [&](const std::string& id, int line, int column) -> std::variant<RowTarget, TableError> {
        if (places[Column::Subject] >= 0) {
            if (named && id != subject.id)
                return TableError{line, column, TableMessage::SecondSubject, {QuotedCell(id)}};
            subject.id = id;
            named = true;
        }
        return RowTarget{&subject, &table};
    };
    Cells cells;
    if (auto error = ReadEachLine(next, cells, [&](Cells& row) {
            return ReadRow(row, places, decimalSeparator, padShortRows, subjectOf);
        }))
        return *error;
    if (subject.rows == 0)
        return NoRows();
    auto dose = DoseText(subject);
    if (auto* error = std::get_if<TableError>(&dose))
        return *error;
    SortByTime(table, subject);
    return TableContent{std::move(table.table), std::get<std::optional<std::string>>(std::move(dose)), places.ignored,
                        subject.outOfOrder};
}

// Whether a pasted line is a header: words, not one of them a number.
bool IsHeader(const Cells& cells)
{
    bool letters = false;
    for (const std::string& cell : cells.kept) {
        if (AsFieldNumber(cell, '.'))
            return false;
        letters = letters || std::any_of(cell.begin(), cell.end(), [](char c) {
                      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
                  });
    }
    return letters;
}

// Whether a pasted header names its columns as a file does, with a time and a concentration.
bool NamesColumns(const Cells& cells) { return std::holds_alternative<ColumnPlaces>(HeaderColumns(cells, false, {})); }

// The separator of a pasted table: a tab where any line has one, else a semicolon, else blanks.
char PastedSeparator(std::string_view text)
{
    bool semicolon = false;
    TextLines lines(text);
    std::string_view line;
    int number = 0;
    while (lines.Next(line, number)) {
        if (line.find('\t') != std::string_view::npos && !Trimmed(line).empty())
            return '\t';
        semicolon = semicolon || line.find(';') != std::string_view::npos;
    }
    return semicolon ? ';' : ' ';
}

// The header of a CSV text: its first record, or why there is none.
std::optional<TableError> CsvHeader(CsvRecords& records, Cells& header)
{
    auto first = records.Next(header);
    if (auto* error = std::get_if<TableError>(&first))
        return *error;
    if (!std::get<bool>(first))
        return TableError{0, 0, TableMessage::EmptyFile, {}};
    return std::nullopt;
}

}  // namespace

PointTableReading ReadPastedTable(std::string_view bytes, char decimalSeparator)
{
    std::string converted;
    auto decoded = Utf8TextOf(bytes, converted);
    if (auto* error = std::get_if<TableError>(&decoded))
        return *error;
    const std::string_view text = std::get<std::string_view>(decoded);
    const char separator = PastedSeparator(text);
    TextLines lines(text);
    const NextCells next = [&lines, separator](Cells& cells) -> std::variant<bool, TableError> {
        std::string_view line;
        int number = 0;
        if (!lines.Next(line, number))
            return false;
        cells.line = number;
        PastedCells(line, separator, cells);
        return true;
    };
    Cells cells;
    if (!std::get<bool>(next(cells)))
        return NoRows();
    // A header that names the columns as a file does is read as a file's.
    if (IsHeader(cells) && NamesColumns(cells))
        return ReadOneExperiment(cells, next, decimalSeparator, {}, true);

    SubjectState subject;
    SubjectTable table;
    for (bool more = !IsHeader(cells) || std::get<bool>(next(cells)); more; more = std::get<bool>(next(cells))) {
        if (subject.rows == MaxExperimentRows)
            return TooManyRows(cells.line, {});
        if (cells.count < 2 || cells.count > 3)
            return TableError{cells.line, 0, TableMessage::PastedColumnCount, {std::to_string(cells.count)}};
        const RowCells row{cells.kept[0], cells.kept[1], cells.count == 3 ? &cells.kept[2] : nullptr};
        auto point = PointRow(row, cells.line, decimalSeparator);
        if (auto* error = std::get_if<TableError>(&point))
            return *error;
        if (auto error = AddPoint({&subject, &table}, std::get<PointRowText>(std::move(point)), cells.line, decimalSeparator))
            return *error;
    }
    if (subject.rows == 0)
        return NoRows();
    SortByTime(table, subject);
    return TableContent{std::move(table.table), std::nullopt, {}, subject.outOfOrder};
}

PointTableReading ReadExperimentFile(std::string_view bytes, char decimalSeparator, const ReadingUnits& units)
{
    std::string converted;
    auto decoded = Utf8TextOf(bytes, converted);
    if (auto* error = std::get_if<TableError>(&decoded))
        return *error;
    CsvRecords records(std::get<std::string_view>(decoded));
    Cells header;
    if (auto error = CsvHeader(records, header))
        return *error;
    return ReadOneExperiment(header, NextRecord(records), decimalSeparator, units, false);
}

std::optional<TableError> ReadStudyFile(std::string_view bytes, char decimalSeparator, const ReadingUnits& units,
                                        const StudyReceiver& receiver)
{
    std::string converted;
    auto decoded = Utf8TextOf(bytes, converted);
    if (auto* error = std::get_if<TableError>(&decoded))
        return *error;
    const std::string_view text = std::get<std::string_view>(decoded);
    CsvRecords records(text);
    Cells cells;
    if (auto error = CsvHeader(records, cells))
        return *error;
    auto columns = HeaderColumns(cells, true, units);
    if (auto* error = std::get_if<TableError>(&columns))
        return *error;
    const ColumnPlaces& places = std::get<ColumnPlaces>(columns);

    // The first reading checks every row and learns each subject's last line, keeping no table. The
    // states stay where they are as more are added, so the index may name them by their own ids.
    std::deque<SubjectState> subjects;
    std::unordered_map<std::string_view, std::size_t> index;
    const auto newSubject = [&](const std::string& id, int line, int column) -> std::variant<RowTarget, TableError> {
        if (id.empty())
            return TableError{line, column, TableMessage::NoSubjectName, {}};
        const auto found = index.find(id);
        if (found != index.end())
            return RowTarget{&subjects[found->second], nullptr};
        subjects.emplace_back().id = id;
        index.emplace(subjects.back().id, subjects.size() - 1);
        return RowTarget{&subjects.back(), nullptr};
    };
    bool anyRow = false;
    if (auto error = ReadEachLine(NextRecord(records), cells, [&](Cells& row) {
            anyRow = true;
            return ReadRow(row, places, decimalSeparator, false, newSubject);
        }))
        return *error;
    if (!anyRow)
        return NoRows();
    StudyNotes notes;
    notes.ignoredColumns = places.ignored;
    notes.subjectCount = subjects.size();
    for (const SubjectState& subject : subjects) {
        auto dose = DoseText(subject);
        if (auto* error = std::get_if<TableError>(&dose))
            return *error;
        if (subject.outOfOrder)
            notes.sortedSubjects.push_back(subject.id);
    }
    if (receiver.notes)
        receiver.notes(notes);

    // The second reading makes the tables, each while its subject's rows are read, and hands each
    // subject over in the order of first appearance once it and those before it are complete.
    struct OpenSubject {
        SubjectState state;
        SubjectTable table;
    };
    std::unordered_map<std::size_t, OpenSubject> open;
    std::map<std::size_t, StudySubject> complete;
    std::size_t handed = 0;
    std::size_t at = 0;  // the subject of the row just read
    const auto knownSubject = [&](const std::string& id, int, int) -> std::variant<RowTarget, TableError> {
        at = index.at(id);
        OpenSubject& subject = open[at];
        if (subject.state.id.empty())
            subject.state.id = id;
        return RowTarget{&subject.state, &subject.table};
    };
    CsvRecords again(text);
    again.Next(cells);  // the header
    return ReadEachLine(NextRecord(again), cells, [&](Cells& row) -> std::optional<TableError> {
        if (auto error = ReadRow(row, places, decimalSeparator, false, knownSubject))
            return error;
        if (row.line != subjects[at].lastLine)
            return std::nullopt;
        OpenSubject& subject = open.at(at);
        SortByTime(subject.table, subject.state);
        complete.emplace(at, StudySubject{subject.state.id, std::move(subject.table.table), subject.state.rows,
                                          std::get<std::optional<std::string>>(DoseText(subject.state))});
        open.erase(at);
        for (auto next = complete.begin(); next != complete.end() && next->first == handed; next = complete.begin()) {
            if (receiver.subject)
                receiver.subject(std::move(next->second));
            complete.erase(next);
            ++handed;
        }
        return std::nullopt;
    });
}

StudyReading ReadStudyFile(std::string_view bytes, char decimalSeparator, const ReadingUnits& units)
{
    Study study;
    const StudyReceiver receiver{[&study](const StudyNotes& notes) {
                                     static_cast<StudyNotes&>(study) = notes;
                                     study.subjects.reserve(notes.subjectCount);
                                 },
                                 [&study](StudySubject&& subject) { study.subjects.push_back(std::move(subject)); }};
    if (auto error = ReadStudyFile(bytes, decimalSeparator, units, receiver))
        return *error;
    return study;
}

}  // namespace kinora
