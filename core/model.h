#pragma once
// The four model curves and the three goodness-of-fit criteria.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/checked.h"
#include "core/experiment.h"

namespace kinora {

// The exponential of one rate at time t, formed as exp((-rate) * t).
inline Real Decay(double rate, double t) { return Exp(-Real(rate) * t); }

// The gradient of a curve, ∂C/∂θ for the model's coefficients in their order; the rest is 0.
using CurveGradient = std::array<double, ParameterCount>;

// Each model's curve and its gradient, side by side. The curve is formed from the exponentials of the
// model's rates at t (those it does not use are ignored), combined in the model's own order, in the
// arithmetic of `Number`: the checked Real, or a type with the same operations. The gradient takes the
// same exponentials as plain numbers and the time.
template <ModelKind Kind>
struct ModelCurve;

template <>
struct ModelCurve<ModelKind::OneCompartment> {  // C = A e^(-αt)
    template <typename Number>
    static double From(Number alpha, Number, Number, const ParameterSet& p)
    {
        return (alpha * p.ParamA).value();
    }
    static CurveGradient Gradient(double ea, double, double, double t, const ParameterSet& p)
    {
        return {ea, -p.ParamA * t * ea};
    }
};

template <>
struct ModelCurve<ModelKind::OneCompartmentAbsorption> {  // C = A (e^(-αt) - e^(-βt))
    template <typename Number>
    static double From(Number alpha, Number beta, Number, const ParameterSet& p)
    {
        return ((alpha - beta) * p.ParamA).value();
    }
    static CurveGradient Gradient(double ea, double eb, double, double t, const ParameterSet& p)
    {
        return {ea - eb, -p.ParamA * t * ea, p.ParamA * t * eb};
    }
};

template <>
struct ModelCurve<ModelKind::TwoCompartment> {  // C = A e^(-αt) + B e^(-βt)
    template <typename Number>
    static double From(Number alpha, Number beta, Number, const ParameterSet& p)
    {
        return (alpha * p.ParamA + beta * p.ParamB).value();
    }
    static CurveGradient Gradient(double ea, double eb, double, double t, const ParameterSet& p)
    {
        return {ea, -p.ParamA * t * ea, eb, -p.ParamB * t * eb};
    }
};

template <>
struct ModelCurve<ModelKind::TwoCompartmentAbsorption> {  // C = A e^(-αt) + B e^(-βt) - (A + B) e^(-kt)
    template <typename Number>
    static double From(Number alpha, Number beta, Number k, const ParameterSet& p)
    {
        return ((alpha * p.ParamA + beta * p.ParamB) - k * (Number(p.ParamA) + p.ParamB)).value();
    }
    static CurveGradient Gradient(double ea, double eb, double ek, double t, const ParameterSet& p)
    {
        return {ea - ek, -p.ParamA * t * ea, eb - ek, -p.ParamB * t * eb, (p.ParamA + p.ParamB) * t * ek};
    }
};

template <ModelKind Kind, typename Number = Real>
inline double CurveFrom(Number alpha, Number beta, Number k, const ParameterSet& p)
{
    return ModelCurve<Kind>::template From<Number>(alpha, beta, k, p);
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

// ∂C/∂θ of one model at t, its exponentials formed unchecked: a figure beyond range is left infinite
// for the caller to find.
template <ModelKind Kind>
inline CurveGradient GradientOf(double t, const ParameterSet& p)
{
    constexpr int rates = CurveRateCount(Kind);
    const auto decay = [t](double rate) { return std::exp(-rate * t); };
    return ModelCurve<Kind>::Gradient(decay(p.ParamAlpha), rates > 1 ? decay(p.ParamBeta) : 0.0,
                                      rates > 2 ? decay(p.ParamK) : 0.0, t, p);
}

// A model's curve and gradient, by model kind.
struct CurveFunctions {
    double (*value)(double t, const ParameterSet& p);
    CurveGradient (*gradient)(double t, const ParameterSet& p);
};
template <ModelKind Kind>
inline constexpr CurveFunctions CurveFunctionsOf = {&Curve<Kind>, &GradientOf<Kind>};
inline constexpr std::array<CurveFunctions, ModelKindCount> ModelCurves = {
    CurveFunctionsOf<ModelKind::OneCompartment>,
    CurveFunctionsOf<ModelKind::OneCompartmentAbsorption>,
    CurveFunctionsOf<ModelKind::TwoCompartment>,
    CurveFunctionsOf<ModelKind::TwoCompartmentAbsorption>,
};

// C(t) of one model; 0 for a kind that is none.
inline double ModelValue(ModelKind kind, double t, const ParameterSet& p)
{
    const auto m = static_cast<std::size_t>(kind);
    return m < ModelCurves.size() ? ModelCurves[m].value(t, p) : 0.0;
}

// ∂C/∂θ of one model at t for its coefficients in their order.
inline CurveGradient ModelGradient(ModelKind kind, double t, const ParameterSet& p)
{
    const auto m = static_cast<std::size_t>(kind);
    return m < ModelCurves.size() ? ModelCurves[m].gradient(t, p) : CurveGradient{};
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

// The score of a kind or criterion that is none.
template <typename... Arguments>
double NoScore(Arguments...)
{
    return 0.0;
}

// One function for each model and criterion, `Entry<Kind, Criterion>::function`, chosen once for the
// many trials of a search, so that every model and criterion has its own loop and the choice is not
// made point by point. A kind or criterion that is none gets `none`.
template <template <ModelKind, FitCriterion> typename Entry, typename Function>
Function ChooseByModelAndCriterion(ModelKind model, FitCriterion criterion, Function none)
{
    static constexpr auto table = []<std::size_t... M>(std::index_sequence<M...>) {
        constexpr auto criteria = []<ModelKind Kind, std::size_t... C>(std::index_sequence<C...>) {
            return std::array<Function, FitCriterionCount>{Entry<Kind, static_cast<FitCriterion>(C)>::function...};
        };
        return std::array<std::array<Function, FitCriterionCount>, ModelKindCount>{
            criteria.template operator()<static_cast<ModelKind>(M)>(std::make_index_sequence<FitCriterionCount>())...};
    }(std::make_index_sequence<ModelKindCount>());
    const auto m = static_cast<std::size_t>(model);
    const auto c = static_cast<std::size_t>(criterion);
    return m < table.size() && c < FitCriterionCount ? table[m][c] : none;
}

using WeightedErrorFunction = double (*)(const Experiment&, const ParameterSet&);

template <ModelKind Kind, FitCriterion Criterion>
struct WeightedErrorEntry {
    static constexpr WeightedErrorFunction function = &WeightedErrorOf<Kind, Criterion>;
};

// The weighted score of one model and criterion, chosen once for the many trials of a search.
WeightedErrorFunction WeightedErrorFor(ModelKind model, FitCriterion criterion);

// The weighted score of a trial parameter set, as the second approximation minimises it.
inline double WeightedError(ModelKind model, FitCriterion criterion, const Experiment& experiment,
                            const ParameterSet& trial)
{
    return WeightedErrorFor(model, criterion)(experiment, trial);
}

}  // namespace kinora
