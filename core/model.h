#pragma once
// The four model curves and the three goodness-of-fit criteria.

#include <cstdint>

#include "core/checked.h"
#include "core/experiment.h"

namespace kinora {

// C(t) of one model, each exponential formed as exp((-rate) * t), combined in the model's own order.
template <ModelKind Kind>
inline double Curve(double t, const ParameterSet& p)
{
    const auto decay = [t](double rate) { return Exp(-Real(rate) * t); };
    if constexpr (Kind == ModelKind::OneCompartment)
        return (decay(p.ParamAlpha) * p.ParamA).value();
    else if constexpr (Kind == ModelKind::OneCompartmentAbsorption)
        return ((decay(p.ParamAlpha) - decay(p.ParamBeta)) * p.ParamA).value();
    else if constexpr (Kind == ModelKind::TwoCompartment)
        return (decay(p.ParamAlpha) * p.ParamA + decay(p.ParamBeta) * p.ParamB).value();
    else
        return ((decay(p.ParamAlpha) * p.ParamA + decay(p.ParamBeta) * p.ParamB) -
                decay(p.ParamK) * (Real(p.ParamA) + p.ParamB))
            .value();
}

inline double ModelValue(ModelKind kind, double t, const ParameterSet& p)
{
    switch (kind) {
    case ModelKind::OneCompartment: return Curve<ModelKind::OneCompartment>(t, p);
    case ModelKind::OneCompartmentAbsorption: return Curve<ModelKind::OneCompartmentAbsorption>(t, p);
    case ModelKind::TwoCompartment: return Curve<ModelKind::TwoCompartment>(t, p);
    case ModelKind::TwoCompartmentAbsorption: return Curve<ModelKind::TwoCompartmentAbsorption>(t, p);
    }
    return 0.0;
}

// One point's contribution to the running score `err` under one criterion, its term multiplied by
// `weight`.
template <FitCriterion Criterion>
inline double Accumulate(double err, double computed, double measured, double weight)
{
    const Real deviation = Real(computed) - measured;
    if constexpr (Criterion == FitCriterion::RelativeError) {
        return (Real(err) + Abs(deviation / measured) * weight).value();
    } else if constexpr (Criterion == FitCriterion::LeastSquares) {
        return (Real(err) + Sqr(deviation) * weight).value();
    } else {
        const Real term = Abs(deviation) * weight;
        return term > Real(err) ? term.value() : err;
    }
}

inline double AccumulateError(FitCriterion criterion, double err, double computed, double measured, double weight)
{
    switch (criterion) {
    case FitCriterion::RelativeError: return Accumulate<FitCriterion::RelativeError>(err, computed, measured, weight);
    case FitCriterion::LeastSquares: return Accumulate<FitCriterion::LeastSquares>(err, computed, measured, weight);
    case FitCriterion::Chebyshev: return Accumulate<FitCriterion::Chebyshev>(err, computed, measured, weight);
    }
    return err;
}

// The shown form of a score: Round(err x 100), halves to even, signed 64-bit. The product is exact, so
// a score just above or below a half is not taken for one.
inline std::int64_t ShownError(double err) { return RoundProductToInt64(err, 100.0); }

// The unweighted score of `params` over points 1..PointCount. After every point the running value, as
// shown, goes to `showRunning` (the panel writes it into its error field); a failing point throws and
// leaves the value shown after the point before it.
template <typename ShowRunning>
double ComputeError(ModelKind model, FitCriterion criterion, const Experiment& experiment, const ParameterSet& params,
                    ShowRunning&& showRunning)
{
    double err = 0.0;
    for (int i = 0; i < experiment.PointCount; ++i) {
        const double computed = ModelValue(model, experiment.PointTime[i], params);
        err = AccumulateError(criterion, err, computed, experiment.PointConc[i], 1.0);
        showRunning(ShownError(err));
    }
    return err;
}

// The weighted score of a trial parameter set under one model and criterion.
template <ModelKind Kind, FitCriterion Criterion>
double WeightedErrorOf(const Experiment& experiment, const ParameterSet& trial)
{
    double err = 0.0;
    for (int i = 0; i < experiment.PointCount; ++i) {
        const double computed = Curve<Kind>(experiment.PointTime[i], trial);
        err = Accumulate<Criterion>(err, computed, experiment.PointConc[i], experiment.PointWeight[i]);
    }
    return err;
}

using WeightedErrorFunction = double (*)(const Experiment&, const ParameterSet&);

// The weighted score of one model and criterion, chosen once for the many trials of a search.
WeightedErrorFunction WeightedErrorFor(ModelKind model, FitCriterion criterion);

// The weighted score of a trial parameter set, as the second approximation minimises it.
inline double WeightedError(ModelKind model, FitCriterion criterion, const Experiment& experiment,
                            const ParameterSet& trial)
{
    return WeightedErrorFor(model, criterion)(experiment, trial);
}

}  // namespace kinora
