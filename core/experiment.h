#pragma once
// The program's state: the experiment typed on the main panel in its numeric form, the parameter set of
// the model equations, and the model of the last first approximation.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "core/model_kind.h"

namespace kinora {

// The rows the main panel shows at once, as designed; a table may hold more, and scrolls.
inline constexpr int PanelRows = 10;
// The most rows one experiment (one subject of a study) may hold; readers refuse more.
inline constexpr int MaxExperimentRows = 10000;
inline constexpr int RequiredRows = 4;  // rows 1..4 must always be filled
// The fewest measured points a fit is made from: the first approximation's formulas need four.
inline constexpr int MinFittedPoints = RequiredRows;

// The values of the points, point i at [i - 1]. It holds at least the panel's ten values, 0 at first.
// Reading beyond what is held gives 0; writing there stores the value, those between becoming 0. So
// points a conversion did not reach keep what they held before, 0 before any, however long the table.
class PointValues {
public:
    using value_type = double;
    using iterator = std::vector<double>::iterator;
    using const_iterator = std::vector<double>::const_iterator;

    PointValues() : values_(PanelRows) {}
    PointValues(std::initializer_list<double> values) : values_(values)
    {
        if (values_.size() < static_cast<std::size_t>(PanelRows))
            values_.resize(PanelRows);
    }

    double operator[](std::size_t i) const { return i < values_.size() ? values_[i] : 0.0; }
    double& operator[](std::size_t i)
    {
        if (i >= values_.size())
            values_.resize(i + 1);
        return values_[i];
    }
    std::size_t size() const { return values_.size(); }
    void fill(double value) { std::fill(values_.begin(), values_.end(), value); }
    iterator begin() { return values_.begin(); }
    iterator end() { return values_.end(); }
    const_iterator begin() const { return values_.begin(); }
    const_iterator end() const { return values_.end(); }
    friend bool operator==(const PointValues&, const PointValues&) = default;

private:
    std::vector<double> values_;
};

// What a row of the table is, when it is not a point of the fit.
enum class RowKind : std::uint8_t {
    Measured,    // a concentration measured after the dose: a point of the fit
    PreDose,     // time 0 (before or at the dose): kept with the data, not fitted
    BelowLimit,  // a value below the limit of quantification: no concentration, not fitted
    Dosing,      // a dosing row of a study file: gives the dose, no concentration
};

// A row of the table left out of the fit, with its place among the table's rows.
struct NotFittedRow {
    int row = 0;  // the table row, from 0
    double time = 0;
    std::optional<double> concentration;  // none below the limit of quantification
    RowKind kind = RowKind::PreDose;
    friend bool operator==(const NotFittedRow&, const NotFittedRow&) = default;
};

// The numeric side of the experiment: the points of the fit (point i at [i - 1]) and the rows of the
// table that are not fitted.
struct Experiment {
    PointValues PointTime;
    PointValues PointConc;
    PointValues PointWeight;
    int PointCount = 0;  // the points of the fit
    double MaxTime = 0;  // over every row read, fitted or not
    double MaxConc = 0;
    std::vector<NotFittedRow> NotFitted;  // in table order
    friend bool operator==(const Experiment&, const Experiment&) = default;
};

// One row of the experiment in table order, fitted or not, as the report lists it and the graph draws it.
struct ExperimentRow {
    double time = 0;
    std::optional<double> concentration;
    RowKind kind = RowKind::Measured;
    int point = -1;  // a fitted row's point (from 0); -1 for a row not fitted
};

// The points 1..PointCount and the rows not fitted, merged back into the table's order.
std::vector<ExperimentRow> ExperimentRows(const Experiment& experiment);

struct ParameterSet {
    double ParamA = 0;
    double ParamAlpha = 0;
    double ParamB = 0;
    double ParamBeta = 0;
    double ParamK = 0;

    double& operator[](Parameter p)
    {
        switch (p) {
        case Parameter::A: return ParamA;
        case Parameter::Alpha: return ParamAlpha;
        case Parameter::B: return ParamB;
        case Parameter::Beta: return ParamBeta;
        case Parameter::K: break;
        }
        return ParamK;
    }
    double operator[](Parameter p) const { return const_cast<ParameterSet&>(*this)[p]; }
    friend bool operator==(const ParameterSet&, const ParameterSet&) = default;
};

// The whole shared state: one instance, owned by the main panel for the life of the process.
struct KinoraState {
    Experiment experiment;
    ParameterSet params;
    ModelKind CurveModel = ModelKind::OneCompartment;
};

// The start-up defaults set by the main panel's creation handler.
KinoraState DefaultState();

// The dose (mkg) and MRT start time (min) as the panel's fields hold them at start-up.
inline constexpr struct { const char* dose; const char* mrtStart; } StartFieldTexts{"100000", "480"};

}  // namespace kinora
