#include "core/point_table.h"

#include "core/number_text.h"

namespace kinora {

std::uint8_t CountPointRows(const PointTableText& table)
{
    // Rows are tested from 10 down to 5 and the last incomplete one wins.
    std::uint8_t count = MaxPoints;
    for (int row = MaxPoints; row > RequiredRows; --row)
        if (!table[row - 1].complete())
            count = static_cast<std::uint8_t>(row - 1);
    return count;
}

bool FirstRowsFilled(const PointTableText& table)
{
    for (int row = RequiredRows; row >= 1; --row)
        if (!table[row - 1].complete())
            return false;
    return true;
}

ReadOutcome CountRows(const PointTableText& table, Experiment& experiment)
{
    experiment.PointCount = CountPointRows(table);
    return FirstRowsFilled(table) ? ReadOutcome::Read : ReadOutcome::RowsIncomplete;
}

ReadOutcome ReadPointTable(const PointTableText& table, char decimalSeparator, Experiment& experiment)
{
    if (CountRows(table, experiment) == ReadOutcome::RowsIncomplete)
        return ReadOutcome::RowsIncomplete;

    experiment.MaxTime = 0;
    experiment.MaxConc = 0;
    for (int i = 0; i < experiment.PointCount; ++i) {
        experiment.PointConc[i] = ParseReal(table[i].conc, decimalSeparator);
        if (experiment.PointConc[i] > experiment.MaxConc)
            experiment.MaxConc = experiment.PointConc[i];
        experiment.PointTime[i] = ParseReal(table[i].time, decimalSeparator);
        if (experiment.PointTime[i] > experiment.MaxTime)
            experiment.MaxTime = experiment.PointTime[i];
    }
    return ReadOutcome::Read;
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
    FillEmptyWeights(table);
    for (int i = 0; i < experiment.PointCount; ++i)
        experiment.PointWeight[i] = ParseReal(table[i].weight, decimalSeparator);
}

}  // namespace kinora
