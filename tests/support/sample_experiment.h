#pragma once
// The sample experiment the point table holds at start-up, for tests and benchmarks alike: seven
// (minutes, mkg/ml) points rising to 6 at 60 min and falling to 1 at 240 min, every weight 1.
// Header only and free of Qt, so the core tests and every benchmark can take it.

#include <algorithm>
#include <array>
#include <string>

#include "core/experiment.h"
#include "core/point_table.h"

namespace kinora::test {

struct SamplePoint {
    int time;
    int conc;
};
inline constexpr std::array<SamplePoint, 7> SampleRows = {
    {{15, 2}, {30, 4}, {60, 6}, {90, 4}, {120, 3}, {180, 2}, {240, 1}}};

// Appends the point (time, conc) with weight 1.
inline void AddPoint(Experiment& e, double time, double conc)
{
    e.PointTime[e.PointCount] = time;
    e.PointConc[e.PointCount] = conc;
    e.PointWeight[e.PointCount] = 1;
    ++e.PointCount;
}

// The point table as typed: rows 1..7 of the sample with weight "1", rows 8..10 empty.
inline PointTableText SampleTable()
{
    PointTableText table{};
    for (std::size_t i = 0; i < SampleRows.size(); ++i)
        table[i] = {std::to_string(SampleRows[i].time), std::to_string(SampleRows[i].conc), "1"};
    return table;
}

// The sample as the first approximation reads it: the points, their weights and the maxima the
// graph scales to.
inline Experiment SamplePoints()
{
    Experiment e;
    for (const SamplePoint& p : SampleRows) {
        AddPoint(e, p.time, p.conc);
        e.MaxTime = std::max<double>(e.MaxTime, p.time);
        e.MaxConc = std::max<double>(e.MaxConc, p.conc);
    }
    return e;
}

}  // namespace kinora::test
