/*
 * Judges fits of one subject by figures already computed for them, turning those into a model
 * choice, an F test and a measure of spread. Nothing here throws by design or keeps state between
 * calls: results come back by value, and a refusal travels as text beside an empty value.
 * ChooseModel asks FigureOf for its criterion, which leads to CorrectedAic for AICc. CompareNested
 * looks up the pair through NestedIn, forms F and passes it to FUpperTail, which maps it onto the
 * incomplete beta function that RegularizedIncompleteBeta shares. SpreadAcrossCriteria lines up
 * the estimates by criterion and hands each row to RelativeSpread.
 */
#include "core/model_comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kinora {

namespace {

// Holds the rule that a Computed carries a finite value or a reason: an infinity or NaN from the
// arithmetic becomes no value, with the caller's text.
Computed Value(double value, std::string_view whyOutOfReach)
{
    if (!std::isfinite(value))
        return {std::nullopt, std::string(whyOutOfReach)};
    return {value, {}};
}

Computed NotComputable(std::string whyNot) { return {std::nullopt, std::move(whyNot)}; }

std::string Count(int value) { return std::to_string(value); }

// The enumeration's underlying type is unsigned, so the upper bound alone suffices. Test this
// before ModelParameters, which indexes its table without a check.
bool KnownModel(ModelKind model) { return static_cast<int>(model) < ModelKindCount; }

// The model's number as the panel's model group counts them.
std::string ModelNumber(ModelKind model) { return Count(static_cast<int>(model)); }

// The CV% of the fit's j-th estimate; none beyond the estimates it has.
std::optional<double> CvPercent(const FitFigures& fit, int j)
{
    // The order matters: the bounds first, then whether the entry is present, and then its value,
    // as each test relies on the one before.
    if (j < 0 || j >= static_cast<int>(fit.cvPercent.size()) || !fit.cvPercent[j] || !std::isfinite(*fit.cvPercent[j]))
        return std::nullopt;
    // The sign is dropped so that limits compare sizes: a CV% of -120 counts as 120 and does not
    // slip under a limit of 100.
    return std::fabs(*fit.cvPercent[j]);
}

// Turns a position in the model's search order into the coefficient there. The same j means
// different things by model: j = 2 is Beta for OneCompartmentAbsorption but B for TwoCompartment.
std::optional<Parameter> EstimatedParameter(ModelKind model, int j)
{
    if (!KnownModel(model) || j < 0 || j >= static_cast<int>(ModelParameters(model).size()))
        return std::nullopt;
    return ModelParameters(model)[j];
}

// ln Γ(z) for z above 0: Lanczos' approximation (g = 7, nine terms), good to about 1e-15, below 1/2
// through Γ(z) = Γ(z + 1)/z. Kept here rather than std::lgamma, which sets a global sign and so may not
// run on several threads at once.
double LnGamma(double z)
{
    // At most one step deep: z = 0.3 goes to 1.3, which is already above the limit.
    if (z < 0.5)
        return LnGamma(z + 1) - std::log(z);
    static constexpr std::array<double, 9> terms = {0.99999999999980993,  676.5203681218851,     -1259.1392167224028,
                                                    771.32342877765313,   -176.61502916214059,   12.507343278686905,
                                                    -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7};
    constexpr double g = 7;
    // The series is written for Γ(x + 1). As z is at least 0.5 here, x is at least -0.5 and each
    // denominator x + i below is at least 0.5.
    const double x = z - 1;
    double sum = terms[0];
    for (std::size_t i = 1; i < terms.size(); ++i)
        sum += terms[i] / (x + static_cast<double>(i));
    const double t = x + g + 0.5;
    // The result stays a logarithm, since Γ itself overflows a double from about z = 172.
    return 0.5 * std::log(2 * std::numbers::pi) + (x + 0.5) * std::log(t) - t + std::log(sum);
}

// The continued fraction of I_x(a, b), evaluated by Lentz's method; it settles quickly for
// x < (a + 1)/(a + b + 2).
std::optional<double> BetaContinuedFraction(double x, double a, double b)
{
    constexpr int MaxIterations = 10000;
    constexpr double Tolerance = 4 * std::numeric_limits<double>::epsilon();
    constexpr double Tiny = 1e-300;  // stands in for a zero denominator
    // Both running values c and d are divided by or into, so a value too near 0 is replaced before
    // it can yield an infinity.
    const auto guard = [](double value) { return std::fabs(value) < Tiny ? Tiny : value; };
    double c = 1;
    // This is the fraction's first odd step, the m = 0 case of the second term in the loop, which
    // is why the loop starts at m = 1.
    double d = 1 / guard(1 - (a + b) * x / (a + 1));
    double h = d;
    for (int m = 1; m <= MaxIterations; ++m) {
        const double m2 = 2.0 * m;
        // The even step, then the odd step of the fraction.
        double term = m * (b - m) * x / ((a - 1 + m2) * (a + m2));
        d = 1 / guard(1 + term * d);
        c = guard(1 + term / c);
        h *= d * c;
        term = -(a + m) * (a + b + m) * x / ((a + m2) * (a + 1 + m2));
        d = 1 / guard(1 + term * d);
        c = guard(1 + term / c);
        const double step = d * c;
        h *= step;
        // Must come before the tolerance test: a NaN fails every comparison, and the loop would
        // run through all its iterations.
        if (!std::isfinite(h))
            return std::nullopt;
        // Each step multiplies h by a factor that tends to 1, so a factor within the tolerance of
        // 1 means that h has stopped moving.
        if (std::fabs(step - 1) < Tolerance)
            return h;
    }
    return std::nullopt;
}

// I_x(a, b) with y = 1 − x given on its own, so that neither loses digits when the other is near 1.
std::optional<double> IncompleteBeta(double x, double y, double a, double b)
{
    // The ends are answered here because the logarithms of x and y below need both above 0.
    if (!(x > 0))
        return 0.0;
    if (!(y > 0))
        return 1.0;
    // The factor x^a y^b / B(a, b), summed as logarithms so that large a and b do not overflow the
    // gamma functions on the way.
    const double lnFront = a * std::log(x) + b * std::log(y) - (LnGamma(a) + LnGamma(b) - LnGamma(a + b));
    const double front = std::exp(lnFront);  // an underflow gives 0, the tail below double's range
    std::optional<double> result;
    // On the far side of the limit the fraction is slow, so the symmetry I_x(a, b) = 1 − I_y(b, a)
    // is used. For a = b = 2 the limit is 3/6 = 0.5: x = 0.9 is worked out from y = 0.1, giving 1
    // − 0.028 = 0.972.
    if (x < (a + 1) / (a + b + 2)) {
        if (const std::optional<double> fraction = BetaContinuedFraction(x, a, b))
            result = front * *fraction / a;
    } else if (const std::optional<double> fraction = BetaContinuedFraction(y, b, a)) {
        result = 1 - front * *fraction / b;
    }
    if (!result || !std::isfinite(*result))
        return std::nullopt;
    // Rounding can carry the result slightly past 0 or 1, which a probability must not show.
    return std::clamp(*result, 0.0, 1.0);
}

}  // namespace

FitFigures FiguresOf(bool ok, const FitStatistics& statistics)
{
    FitFigures fit;
    fit.model = statistics.model;
    fit.ok = ok;
    fit.weightedPoints = statistics.weightedPoints;
    fit.parameters = statistics.parameters;
    fit.wrss = statistics.wrss;
    fit.aic = statistics.aic;
    fit.schwarzCriterion = statistics.schwarzCriterion;
    // The order of the estimates is kept, since CvPercent and EstimatedParameter both address them
    // by position.
    for (const ParameterEstimate& estimate : statistics.estimates)
        fit.cvPercent.push_back(estimate.cvPercent);
    return fit;
}

Computed CorrectedAic(const FitFigures& fit)
{
    if (!fit.aic)
        return NotComputable("AICc needs the fit's AIC.");
    // AIC counts the variance beside the coefficients; the correction counts the same parameters.
    const int k = fit.parameters + 1;
    const int N = fit.weightedPoints;
    // Checked before the division below. With 2 coefficients k is 3: N = 5 leaves a divisor of 1
    // and adds 2·3·4/1 = 24 to the AIC, while N = 4 leaves 0 and is refused.
    if (N - k - 1 <= 0)
        return NotComputable("AICc needs more weighted points than the parameters plus 1 (N = " + Count(N) +
                             ", k = " + Count(k) + ").");
    return Value(*fit.aic + 2.0 * k * (k + 1) / (N - k - 1), "AICc is out of reach of a number.");
}

// One CV% that cannot be computed voids the whole result, because the largest of the others could
// understate it. An estimate count beyond the stored CV% values ends the same way.
Computed LargestCvPercent(const FitFigures& fit)
{
    if (fit.parameters <= 0)
        return NotComputable("The fit has no estimates.");
    double largest = 0;
    for (int j = 0; j < fit.parameters; ++j) {
        const std::optional<double> cv = CvPercent(fit, j);
        if (!cv)
            return NotComputable("The CV% of an estimate cannot be computed.");
        largest = std::max(largest, *cv);
    }
    return {largest, {}};
}

Computed FigureOf(const FitFigures& fit, ChoiceFigure figure)
{
    switch (figure) {
    case ChoiceFigure::Aic:
        if (!fit.aic)
            return NotComputable("The fit has no AIC.");
        return Value(*fit.aic, "The fit has no AIC.");
    case ChoiceFigure::Aicc: return CorrectedAic(fit);
    // SC is handled after the switch, so that the function also returns for a value outside the
    // enumeration.
    case ChoiceFigure::Sc: break;
    }
    if (!fit.schwarzCriterion)
        return NotComputable("The fit has no SC.");
    return Value(*fit.schwarzCriterion, "The fit has no SC.");
}

// Goes through the fits once. Each meets the same tests in turn (ended ok, identifiable, has the
// figure) and leaves one verdict at the first it fails or as a candidate. The two flags remember
// how far any fit got, which decides the reason given when none is chosen.
ModelChoice ChooseModel(std::span<const FitFigures> fits, const ChoiceRule& rule)
{
    ModelChoice choice;
    const FitFigures* best = nullptr;
    double bestFigure = 0;
    bool anyOk = false;
    bool anyIdentifiable = false;
    for (const FitFigures& fit : fits) {
        CandidateVerdict verdict;
        verdict.model = fit.model;
        // Worked out ahead of the tests, so a rejected fit still shows its figure.
        const Computed figure = FigureOf(fit, rule.figure);
        verdict.figure = figure.value;
        if (!fit.ok || !KnownModel(fit.model)) {
            verdict.candidacy = Candidacy::NotOk;
            verdict.whyNot = "The fit did not end ok.";
            choice.verdicts.push_back(std::move(verdict));
            continue;
        }
        anyOk = true;
        // A filled whyNot ends the loop, so the verdict names the first estimate that fails, and
        // the same text marks the fit as rejected below.
        for (int j = 0; j < fit.parameters && verdict.whyNot.empty(); ++j) {
            const std::optional<double> cv = CvPercent(fit, j);
            // The limit itself fails: with a limit of 100, a CV% of 100 is not identifiable.
            if (cv && *cv < rule.maxCvPercent)
                continue;
            verdict.candidacy = Candidacy::NotIdentifiable;
            verdict.unidentified = EstimatedParameter(fit.model, j);
            verdict.whyNot = cv ? "An estimate's CV% is " + GeneralNumber(*cv) + " %, not below " + GeneralNumber(rule.maxCvPercent) + " %."
                                : std::string("The CV% of an estimate cannot be computed.");
        }
        if (!verdict.whyNot.empty()) {
            choice.verdicts.push_back(std::move(verdict));
            continue;
        }
        anyIdentifiable = true;
        if (!figure.value) {
            verdict.candidacy = Candidacy::NoFigure;
            verdict.whyNot = figure.whyNot;
            choice.verdicts.push_back(std::move(verdict));
            continue;
        }
        verdict.candidacy = Candidacy::Candidate;
        // Makes the choice independent of the order of the fits where figure, coefficient count or
        // model differ. If a fit with 4 coefficients and one with 3 both have 50, the one with 3
        // wins whichever comes first. A full tie keeps the earlier fit. The test of best comes
        // first because the later ones dereference it.
        const bool better = !best || *figure.value < bestFigure ||
                            (*figure.value == bestFigure &&
                             (fit.parameters < best->parameters ||
                              (fit.parameters == best->parameters && fit.model < best->model)));
        if (better) {
            best = &fit;
            bestFigure = *figure.value;
        }
        choice.verdicts.push_back(std::move(verdict));
    }
    // The reasons run from the earliest test to the last, so the text names the furthest stage
    // that no fit got past.
    if (best) {
        choice.chosen = best->model;
    } else if (fits.empty()) {
        choice.whyNone = "There are no fits to choose from.";
    } else if (!anyOk) {
        choice.whyNone = "No fit ended ok.";
    } else if (!anyIdentifiable) {
        choice.whyNone = "No fit that ended ok has every CV% below " + GeneralNumber(rule.maxCvPercent) + " %.";
    } else {
        choice.whyNone = "No fit that ended ok with identifiable estimates has its " +
                         std::string(ChoiceFigureNames[static_cast<std::size_t>(rule.figure)]) + ".";
    }
    return choice;
}

std::optional<ModelKind> NestedIn(ModelKind larger)
{
    for (const auto& [small, large] : NestedPairs)
        if (large == larger)
            return small;
    return std::nullopt;
}

NestedFTest CompareNested(const FitFigures& smaller, const FitFigures& larger)
{
    NestedFTest test;
    test.smaller = smaller.model;
    test.larger = larger.model;
    // Gives F and the p value the same reason. The text is copied for the first and moved only for
    // the second. Degrees of freedom already set stay in the result.
    const auto fail = [&test](std::string whyNot) {
        test.f = NotComputable(whyNot);
        test.pValue = NotComputable(std::move(whyNot));
        return test;
    };
    // An empty result from NestedIn also differs from any model, so a larger model with nothing
    // nested in it is refused here too.
    if (NestedIn(larger.model) != smaller.model)
        return fail("Model " + ModelNumber(smaller.model) + " is not nested in model " + ModelNumber(larger.model) +
                    ".");
    const int N = larger.weightedPoints;
    // Set ahead of the remaining checks, so that a later refusal still reports them; a pair that
    // is not nested leaves both at 0.
    test.numeratorDf = larger.parameters - smaller.parameters;
    test.denominatorDf = N - larger.parameters;
    if (!smaller.ok || !larger.ok)
        return fail("The F test needs both fits ended ok.");
    if (smaller.weightedPoints != N)
        return fail("The F test needs both fits on the same points (N = " + Count(smaller.weightedPoints) + " and " +
                    Count(N) + ").");
    if (!smaller.wrss || !larger.wrss)
        return fail("The F test needs the WRSS of both fits.");
    if (test.numeratorDf <= 0)
        return fail("The F test needs more coefficients in the larger model.");
    if (test.denominatorDf <= 0)
        return fail("The F test needs more weighted points than the larger model's coefficients (N = " + Count(N) +
                    ", p = " + Count(larger.parameters) + ").");
    // Written as a negation so that a NaN is refused along with 0, by which F would be divided.
    if (!(*larger.wrss > 0))
        return fail("The F test needs a WRSS above 0 for the larger model.");
    // For WRSS 30 and 20, 2 and 4 coefficients and N = 14, F is (10/2)/(20/10) = 2.5 with 2 and 10
    // degrees of freedom, and the p value is about 0.132.
    const double f = ((*smaller.wrss - *larger.wrss) / test.numeratorDf) / (*larger.wrss / test.denominatorDf);
    test.f = Value(f, "F is out of reach of a number.");
    if (!test.f.value)
        return fail(test.f.whyNot);
    const std::optional<double> p = FUpperTail(f, test.numeratorDf, test.denominatorDf);
    test.pValue = p ? Computed{p, {}} : NotComputable("The p value's series does not settle.");
    return test;
}

std::optional<double> FUpperTail(double f, double d1, double d2)
{
    if (!(d1 > 0) || !(d2 > 0) || !std::isfinite(d1) || !std::isfinite(d2) || std::isnan(f))
        return std::nullopt;
    // F has no mass below 0, so the whole distribution lies above such an f. This gives the p
    // value of 1 when the larger model fits worse.
    if (!(f > 0))
        return 1.0;
    // P(X > f) = I_x(d2/2, d1/2) at x = d2/(d2 + d1 f), with 1 − x formed apart.
    const double x = 1 / (1 + d1 / d2 * f);
    const double y = 1 / (1 + d2 / d1 / f);
    return IncompleteBeta(x, y, d2 / 2, d1 / 2);
}

std::optional<double> RegularizedIncompleteBeta(double x, double a, double b)
{
    // The range test is negated as a whole so that a NaN x is refused as well.
    if (!(x >= 0 && x <= 1) || !(a > 0) || !(b > 0) || !std::isfinite(a) || !std::isfinite(b))
        return std::nullopt;
    return IncompleteBeta(x, 1 - x, a, b);
}

Computed RelativeSpread(std::span<const double> values)
{
    std::vector<double> sorted;
    // Values that are not finite are left out before the sort, as a NaN would break the ordering
    // that std::sort requires. They do not count towards the two values needed.
    for (const double value : values)
        if (std::isfinite(value))
            sorted.push_back(value);
    if (sorted.size() < 2)
        return NotComputable("The spread needs values from at least two criteria.");
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    // The halves are added rather than the sum halved, so two very large values do not overflow.
    // The values 1 and 3 have the median 2 and so a spread of 2/2 = 1.
    const double median =
        sorted.size() % 2 == 1 ? sorted[middle] : sorted[middle - 1] / 2 + sorted[middle] / 2;
    if (median == 0)
        return NotComputable("The spread is relative to the median, which is 0.");
    // |median|: a spread does not turn negative with the sign of the estimates.
    return Value((sorted.back() - sorted.front()) / std::fabs(median), "The spread is out of reach of a number.");
}

namespace {

// Packs the values that are present for RelativeSpread, while the row keeps its gaps, so that each
// position still stands for its criterion.
template <typename Key>
void FinishSpread(SpreadRow<Key>& row)
{
    std::vector<double> present;
    for (const std::optional<double>& value : row.values)
        if (value)
            present.push_back(*value);
    row.spread = RelativeSpread(present);
}

std::optional<double> FiniteOrNone(std::optional<double> value)
{
    if (value && !std::isfinite(*value))
        return std::nullopt;
    return value;
}

}  // namespace

CriterionSpread SpreadAcrossCriteria(ModelKind model, std::span<const CriterionEstimates> fits)
{
    CriterionSpread spread;
    spread.model = model;
    // An unknown model returns with empty lists, before its number could index the model
    // descriptions.
    if (!KnownModel(model))
        return spread;
    // Pointers into the caller's fits, placed by criterion; null marks a criterion that was not
    // given. A criterion outside the enumeration finds no place and is skipped.
    std::array<const CriterionEstimates*, FitCriterionCount> byCriterion{};
    for (const CriterionEstimates& fit : fits) {
        const auto c = static_cast<std::size_t>(fit.criterion);
        if (c < byCriterion.size() && !byCriterion[c])
            byCriterion[c] = &fit;
    }
    // Each coefficient of the model gets a row even when no fit has a value for it; its spread
    // then says why there is none.
    for (const Parameter parameter : ModelParameters(model)) {
        SpreadRow<Parameter> row{parameter, {}, {}};
        // The estimates are indexed by the coefficient itself, not by its position in the search
        // order, unlike the CV% values of FitFigures.
        for (std::size_t c = 0; c < byCriterion.size(); ++c)
            if (byCriterion[c])
                row.values[c] = FiniteOrNone(byCriterion[c]->coefficients[static_cast<std::size_t>(parameter)]);
        FinishSpread(row);
        spread.coefficients.push_back(std::move(row));
    }
    for (const PkQuantity quantity : PkQuantities(model)) {
        SpreadRow<PkQuantity> row{quantity, {}, {}};
        for (std::size_t c = 0; c < byCriterion.size(); ++c) {
            if (!byCriterion[c])
                continue;
            const auto& computed = byCriterion[c]->quantities;
            // The quantities come in no set order, so they are searched by key. One that a fit did
            // not reach leaves its place in the row empty.
            const auto found = std::ranges::find(computed, quantity, &std::pair<PkQuantity, double>::first);
            if (found != computed.end())
                row.values[c] = FiniteOrNone(found->second);
        }
        FinishSpread(row);
        spread.quantities.push_back(std::move(row));
    }
    return spread;
}

}  // namespace kinora
