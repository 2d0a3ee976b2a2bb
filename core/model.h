#pragma once
// The four model curves and the three goodness-of-fit criteria.

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/checked.h"
#include "core/experiment.h"

namespace kinora {

// The exponential of one rate at time t, formed as exp((-rate) * t).
inline Real Decay(double rate, double t) { return Exp(-Real(rate) * t); }

// The rates of the curves, in the order the models take them up: a model's curve depends on the first
// CurveRateCount of them, the rates among its coefficients.
inline constexpr std::array<Parameter, 3> CurveRates = {Parameter::Alpha, Parameter::Beta, Parameter::K};
constexpr int CurveRateCount(ModelKind kind)
{
    return static_cast<int>(std::ranges::count_if(ModelParameters(kind), [](Parameter p) {
        return std::ranges::find(CurveRates, p) != CurveRates.end();
    }));
}

// C(t) of one model from the exponentials of its rates at t (those it does not use are ignored),
// combined in the model's own order. `Number` is the checked Real, or a type with the same operations.
template <ModelKind Kind, typename Number = Real>
inline double CurveFrom(Number alpha, Number beta, Number k, const ParameterSet& p)
{
    if constexpr (Kind == ModelKind::OneCompartment)
        return (alpha * p.ParamA).value();
    else if constexpr (Kind == ModelKind::OneCompartmentAbsorption)
        return ((alpha - beta) * p.ParamA).value();
    else if constexpr (Kind == ModelKind::TwoCompartment)
        return (alpha * p.ParamA + beta * p.ParamB).value();
    else
        return ((alpha * p.ParamA + beta * p.ParamB) - k * (Number(p.ParamA) + p.ParamB)).value();
}

// C(t) of one model. Only the exponentials of the model's own rates are formed.
template <ModelKind Kind>
inline double Curve(double t, const ParameterSet& p)
{
    constexpr int rates = CurveRateCount(Kind);
    const Real alpha = Decay(p.ParamAlpha, t);
    const Real beta = rates > 1 ? Decay(p.ParamBeta, t) : Real();
    const Real k = rates > 2 ? Decay(p.ParamK, t) : Real();
    return CurveFrom<Kind>(alpha, beta, k, p);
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
// `weight`, in the arithmetic of `Number` as above.
template <FitCriterion Criterion, typename Number = Real>
inline double Accumulate(double err, double computed, double measured, double weight)
{
    const Number deviation = Number(computed) - measured;
    if constexpr (Criterion == FitCriterion::RelativeError) {
        return (Number(err) + Abs(deviation / measured) * weight).value();
    } else if constexpr (Criterion == FitCriterion::LeastSquares) {
        return (Number(err) + Sqr(deviation) * weight).value();
    } else {
        const Number term = Abs(deviation) * weight;
        return term > Number(err) ? term.value() : err;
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
