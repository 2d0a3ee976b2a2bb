/*
 * Decides which rows of the typed table are in use and converts them into the points of the fit,
 * setting below-limit and pre-dose rows aside in NotFitted. Points are packed without gaps, so a
 * point's index and its table row can differ; NotFitted is what links them again. ReadPointWeights
 * relies on the PointCount and NotFitted left by ReadPointTable, so the points must be read before
 * the weights.
 */
#include "core/point_table.h"

#include <algorithm>

#include "core/fault.h"
#include "core/number_text.h"
#include "core/table_cells.h"

namespace kinora {

namespace {

bool IsNumber(std::string_view text, char decimalSeparator)
{
    try {
        ParseReal(text, decimalSeparator);
        return true;
    } catch (const Fault&) {
        return false;
    }
}

// The table row of each point, in order: the rows in use that the last conversion did not leave out.
template <typename Visit>
void ForEachPointRow(const Experiment& experiment, Visit&& visit)
{
    // Walks NotFitted in step with the rows, which requires it to be in ascending row order, as
    // ReadPointTable fills it. With rows 0 and 2 left out and three points, the visits are (0, 1),
    // (1, 3) and (2, 4).
    std::size_t k = 0;
    for (int point = 0, row = 0; point < experiment.PointCount; ++row) {
        if (k < experiment.NotFitted.size() && experiment.NotFitted[k].row == row) {
            ++k;
            continue;
        }
        visit(point++, row);
    }
}

}  // namespace

bool IsBelowLimitText(std::string_view text)
{
    text = table_cells::Trimmed(text);
    const auto sameWord = [text](std::string_view word) { return table_cells::SameWordAnyCase(text, word); };
    if (std::any_of(BelowLimitWords.begin(), BelowLimitWords.end(), sameWord))
        return true;
    if (text.size() < 2 || text.front() != '<')
        return false;
    const std::string_view number = text.substr(1);
    // Both separators are accepted whatever the locale's own is.
    return IsNumber(number, '.') || IsNumber(number, ',');
}

int CountPointRows(const PointTableText& table)
{
    // Rows are tested from the last down to 5 and the last incomplete one wins.
    const int rows = static_cast<int>(table.size());
    int count = rows;
    // With ten rows, of which 7 and 9 are incomplete, count becomes 8 and then 6; the complete
    // rows after the gap are not used.
    for (int row = rows; row > RequiredRows; --row)
        if (!table[static_cast<std::size_t>(row - 1)].complete())
            count = row - 1;
    return count;
}

bool FirstRowsFilled(const PointTableText& table)
{
    for (int row = RequiredRows; row >= 1; --row)
        if (!table[static_cast<std::size_t>(row - 1)].complete())
            return false;
    return true;
}

ReadOutcome CountRows(const PointTableText& table, Experiment& experiment)
{
    const int rows = CountPointRows(table);
    // Entries beyond the rows in use must go before the subtraction, or they would lower the
    // count. With 8 rows and entries at 0 and 9, the second is dropped and 7 points remain.
    std::erase_if(experiment.NotFitted, [rows](const NotFittedRow& r) { return r.row >= rows; });
    experiment.PointCount = rows - static_cast<int>(experiment.NotFitted.size());
    if (!FirstRowsFilled(table))
        return ReadOutcome::RowsIncomplete;
    return experiment.PointCount < MinFittedPoints ? ReadOutcome::TooFewPoints : ReadOutcome::Read;
}

ReadOutcome ReadPointTable(const PointTableText& table, char decimalSeparator, Experiment& experiment)
{
    // TooFewPoints does not stop the reading here, because that count rests on the previous
    // conversion's NotFitted; the final count decides.
    if (CountRows(table, experiment) == ReadOutcome::RowsIncomplete)
        return ReadOutcome::RowsIncomplete;

    const int rows = CountPointRows(table);
    experiment.MaxTime = 0;
    experiment.MaxConc = 0;
    // The count and the rows left out are stored once every row has converted.
    std::vector<NotFittedRow> notFitted;
    std::size_t points = 0;
    for (int r = 0; r < rows; ++r) {
        const PointRowText& text = table[static_cast<std::size_t>(r)];
        // The concentration first: when the time fails, the row's concentration is already read.
        const bool belowLimit = IsBelowLimitText(text.conc);
        if (!belowLimit) {
            // Written at the next free point. If the row turns out to be pre-dose, points does not
            // advance and the next measured concentration overwrites this one.
            experiment.PointConc[points] = ParseReal(text.conc, decimalSeparator);
            if (experiment.PointConc[points] > experiment.MaxConc)
                experiment.MaxConc = experiment.PointConc[points];
        }
        const double time = ParseReal(text.time, decimalSeparator);
        if (time > experiment.MaxTime)
            experiment.MaxTime = time;
        // Tested before the time, so a below-limit row at time 0 is recorded as BelowLimit and not
        // as PreDose.
        if (belowLimit)
            notFitted.push_back({r, time, std::nullopt, RowKind::BelowLimit});
        else if (!(time > 0))  // a pre-dose row: drawn and listed, but no point of the fit
            notFitted.push_back({r, time, experiment.PointConc[points], RowKind::PreDose});
        else
            experiment.PointTime[points++] = time;
    }
    experiment.NotFitted = std::move(notFitted);
    experiment.PointCount = static_cast<int>(points);
    return experiment.PointCount < MinFittedPoints ? ReadOutcome::TooFewPoints : ReadOutcome::Read;
}

bool FillEmptyWeights(PointTableText& table)
{
    bool filled = false;
    for (auto& row : table)
        if (row.weight.empty()) {
            row.weight.assign(1, '1');
            filled = true;
        }
    return filled;
}

void ReadPointWeights(PointTableText table, char decimalSeparator, Experiment& experiment)
{
    // The table was taken by value, so the filled weights do not reach the caller's copy.
    FillEmptyWeights(table);
    ForEachPointRow(experiment, [&](int point, int row) {
        const std::size_t r = static_cast<std::size_t>(row);
        experiment.PointWeight[static_cast<std::size_t>(point)] =
            r < table.size() ? ParseReal(table[r].weight, decimalSeparator) : 1.0;
    });
}

}  // namespace kinora
