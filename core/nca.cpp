#include "core/nca.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/checked.h"
#include "core/fault.h"

namespace kinora {

std::string NcaColumnHeader(NcaFigure figure)
{
    const NcaFigureDescription& d = Describe(figure);
    std::string header(d.name);
    if (!d.unit.empty())
        header.append(" (").append(d.unit).append(")");
    return header;
}

std::string_view NcaReasonText(NcaReason reason)
{
    // The arithmetic faults keep the words the error box shows for them.
    static const std::string divisionByZero = FaultMessage(FaultKind::DivisionByZero);
    static const std::string invalidOperation = FaultMessage(FaultKind::InvalidOperation);
    static const std::string overflow = FaultMessage(FaultKind::Overflow);
    switch (reason) {
    case NcaReason::None: return "";
    case NcaReason::NoMeasuredConcentration: return "no measured concentration";
    case NcaReason::NoPositiveConcentration: return "no positive concentration";
    case NcaReason::IvBolusOnly: return "for an IV bolus only";
    case NcaReason::ExtravascularOnly: return "for an extravascular dose only";
    case NcaReason::TooFewPoints: return "fewer than 3 points for λz";
    case NcaReason::NotDeclining: return "λz ≤ 0";
    case NcaReason::ChosenPointUnusable: return "a chosen point is not a positive concentration after the dose";
    case NcaReason::NoDose: return "no dose";
    case NcaReason::DivisionByZero: return divisionByZero;
    case NcaReason::InvalidOperation: return invalidOperation;
    case NcaReason::Overflow: return overflow;
    }
    return invalidOperation;
}

bool UsableForLambdaZ(const NcaSample& sample, double doseTime)
{
    return std::isfinite(sample.time) && sample.time > doseTime && sample.concentration &&
           std::isfinite(*sample.concentration) && *sample.concentration > 0;
}

namespace {

using F = NcaFigure;

constexpr int MinLambdaZPoints = 3;
// Candidates whose adjusted R² is this close to the best one count as equally good.
constexpr double AdjustedRsqTolerance = 1e-4;

NcaValue Value(double v) { return {v, NcaReason::None}; }
NcaValue Missing(NcaReason reason) { return {std::nullopt, reason}; }

NcaReason ReasonOf(FaultKind kind)
{
    switch (kind) {
    case FaultKind::DivisionByZero: return NcaReason::DivisionByZero;
    case FaultKind::Overflow: return NcaReason::Overflow;
    default: return NcaReason::InvalidOperation;
    }
}

// The value of a checked formula, or the fault it meets.
template <typename Formula>
NcaValue Attempt(Formula formula)
{
    try {
        return Value(CheckFinite(Real(formula()).value()));
    } catch (const Fault& fault) {
        return Missing(ReasonOf(fault.kind()));
    }
}

// A figure computed from others: without one of them it has none, for that one's reason (the first
// missing one's, in the order given).
template <typename Formula, typename... Inputs>
NcaValue Derive(Formula formula, const Inputs&... inputs)
{
    NcaReason missing = NcaReason::None;
    ((missing == NcaReason::None && !inputs.value ? void(missing = inputs.reason) : void()), ...);
    if (missing != NcaReason::None)
        return Missing(missing);
    return Attempt([&] { return formula(Real(*inputs.value)...); });
}

// A row of the profile as the analysis reads it.
struct Point {
    double time;           // since the dose
    double concentration;  // a value below the limit read as the rule says
    bool measured;
    std::size_t row;
    double lnConcentration = 0;  // for the points a λz regression may take, set before it does
};

// The rows from the dose on, in time order, each concentration read by the rule for values below
// the limit. Rows with a time that is no number are left out.
void ReadProfile(std::span<const NcaSample> samples, double doseTime, std::vector<Point>& profile)
{
    profile.reserve(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const NcaSample& s = samples[i];
        if (!std::isfinite(s.time) || !(s.time >= doseTime))
            continue;
        const bool measured = s.concentration && std::isfinite(*s.concentration);
        profile.push_back({s.time - doseTime, measured ? *s.concentration : 0.0, measured, i, 0});
    }
    if (!std::ranges::is_sorted(profile, {}, &Point::time))
        std::ranges::stable_sort(profile, {}, &Point::time);
    bool positiveSeen = false;
    std::erase_if(profile, [&](const Point& p) {
        positiveSeen = positiveSeen || p.concentration > 0;
        return positiveSeen && !p.measured;
    });
}

// Least squares of ln C on t, point by point (updating the means and the sums of squares about them,
// which stays accurate however far the times are from 0).
class LogLinearFit {
public:
    void Add(const Point& p)
    {
        const double x = p.time;
        const double y = p.lnConcentration;
        ++n_;
        const double dx = x - meanX_;
        const double dy = y - meanY_;
        meanX_ += dx / n_;
        meanY_ += dy / n_;
        sxx_ += dx * (x - meanX_);
        syy_ += dy * (y - meanY_);
        sxy_ += dx * (y - meanY_);
        lower_ = x;
        upper_ = n_ == 1 ? x : upper_;
    }

    int count() const { return n_; }
    double slope() const { return sxy_ / sxx_; }
    double rsq() const { return std::min(1.0, sxy_ / sxx_ * (sxy_ / syy_)); }
    double adjustedRsq() const { return 1.0 - (1.0 - rsq()) * (n_ - 1) / (n_ - 2); }
    double intercept() const { return meanY_ - slope() * meanX_; }
    // ln C of the line at time t.
    double lnAt(double t) const { return meanY_ + slope() * (t - meanX_); }
    double lower() const { return lower_; }  // the points are added from the last one back
    double upper() const { return upper_; }

    // None for a regression that gives λz (enough points, a falling line, every figure a number),
    // otherwise why it does not.
    NcaReason Verdict() const
    {
        if (n_ < MinLambdaZPoints)
            return NcaReason::TooFewPoints;
        if (!std::isfinite(sxx_ + syy_ + sxy_))
            return NcaReason::Overflow;
        if (!(sxx_ > 0) || !(syy_ > 0) || !(slope() < 0))
            return NcaReason::NotDeclining;
        if (!std::isfinite(slope()) || !std::isfinite(adjustedRsq()) || !std::isfinite(intercept()))
            return NcaReason::Overflow;
        return NcaReason::None;
    }

private:
    int n_ = 0;
    double meanX_ = 0, meanY_ = 0, sxx_ = 0, syy_ = 0, sxy_ = 0;
    double lower_ = 0, upper_ = 0;
};

// The regression that gives λz, or why there is none. Its points are the positive ones from `from` on,
// those of `chosenRows` only when they were chosen by hand.
struct BestFit {
    std::optional<LogLinearFit> fit;
    std::size_t from = 0;
    NcaReason reason = NcaReason::None;
    std::optional<std::span<const std::size_t>> chosenRows;
};

BestFit NoFit(NcaReason reason) { return {std::nullopt, 0, reason, std::nullopt}; }

// Hands each candidate among the regressions over the last 3, 4, ... positive points from `first` on
// to `visit`, with the index of its earliest point. Says why the others are none: Overflow when the
// numbers of one of them left double's range, otherwise NotDeclining.
template <typename Visit>
NcaReason ForEachCandidate(std::span<const Point> profile, std::size_t first, Visit visit)
{
    LogLinearFit fit;
    NcaReason rejected = NcaReason::NotDeclining;
    for (std::size_t i = profile.size(); i-- > first;) {
        if (!(profile[i].concentration > 0))
            continue;
        fit.Add(profile[i]);
        const NcaReason verdict = fit.Verdict();
        if (verdict == NcaReason::None)
            visit(fit, i);
        else if (verdict == NcaReason::Overflow)
            rejected = verdict;
    }
    return rejected;
}

// The best fit over the points from `first` on, as the header states the rule: one walk finds the
// largest adjusted R², a second takes the most points within the tolerance of it.
BestFit FindBestFit(std::span<Point> profile, std::size_t first)
{
    for (std::size_t i = first; i < profile.size(); ++i)
        if (profile[i].concentration > 0)
            profile[i].lnConcentration = std::log(profile[i].concentration);
    const auto available = std::ranges::count_if(profile.subspan(std::min(first, profile.size())),
                                                 [](const Point& p) { return p.concentration > 0; });
    if (available < MinLambdaZPoints)
        return NoFit(NcaReason::TooFewPoints);
    std::optional<double> largest;
    const NcaReason rejected = ForEachCandidate(profile, first, [&](const LogLinearFit& fit, std::size_t) {
        largest = std::max(largest.value_or(fit.adjustedRsq()), fit.adjustedRsq());
    });
    if (!largest)
        return NoFit(rejected);
    BestFit chosen = NoFit(rejected);
    ForEachCandidate(profile, first, [&](const LogLinearFit& fit, std::size_t from) {
        if (fit.adjustedRsq() >= *largest - AdjustedRsqTolerance)
            chosen = {fit, from, NcaReason::None, std::nullopt};
    });
    return chosen;
}

// The regression over the hand-chosen rows.
BestFit FitChosen(std::span<const NcaSample> samples, std::span<Point> profile, double doseTime,
                  std::span<const std::size_t> rows)
{
    for (const std::size_t row : rows)
        if (row >= samples.size() || !UsableForLambdaZ(samples[row], doseTime))
            return NoFit(NcaReason::ChosenPointUnusable);
    LogLinearFit fit;
    std::size_t from = profile.size();
    for (std::size_t i = profile.size(); i-- > 0;)
        if (std::ranges::find(rows, profile[i].row) != rows.end()) {
            profile[i].lnConcentration = std::log(profile[i].concentration);
            fit.Add(profile[i]);
            from = i;
        }
    if (const NcaReason verdict = fit.Verdict(); verdict != NcaReason::None)
        return NoFit(verdict);
    return {fit, from, NcaReason::None, rows};
}

// Area and first moment of one interval between two rows.
struct Segment {
    double auc;
    double aumc;
};

// ∫₀¹ s e^(-x s) ds = (1 - e^(-x)(1 + x)) / x², by its series where the closed form would cancel.
double FallingMoment(double x)
{
    if (x > 0.1)
        return (1.0 - std::exp(-x) * (1.0 + x)) / (x * x);
    double sum = 0;
    double power = 1;      // x^(m-2)
    double factorial = 2;  // m!
    for (int m = 2; m < 16; ++m) {
        sum += (m % 2 == 0 ? 1 : -1) * (m - 1) / factorial * power;
        power *= x;
        factorial *= m + 1;
    }
    return sum;
}

Segment Interval(double t1, double c1, double t2, double c2, AucMethod method)
{
    const double dt = t2 - t1;
    if (method == AucMethod::LinearUpLogDown && c2 < c1 && c2 > 0) {
        // Exponential between the two: c1 e^(-x s) over s = (t - t1) / dt in [0, 1].
        const double rise = (c1 - c2) / c2;
        const double x = std::isfinite(rise) ? std::log1p(rise) : std::log(c1) - std::log(c2);
        const double auc = dt * (c1 - c2) / x;
        return {auc, t1 * auc + dt * dt * c1 * FallingMoment(x)};
    }
    return {dt * (c1 + c2) / 2, dt * (t1 * c1 + t2 * c2) / 2};
}

// C0 of an IV bolus, as the header states the rule.
NcaValue BolusC0(std::span<const Point> profile)
{
    const Point* first = nullptr;
    for (const Point& p : profile) {
        if (!(p.concentration > 0))
            continue;
        if (p.time == 0)
            return Value(p.concentration);
        if (!first) {
            first = &p;
            continue;
        }
        if (p.concentration < first->concentration)
            return Attempt([&] {
                const Real fall = Ln(Real(first->concentration) / p.concentration);
                return Real(first->concentration) * Exp(fall * first->time / (Real(p.time) - first->time));
            });
        return Value(first->concentration);
    }
    return first ? Value(first->concentration) : Missing(NcaReason::NoPositiveConcentration);
}

void SetLambdaZFigures(NcaResult& r, const BestFit& best, std::span<const Point> profile)
{
    if (!best.fit) {
        for (const F f : {F::LambdaZ, F::LambdaZLower, F::LambdaZUpper, F::LambdaZPointCount, F::Rsq, F::RsqAdjusted,
                          F::HalfLife, F::LambdaZIntercept, F::Span})
            r[f] = Missing(best.reason);
        return;
    }
    const LogLinearFit& fit = *best.fit;
    r[F::LambdaZ] = Value(-fit.slope());
    r[F::LambdaZLower] = Value(fit.lower());
    r[F::LambdaZUpper] = Value(fit.upper());
    r[F::LambdaZPointCount] = Value(fit.count());
    r[F::Rsq] = Value(fit.rsq());
    r[F::RsqAdjusted] = Value(fit.adjustedRsq());
    r[F::LambdaZIntercept] = Value(fit.intercept());
    r[F::HalfLife] = Derive([](Real lz) { return Real(std::numbers::ln2) / lz; }, r[F::LambdaZ]);
    r[F::Span] = Derive([](Real lower, Real upper, Real half) { return (upper - lower) / half; },
                        r[F::LambdaZLower], r[F::LambdaZUpper], r[F::HalfLife]);
    for (std::size_t i = best.from; i < profile.size(); ++i)
        if (profile[i].concentration > 0 &&
            (!best.chosenRows || std::ranges::find(*best.chosenRows, profile[i].row) != best.chosenRows->end()))
            r.lambdaZRows.push_back(profile[i].row);
}

}  // namespace

NcaResult ComputeNca(std::span<const NcaSample> samples, const NcaOptions& options)
{
    NcaResult r;
    const bool bolus = options.route == NcaRoute::IvBolus;
    // The figures of the other route are none of this one's.
    const auto forRoute = [&] {
        if (bolus)
            r[F::Tlag] = Missing(NcaReason::ExtravascularOnly);
        else
            r[F::C0] = r[F::VssObs] = Missing(NcaReason::IvBolusOnly);
    };

    std::vector<Point> profile;
    ReadProfile(samples, options.doseTime, profile);
    if (profile.empty()) {
        r.figures.fill(Missing(NcaReason::NoMeasuredConcentration));
        forRoute();
        return r;
    }

    // Peak and last positive concentration.
    std::size_t peak = 0;
    std::optional<std::size_t> firstPositive, lastPositive;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        if (profile[i].concentration > profile[peak].concentration)
            peak = i;
        if (profile[i].concentration > 0) {
            firstPositive = firstPositive.value_or(i);
            lastPositive = i;
        }
    }
    r[F::Cmax] = Value(profile[peak].concentration);
    r[F::Tmax] = Value(profile[peak].time);
    const NcaValue noPositive = Missing(NcaReason::NoPositiveConcentration);
    r[F::Tlast] = lastPositive ? Value(profile[*lastPositive].time) : noPositive;
    r[F::Clast] = lastPositive ? Value(profile[*lastPositive].concentration) : noPositive;
    if (!firstPositive)
        r[F::Tlag] = noPositive;
    else
        r[F::Tlag] = Value(*firstPositive > 0 ? profile[*firstPositive - 1].time : 0.0);

    // What the areas start from at the dose time.
    NcaValue start = Value(profile[0].time == 0 ? profile[0].concentration : 0.0);
    if (bolus) {
        r[F::C0] = BolusC0(profile);
        start = r[F::C0].reason == NcaReason::NoPositiveConcentration ? Value(0) : r[F::C0];
    }

    // The terminal phase.
    BestFit best;
    if (options.lambdaZRows) {
        best = FitChosen(samples, profile, options.doseTime, *options.lambdaZRows);
    } else {
        // From Tmax on, Cmax itself only for a bolus; never the dose time.
        const double tmax = profile[peak].time;
        std::size_t first = peak;
        while (first < profile.size() && (profile[first].time == 0 || (!bolus && profile[first].time <= tmax)))
            ++first;
        best = FindBestFit(profile, first);
    }
    SetLambdaZFigures(r, best, profile);

    // Areas and moments: over the rows after the dose, up to Tlast and up to the last measured row.
    double aucLast = 0, aumcLast = 0, aucAll = 0;
    double t = 0;
    double c = start.value.value_or(0);
    for (std::size_t i = 0; i < profile.size(); ++i) {
        if (profile[i].time == 0)
            continue;
        const Segment s = Interval(t, c, profile[i].time, profile[i].concentration, options.aucMethod);
        aucAll += s.auc;
        if (lastPositive && i <= *lastPositive) {
            aucLast += s.auc;
            aumcLast += s.aumc;
        }
        t = profile[i].time;
        c = profile[i].concentration;
    }
    const NcaValue& tlast = r[F::Tlast];
    r[F::AucAll] = Derive([&](auto...) { return aucAll; }, start);
    r[F::AucLast] = Derive([&](auto...) { return aucLast; }, tlast, start);
    r[F::AumcLast] = Derive([&](auto...) { return aumcLast; }, tlast, start);
    const auto meanTime = [](Real aumc, Real auc) { return aumc / auc; };
    r[F::MrtLast] = Derive(meanTime, r[F::AumcLast], r[F::AucLast]);

    // Extrapolation to infinity.
    const NcaValue& lz = r[F::LambdaZ];
    const auto extrapolated = [](Real auc, Real clast, Real k) { return auc + clast / k; };
    r[F::AucInfObs] = Derive(extrapolated, r[F::AucLast], r[F::Clast], lz);
    const NcaValue predictedClast =
        best.fit ? Derive([&](Real at) { return Exp(best.fit->lnAt(at.value())); }, tlast) : Missing(best.reason);
    r[F::AucInfPred] = Derive(extrapolated, r[F::AucLast], predictedClast, lz);
    r[F::AucPercentExtrapObs] = Derive([](Real last, Real inf) { return (inf - last) / inf * 100; }, r[F::AucLast],
                                       r[F::AucInfObs]);
    r[F::AumcInfObs] =
        Derive([](Real aumc, Real clast, Real tl, Real k) { return aumc + clast * tl / k + clast / Sqr(k); },
               r[F::AumcLast], r[F::Clast], tlast, lz);
    r[F::MrtInfObs] = Derive(meanTime, r[F::AumcInfObs], r[F::AucInfObs]);

    // With the dose.
    const bool dosed = options.dose && std::isfinite(*options.dose) && *options.dose > 0;
    const NcaValue dose = dosed ? Value(*options.dose) : Missing(NcaReason::NoDose);
    r[F::ClearanceObs] = Derive([](Real d, Real auc) { return d / auc; }, dose, r[F::AucInfObs]);
    r[F::VzObs] = Derive([](Real d, Real auc, Real k) { return d / (k * auc); }, dose, r[F::AucInfObs], lz);
    r[F::VssObs] = Derive([](Real cl, Real mrt) { return mrt * cl; }, r[F::ClearanceObs], r[F::MrtInfObs]);
    forRoute();
    return r;
}

}  // namespace kinora
