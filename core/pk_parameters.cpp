/*
 * Turns a fitted parameter set and a dose into the derived quantities of its model.
 * ComputePkParameters picks one formula routine by model, and that routine passes each result
 * through an Emitter, which checks its place in the model's list, delivers it to the sink and
 * returns it for later formulas. The order of the emit calls is therefore part of the contract
 * with the model's description. The two-compartment routines also sum the curve minute by minute,
 * up to a horizon derived from the last point time.
 */
#include "core/pk_parameters.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "core/checked.h"
#include "core/model.h"
#include "core/number_text.h"
#include "core/units.h"

namespace kinora {

namespace {

// The names of the derived quantities, by PkQuantity.
// By PkQuantity: its name and its unit.
struct QuantityWords {
    std::string_view name;
    std::string_view unit;
};
namespace u = unit_names;
// Looked up by the enumerator's numeric value, so each row must stand at the position of its
// PkQuantity.
constexpr std::array<QuantityWords, 18> QuantityTable = {{
    {"half_life_absorption", u::Minutes},       {"half_life_distribution", u::Minutes},
    {"half_life_elimination", u::Minutes},      {"absorption_rate", u::PerMinute},
    {"elimination_rate", u::PerMinute},         {"k21", u::PerMinute},
    {"k12", u::PerMinute},                      {"time_of_maximum", u::Minutes},
    {"maximum_concentration", u::Concentration}, {"distribution_volume", u::Millilitres},
    {"central_volume", u::Millilitres},         {"kinetic_volume", u::Millilitres},
    {"stationary_volume", u::Millilitres},      {"clearance", u::MillilitresPerMinute},
    {"clearance2", u::MillilitresPerMinute},    {"auc", u::Area},
    {"mrt", u::Minutes},                        {"mrt_from", u::Minutes},
}};
// Ties the array's size to the last enumerator. It does not compare the order of the rows, so a
// new quantity needs its row at the matching position as well as a larger size.
static_assert(QuantityTable.size() == static_cast<std::size_t>(PkQuantity::MeanResidenceTimeFrom) + 1);

}  // namespace

std::string_view QuantityName(PkQuantity quantity) { return QuantityTable[static_cast<std::size_t>(quantity)].name; }
std::string_view QuantityUnit(PkQuantity quantity) { return QuantityTable[static_cast<std::size_t>(quantity)].unit; }
std::string_view ParameterUnit(Parameter parameter)
{
    return IsRate(parameter) ? unit_names::PerMinute : unit_names::Concentration;
}

namespace {

using Q = PkQuantity;

// Every half-life is 0.693 over its rate: the decimal 0.693, not ln 2.
const Real HalfLifeNumerator = 0.693;

// A whole number of minutes taken toward zero from `value`, which must lie in 0..65535.
std::uint16_t WholeMinutes(double value)
{
    const double whole = std::trunc(value);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected too. Truncation comes first: 65535.9 passes as 65535, and -0.5 passes as 0.
    if (!(whole >= 0 && whole <= static_cast<double>(MaxWholeMinutes)))
        ThrowFault(FaultKind::RangeCheck);
    return static_cast<std::uint16_t>(whole);
}

// Hands each quantity to the sink as it is stored, and returns it for the formulas that follow. The
// model's description is the one statement of the order; a formula routine that strays from it is a
// fault of the program, not of the data.
class Emitter {
public:
    Emitter(PkParameterSink& sink, std::span<const PkQuantity> order) : sink_(sink), order_(order) {}
    Real operator()(PkQuantity q, Real value)
    {
        // The size test must come first, since it guards the index into order_.
        if (next_ >= order_.size() || order_[next_] != q)
            throw std::logic_error("a derived quantity out of its model's order");
        ++next_;
        sink_.Receive(q, value.value());
        return value;
    }

private:
    PkParameterSink& sink_;
    std::span<const PkQuantity> order_;
    std::size_t next_ = 0;
};

void OneCompartment(const ParameterSet& p, Real D, Emitter& emit)
{
    // With D = 1000, A = 10 and alpha = 0.01 the half-life is 69.3, the volume 100, the clearance
    // 1 and the area 1000, which equals dose over clearance.
    const Real A = p.ParamA, alpha = p.ParamAlpha;
    emit(Q::HalfLifeElimination, HalfLifeNumerator / alpha);
    const Real elimination = emit(Q::EliminationRate, alpha);
    const Real volume = emit(Q::DistributionVolume, D / A);
    emit(Q::Clearance, volume * elimination);
    emit(Q::AreaUnderCurve, A / alpha);
}

void OneCompartmentAbsorption(const ParameterSet& p, Real D, Emitter& emit)
{
    const Real A = p.ParamA, alpha = p.ParamAlpha, beta = p.ParamBeta;
    emit(Q::HalfLifeAbsorption, HalfLifeNumerator / beta);
    emit(Q::HalfLifeElimination, HalfLifeNumerator / alpha);
    emit(Q::AbsorptionRate, beta);
    emit(Q::EliminationRate, alpha);
    // The logarithm is taken before the difference is formed, as the formula reads.
    const Real lnRatio = Ln(beta / alpha);
    // Numerator and denominator change sign together, so the time is positive whichever rate is
    // larger: rates 0.04 and 0.01 give 1.386 / 0.03, about 46.2 minutes, in either order. Equal
    // rates leave 0 / 0.
    const Real tm = emit(Q::TimeOfMaximum, lnRatio / (beta - alpha));
    emit(Q::MaximumConcentration, ModelValue(ModelKind::OneCompartmentAbsorption, tm.value(), p));
    const Real perA = D * beta / A;
    // Abs removes the minus sign that beta - alpha brings in when alpha is the larger rate.
    const Real volume = emit(Q::DistributionVolume, Abs(perA / (beta - alpha)));
    const Real clearance = emit(Q::Clearance, volume * alpha);
    emit(Q::AreaUnderCurve, D / clearance);
}

void TwoCompartment(const ParameterSet& p, double lastPointTime, Real D, Emitter& emit)
{
    const Real A = p.ParamA, alpha = p.ParamAlpha, B = p.ParamB, beta = p.ParamBeta;
    emit(Q::HalfLifeDistribution, HalfLifeNumerator / alpha);
    emit(Q::HalfLifeElimination, HalfLifeNumerator / beta);
    // A mean of alpha and beta with crossed weights, so for positive coefficients it lies between
    // the two. A = 8, B = 2, alpha = 0.1 and beta = 0.01 give 0.28 / 10 = 0.028.
    const Real k21 = emit(Q::K21, (B * alpha + A * beta) / (A + B));
    const Real elimination = emit(Q::EliminationRate, alpha * beta / k21);
    // The three rate constants add up to alpha + beta, so k12 is what the other two leave; both
    // must be known first.
    const Real k12 = emit(Q::K12, alpha + beta - elimination - k21);
    const Real central = emit(Q::CentralVolume, D / (A + B));
    // Equal to clearance / beta, because elimination is alpha * beta / k21.
    emit(Q::KineticVolume, alpha * central / k21);
    emit(Q::StationaryVolume, (k12 + k21) * central / k21);
    const Real clearance = emit(Q::Clearance, central * elimination);
    emit(Q::AreaUnderCurve, A / alpha + B / beta);
    const Real moments = MomentSum(ModelKind::TwoCompartment, p, 1, SumHorizon(lastPointTime));
    // Clearance / D is the reciprocal of the area just emitted, so this is the moment sum divided
    // by the area. Starting the sum at minute 1 loses nothing, as the term at 0 is 0.
    emit(Q::MeanResidenceTime, clearance * moments / D);
}

void TwoCompartmentAbsorption(const ParameterSet& p, double lastPointTime, Real D,
                              const MrtStartTimeSource& mrtStartTime, Emitter& emit)
{
    const Real A = p.ParamA, alpha = p.ParamAlpha, B = p.ParamB, beta = p.ParamBeta, k = p.ParamK;

    // The maximum over whole minutes up to the last point; the earliest minute wins a tie.
    const std::uint16_t lastMinute = WholeMinutes(lastPointTime);
    double maximum = 0;
    // Stays -1, with a maximum of 0, when no minute has a positive concentration, for example when
    // the last point lies before minute 1 and the loop does not run.
    double timeOfMaximum = -1;
    // The counter is an int because a 16-bit one would wrap at 65535 and never pass a lastMinute
    // of that value.
    for (int t = 1; t <= lastMinute; ++t) {
        const double c = ModelValue(ModelKind::TwoCompartmentAbsorption, t, p);
        if (c > maximum) {
            maximum = c;
            timeOfMaximum = t;
        }
    }
    emit(Q::TimeOfMaximum, timeOfMaximum);
    emit(Q::MaximumConcentration, maximum);

    emit(Q::HalfLifeAbsorption, HalfLifeNumerator / k);
    emit(Q::HalfLifeDistribution, HalfLifeNumerator / alpha);
    emit(Q::HalfLifeElimination, HalfLifeNumerator / beta);
    // The same crossed mean as in TwoCompartment, with each weight multiplied by the distance of a
    // rate from k.
    const Real k21 = emit(Q::K21, (B * alpha * (k - beta) + A * beta * (k - alpha)) / (B * (k - beta) + A * (k - alpha)));
    const Real elimination = emit(Q::EliminationRate, alpha * beta / k21);
    emit(Q::K12, alpha + beta - elimination - k21);
    // Needs k and alpha both different from beta, or the divisor is zero.
    const Real central = emit(Q::CentralVolume, (k21 - beta) * k * D / ((k - beta) * B * (alpha - beta)));
    const Real stationary = emit(Q::StationaryVolume, D / B);
    const Real kinetic = emit(Q::KineticVolume, stationary / (A * beta / B / alpha + 1));
    emit(Q::Clearance, central * elimination);
    // Works out to D / (A / alpha + B / beta): with D = 1000, A = 8, B = 2, alpha = 0.1 and beta =
    // 0.01 the kinetic volume is about 357 and this about 3.57, or 1000 / 280.
    const Real clearance2 = emit(Q::Clearance2, kinetic * beta);
    // Each exponential term contributes its coefficient over its rate; the absorption term, with
    // coefficient A + B, is subtracted.
    emit(Q::AreaUnderCurve, A / alpha + B / beta - (A + B) / k);
    const Real moments = MomentSum(ModelKind::TwoCompartmentAbsorption, p, 1, SumHorizon(lastPointTime));
    emit(Q::MeanResidenceTime, clearance2 * moments / D);

    // The start time is asked for only now, and the horizon taken after it.
    const std::uint16_t start = mrtStartTime();
    // A start of 1 repeats the sum above, and a start beyond the horizon gives 0. If the source
    // throws instead, every earlier quantity has already reached the sink.
    const Real tail = MomentSum(ModelKind::TwoCompartmentAbsorption, p, start, SumHorizon(lastPointTime));
    emit(Q::MeanResidenceTimeFrom, clearance2 * tail / D);
}

}  // namespace

std::uint16_t ParseMrtStartTime(std::string_view text)
{
    const std::int32_t value = ParseInteger(text);
    // Checked while still 32 bits wide: narrowing first would turn 70000 into 4464.
    if (value < 0 || value > MaxWholeMinutes)
        ThrowFault(FaultKind::RangeCheck);
    return static_cast<std::uint16_t>(value);
}

// A last point at 3276 minutes gives 65520, while 3277 gives 65540 and fails.
std::uint16_t SumHorizon(double lastPointTime)
{
    // The product may be beyond any whole number; only its range matters then.
    return WholeMinutes(20.0 * lastPointTime);
}

double MomentSum(ModelKind model, const ParameterSet& params, std::int64_t first, std::int64_t last)
{
    // Large products e^(rate * t) underflow to 0 here instead of overflowing.
    Real sum = 0;
    // The step is one minute, so the plain sum stands for the integral of t * C(t) without a width
    // factor. A constant C of 2 over minutes 1 to 3 gives 2 + 4 + 6 = 12.
    for (std::int64_t t = first; t <= last; ++t)
        sum += Real(static_cast<double>(t)) * ModelValue(model, static_cast<double>(t), params);
    return sum.value();
}

void ComputePkParameters(ModelKind model, const ParameterSet& params, double lastPointTime, std::int32_t dose,
                         const MrtStartTimeSource& mrtStartTime, PkParameterSink& sink)
{
    Emitter emit(sink, PkQuantities(model));
    const Real D = static_cast<double>(dose);
    // The last point time matters only to the two-compartment models, and the MRT start time is
    // requested only by the one with absorption.
    switch (model) {
    case ModelKind::OneCompartment: return OneCompartment(params, D, emit);
    case ModelKind::OneCompartmentAbsorption: return OneCompartmentAbsorption(params, D, emit);
    case ModelKind::TwoCompartment: return TwoCompartment(params, lastPointTime, D, emit);
    case ModelKind::TwoCompartmentAbsorption:
        return TwoCompartmentAbsorption(params, lastPointTime, D, mrtStartTime, emit);
    }
}

}  // namespace kinora
