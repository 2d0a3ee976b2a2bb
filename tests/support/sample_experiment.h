#pragma once
// The experiments the tests and benchmarks share: the sample the point table holds at start-up, seven
// (minutes, mkg/ml) points rising to 6 at 60 min and falling to 1 at 240 min, every weight 1; the same
// times with falling concentrations; five points of a one-volume and eight of a two-volume fall; and
// builders for the rest.
// Header only and free of Qt, so the core tests and every benchmark can take it.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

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

// An experiment of the given (time, concentration) points, every weight 1.
inline Experiment Points(std::initializer_list<std::pair<double, double>> points)
{
    Experiment e;
    for (const auto& [t, c] : points)
        AddPoint(e, t, c);
    return e;
}

// An experiment of the points (times[i], concs[i]), of weights[i] each, or of weight 1 when no weights
// are given.
inline Experiment PointsAt(const std::vector<double>& times, const std::vector<double>& concs,
                           const std::vector<double>& weights = {})
{
    Experiment e;
    for (std::size_t i = 0; i < times.size(); ++i) {
        AddPoint(e, times[i], concs[i]);
        if (!weights.empty())
            e.PointWeight[i] = weights[i];
    }
    return e;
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

// The concentrations of points that fall from the first row on, at the sample's times, as they are
// typed into the concentration column: a shape for the models without absorption.
inline constexpr std::array<const char*, SampleRows.size()> FallingConcTexts = {"10",  "7",   "4.5", "3.2",
                                                                                 "2.5", "1.6", "1.0"};

// The falling points as the first approximation reads them, every weight 1.
inline Experiment FallingPoints()
{
    Experiment e;
    for (std::size_t i = 0; i < SampleRows.size(); ++i) {
        double conc = 0;
        std::from_chars(FallingConcTexts[i], FallingConcTexts[i] + std::strlen(FallingConcTexts[i]), conc);
        AddPoint(e, SampleRows[i].time, conc);
    }
    return e;
}

// Five points a little off 10 e^(-0.01 t), at 10, 30, 60, 120 and 240 min: a one-volume fall whose
// report is worked by hand.
inline Experiment OneVolumePoints() { return PointsAt({10, 30, 60, 120, 240}, {9.1, 7.4, 5.5, 3.0, 0.9}); }

// Eight points of a two-volume fall, from 9 mkg/ml at 5 min to 0.95 at 240 min.
inline const std::vector<double> TwoVolumeTimes = {5, 15, 30, 60, 90, 120, 180, 240};
inline const std::vector<double> TwoVolumeConcs = {9.0, 6.5, 4.6, 3.1, 2.4, 2.0, 1.4, 0.95};

// The two-volume points under model 2 with coefficients near their fit and the graph's scales set, as
// the graph shows them after a fit; weighted as given, or every weight 1.
inline KinoraState TwoVolumeFitState(const std::vector<double>& weights = {})
{
    KinoraState state = DefaultState();
    state.experiment = PointsAt(TwoVolumeTimes, TwoVolumeConcs, weights);
    state.experiment.MaxTime = 240;
    state.experiment.MaxConc = 9;
    state.CurveModel = ModelKind::TwoCompartment;
    state.params = {7, 0.06, 3.2, 0.0045, 0};
    return state;
}

}  // namespace kinora::test
