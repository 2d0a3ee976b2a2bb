#pragma once
// The four model curves and the three goodness-of-fit criteria.

#include <cstdint>

#include "checked.h"
#include "experiment.h"

namespace kinora {

// C(t) of the model, each exponential formed as exp((-rate) * t), combined in the model's own order.
inline double ModelValue(ModelKind kind, double t, const ParameterSet& p)
{
    const auto decay = [t](double rate) { return Exp(-Real(rate) * t); };
    switch (kind) {
    case ModelKind::OneCompartment:
        return (decay(p.ParamAlpha) * p.ParamA).value();
    case ModelKind::OneCompartmentAbsorption:
        return ((decay(p.ParamAlpha) - decay(p.ParamBeta)) * p.ParamA).value();
    case ModelKind::TwoCompartment:
        return (decay(p.ParamAlpha) * p.ParamA + decay(p.ParamBeta) * p.ParamB).value();
    case ModelKind::TwoCompartmentAbsorption:
        return ((decay(p.ParamAlpha) * p.ParamA + decay(p.ParamBeta) * p.ParamB) -
                decay(p.ParamK) * (Real(p.ParamA) + p.ParamB))
            .value();
    }
    return 0.0;
}

// One point's contribution to the running score `err`, its term multiplied by `weight`.
inline double AccumulateError(FitCriterion criterion, double err, double computed, double measured, double weight)
{
    const Real deviation = Real(computed) - measured;
    switch (criterion) {
    case FitCriterion::RelativeError:
        return (Real(err) + Abs(deviation / measured) * weight).value();
    case FitCriterion::LeastSquares:
        return (Real(err) + Sqr(deviation) * weight).value();
    case FitCriterion::Chebyshev: {
        const Real term = Abs(deviation) * weight;
        return term > Real(err) ? term.value() : err;
    }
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

// The weighted score of a trial parameter set, as the second approximation minimises it.
inline double WeightedError(ModelKind model, FitCriterion criterion, const Experiment& experiment,
                            const ParameterSet& trial)
{
    double err = 0.0;
    for (int i = 0; i < experiment.PointCount; ++i) {
        const double computed = ModelValue(model, experiment.PointTime[i], trial);
        err = AccumulateError(criterion, err, computed, experiment.PointConc[i], experiment.PointWeight[i]);
    }
    return err;
}

}  // namespace kinora
