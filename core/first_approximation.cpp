/*
 * Derives rough coefficients in closed form from the first points and the last two, with one set
 * of formulas per model. EstimateParameters picks the estimator, which reads the points through
 * Points and writes straight into the caller's set, so a later formula can use a coefficient
 * already written. CheckShape is separate and is not called from here: the caller asks it first
 * whether the model suits the start of the curve.
 */
#include "core/first_approximation.h"

#include <array>

#include "core/checked.h"
#include "core/fit_messages.h"

namespace kinora {

namespace {

// ln a - ln b with the left logarithm taken first, so that when both fail the fault reported is the
// one the formula meets first.
Real LnDifference(Real a, Real b)
{
    const Real lnA = Ln(a);
    return lnA - Ln(b);
}

// The points as the formulas name them: t(i) and c(i) for i = 1..n.
struct Points {
    const Experiment& e;
    int n() const { return e.PointCount; }
    Real t(int i) const { return e.PointTime[i - 1]; }
    Real c(int i) const { return e.PointConc[i - 1]; }

    // The logarithmic fall per minute between the last two points in use.
    Real TerminalSlope() const
    {
        // Positive when the curve falls at its end: 8 at 100 min and 4 at 200 min give ln 2 / 100,
        // about 0.0069. A rising end gives a negative value.
        const Real fall = LnDifference(c(n() - 1), c(n()));
        return fall / (t(n()) - t(n() - 1));
    }
};

void EstimateOneCompartment(const Points& p, ParameterSet& out)
{
    // The straight line through points 1 and 3, extended back to time 0. With 9 at 10 min and 5 at
    // 30 min, A = 9 + 10 * 4 / 20 = 11, and alpha = ln(11 / 9) / 10, about 0.020.
    out.ParamA = (p.c(1) + p.t(1) * (p.c(1) - p.c(3)) / (p.t(3) - p.t(1))).value();
    out.ParamAlpha = (LnDifference(out.ParamA, p.c(1)) / p.t(1)).value();
    out.ParamB = out.ParamBeta = out.ParamK = 0;
}

void EstimateOneCompartmentAbsorption(const Points& p, ParameterSet& out)
{
    out.ParamAlpha = Abs(p.TerminalSlope()).value();
    out.ParamBeta = (Real(3) * out.ParamAlpha).value();
    out.ParamA = (Real(0.9) * (p.c(1) + p.c(2) + p.c(3))).value();
    out.ParamB = out.ParamK = 0;
}

void EstimateTwoCompartment(const Points& p, ParameterSet& out)
{
    const Real s = p.TerminalSlope();
    const Real lnLast = Ln(p.c(p.n()));
    // The logarithmic line of the last two points, extended back to time 0: 8 at 100 min and 4 at
    // 200 min give B = 4 * exp(2 ln 2) = 16.
    out.ParamB = Exp(lnLast + s * p.t(p.n())).value();
    out.ParamA = (p.c(1) + out.ParamB).value();
    out.ParamAlpha = (Real(2) * LnDifference(out.ParamA, p.c(1)) / p.t(1)).value();
    // Apart from rounding this is |s| again, since ln B was formed as lnLast + s * t(n).
    out.ParamBeta = Abs(LnDifference(out.ParamB, p.c(p.n())) / p.t(p.n())).value();
    out.ParamK = 0;
}

void EstimateTwoCompartmentAbsorption(const Points& p, ParameterSet& out)
{
    out.ParamBeta = Abs(p.TerminalSlope()).value();
    const Real lnLast = Ln(p.c(p.n()));
    out.ParamB = Exp(lnLast + Real(out.ParamBeta) * p.t(p.n())).value();
    // alpha: the steepest logarithmic fall between neighbouring points, 0 if they never fall
    out.ParamAlpha = 0;
    for (int i = 1; i <= p.n() - 1; ++i) {
        const Real d = LnDifference(p.c(i), p.c(i + 1)) / (p.t(i + 1) - p.t(i));
        // Concentrations 12, 6 and 3 at 10, 20 and 40 min fall by 0.069 and then 0.035 per minute,
        // so the first is kept.
        if (d > Real(out.ParamAlpha))
            out.ParamAlpha = d.value();
    }
    out.ParamA = (p.c(1) + p.c(2) + p.c(3)).value();
    out.ParamK = (Ln(p.c(1)) * 1.8 / p.t(1) / 4).value();
}

}  // namespace

std::optional<ShapeAdvice> CheckShape(ModelKind model, const Experiment& experiment)
{
    const double c1 = experiment.PointConc[0];
    const double c2 = experiment.PointConc[1];
    if (HasAbsorption(model))
        return c1 <= c2 ? std::nullopt : std::optional(ShapeAdvice::UseNoAbsorptionModel);
    return c1 >= c2 ? std::nullopt : std::optional(ShapeAdvice::UseAbsorptionModel);
}

const char* AdviceMessage(ShapeAdvice advice)
{
    return advice == ShapeAdvice::UseAbsorptionModel ? UseAbsorptionModelWords.panel : UseNoAbsorptionModelWords.panel;
}

std::span<const Parameter> EstimatedParameters(ModelKind model) { return ModelParameters(model); }

void EstimateParameters(ModelKind model, const Experiment& experiment, ParameterSet& params)
{
    const Points points{experiment};
    switch (model) {
    case ModelKind::OneCompartment: return EstimateOneCompartment(points, params);
    case ModelKind::OneCompartmentAbsorption: return EstimateOneCompartmentAbsorption(points, params);
    case ModelKind::TwoCompartment: return EstimateTwoCompartment(points, params);
    case ModelKind::TwoCompartmentAbsorption: return EstimateTwoCompartmentAbsorption(points, params);
    }
}

}  // namespace kinora
