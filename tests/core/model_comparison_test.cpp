// Comparing fits: the choice of a model, the F test of nested models with its p value against R's pf
// (tests/data/r_reference/f_test.R and its output beside it), and the spread of estimates across the
// fit criteria. Figures that cannot be formed come back empty with a reason, never as NaN or infinity.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/fit_statistics.h"
#include "core/model_comparison.h"
#include "tests/support/sample_experiment.h"

namespace kinora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Both serve only as inputs in this test code. An expected NaN could not be checked by equality,
// since NaN compares unequal even to itself, so the tests look for an empty optional instead.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

::testing::AssertionResult Near(const std::optional<double>& actual, double expected, double relative)
{
    // An empty optional has to be caught before the dereference below; it counts as a failure
    // here, so a caller need not check for a value first.
    if (!actual)
        return ::testing::AssertionFailure() << "no value, expected " << expected;
    // The test is written as a negated <= so that a NaN, for which each comparison is false, fails
    // instead of passing. The margin scales with the expected value: at 1e-11 an expected 4.4e-45
    // allows about 4.4e-56. An expected 0 therefore allows no deviation at all.
    if (!(std::fabs(*actual - expected) <= relative * std::fabs(expected)))
        return ::testing::AssertionFailure() << *actual << " differs from " << expected;
    return ::testing::AssertionSuccess();
}

// Passes when `figure` has no value and its reason holds `words`.
::testing::AssertionResult NotComputable(const Computed& figure, const std::string& words)
{
    // The value is looked at first, so a figure that carries both a value and a reason fails too.
    if (figure.value)
        return ::testing::AssertionFailure() << "value " << *figure.value << ", expected none";
    // Only a part of the reason has to match, which leaves its wording free to change around the
    // key words. Empty words would match any reason, even an empty one, so callers must pass real
    // ones.
    if (figure.whyNot.find(words) == std::string::npos)
        return ::testing::AssertionFailure() << "reason \"" << figure.whyNot << "\" lacks \"" << words << "\"";
    return ::testing::AssertionSuccess();
}

// A fit that ended ok with the model's count of coefficients, every CV% 10.
FitFigures Fit(ModelKind model, double aic, int weightedPoints = 12)
{
    // Gives a baseline that passes the checks of the choice under its default rule. Each test then
    // spoils one property, so that the outcome can be put down to that property alone.
    FitFigures fit;
    fit.model = model;
    fit.ok = true;
    fit.weightedPoints = weightedPoints;
    // The count comes from the model's own parameter list and also sizes the CV% list below. A
    // test that changes one of the two must change the other, unless the mismatch is what it wants
    // to check.
    fit.parameters = static_cast<int>(ModelParameters(model).size());
    fit.wrss = 1;
    fit.aic = aic;
    // The fixed offset of 1 ranks fits by SC just as by AIC, so a case that is to tell the two
    // apart has to set SC itself.
    fit.schwarzCriterion = aic + 1;
    fit.cvPercent.assign(fit.parameters, 10.0);
    return fit;
}

// ---- the F distribution ----

struct TailCase {
    // The statistic, its numerator and denominator degrees of freedom, and the probability of a
    // value above the statistic.
    double f, d1, d2, upperTail;
};

// Rscript f_test.R, output in f_test.csv.
const TailCase RTailCases[] = {
    {1, 1, 1, 0.50000000000000044},
    {2.5, 1, 10, 0.1449276054040804},
    {3.7000000000000002, 2, 5, 0.10324542062320377},
    {0.5, 3, 20, 0.68651861283640314},
    {4.2000000000000002, 2, 6, 0.072337962962962951},
    {10, 1, 4, 0.034109423167409614},
    {1, 4, 4, 0.5},
    {0.80000000000000004, 5, 3, 0.61510833895199335},
    {2, 3, 7, 0.20269364248665084},
    {9.9999999999999995e-07, 1, 5, 0.99924078677219763},
    {0.01, 2, 8, 0.99006218886173913},
    {1e-10, 4, 2, 1},
    {1000, 1, 10, 2.351219164319606e-11},
    {1000000, 2, 4, 3.999984000047997e-12},
    {10000, 3, 30, 4.4096898679814206e-45},
    {500, 2, 100, 8.5185512795004991e-53},
    {100000000, 1, 2, 9.9999998500000026e-09},
    {100000, 4, 60, 5.9167367791417373e-114},
    {200, 1, 300, 3.8242294891016734e-35},
    {1.1000000000000001, 100, 1000, 0.24480979862248511},
    {2, 500, 800, 1.0879227342742343e-18},
    {1.5, 10, 5000, 0.13244434899398447},
    {0.90000000000000002, 1000, 1000, 0.9520530748136552},
    {3, 2, 2000, 0.050011165934370917},
};

// The tolerance is relative because the tails go down to about 6e-114. With an absolute one, a
// function that returned 0 for all the small tails would still pass.
TEST(ModelComparisonTest, FUpperTailAgreesWithR)
{
    for (const TailCase& c : RTailCases) {
        SCOPED_TRACE(::testing::Message() << "F = " << c.f << ", d1 = " << c.d1 << ", d2 = " << c.d2);
        EXPECT_TRUE(Near(FUpperTail(c.f, c.d1, c.d2), c.upperTail, 1e-11));
    }
}

TEST(ModelComparisonTest, FUpperTailAtItsEdges)
{
    // These comparisons are exact and set an optional against a plain number, so an empty result
    // fails as well as a wrong one.
    EXPECT_EQ(FUpperTail(0, 2, 6), 1.0);
    EXPECT_EQ(FUpperTail(-3, 2, 6), 1.0);  // F below 0: the larger model fits worse
    // An infinite F still has a tail, whereas the infinite d2 in the loop below must give no
    // value.
    EXPECT_EQ(FUpperTail(Inf, 2, 6), 0.0);
    // Beyond double's range the tail is 0, not a NaN.
    EXPECT_EQ(FUpperTail(1e300, 1, 1000), 0.0);
    // Degrees of freedom that are zero, negative, NaN or infinite, and an F that is NaN, must each
    // give an empty result. The first element names its type so that the list's type can be
    // deduced; the braced ones after it convert to that type.
    for (const auto& [f, d1, d2] : {std::tuple{1.0, 0.0, 5.0}, {1.0, 2.0, -1.0}, {NaN, 2.0, 5.0}, {1.0, NaN, 5.0},
                                    {1.0, 2.0, Inf}})
        EXPECT_FALSE(FUpperTail(f, d1, d2)) << f << " " << d1 << " " << d2;
}

TEST(ModelComparisonTest, IncompleteBetaMatchesItsClosedForms)
{
    // The expected values come from elementary formulas, so the function is checked independently
    // of the F tail and of the R figures.
    struct Case {
        double x, a, b, expected;
    };
    // Worked out, the two cubic rows are 0.04 · 2.6 = 0.104 and 0.81 · 1.2 = 0.972. The arcsine
    // row is 2/π · π/6 = 1/3. The last two rows pin the ends of the range, where x = 0 and x = 1
    // still have values.
    const Case cases[] = {
        {0.3, 1, 1, 0.3},                                // the uniform distribution
        {0.3, 2.5, 1, std::pow(0.3, 2.5)},               // I_x(a, 1) = x^a
        {0.7, 1, 3.5, 1 - std::pow(0.3, 3.5)},           // I_x(1, b) = 1 − (1 − x)^b
        {0.2, 2, 2, 0.2 * 0.2 * (3 - 2 * 0.2)},          // x²(3 − 2x)
        {0.9, 2, 2, 0.9 * 0.9 * (3 - 2 * 0.9)},          // the same past the fraction's turning point
        {0.5, 7.5, 7.5, 0.5},                            // symmetry
        {0.25, 0.5, 0.5, 2 / std::numbers::pi * std::asin(0.5)},  // the arcsine distribution
        {0, 3, 4, 0},
        {1, 3, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x = " << c.x << ", a = " << c.a << ", b = " << c.b);
        const std::optional<double> value = RegularizedIncompleteBeta(c.x, c.a, c.b);
        // The assertion leaves the test on an empty result, because the next line dereferences it.
        ASSERT_TRUE(value);
        // An absolute margin suits values that lie between 0 and 1, and it also works for the row
        // that expects 0, where a relative margin would shrink to nothing.
        EXPECT_NEAR(*value, c.expected, 1e-14);
    }
    // No value is given for x on either side of 0 to 1, for a shape parameter of 0, or for a NaN.
    EXPECT_FALSE(RegularizedIncompleteBeta(1.5, 2, 2));
    EXPECT_FALSE(RegularizedIncompleteBeta(-0.1, 2, 2));
    EXPECT_FALSE(RegularizedIncompleteBeta(0.5, 0, 2));
    EXPECT_FALSE(RegularizedIncompleteBeta(NaN, 2, 2));
}

// ---- AICc and the largest CV% ----

TEST(ModelComparisonTest, CorrectedAicCountsTheVarianceAsAicDoes)
{
    // p = 2 coefficients and the variance: k = 3; 10 + 2·3·4/(10 − 3 − 1) = 14.
    EXPECT_TRUE(Near(CorrectedAic(Fit(ModelKind::OneCompartment, 10, 10)).value, 14, 1e-15));
    // p = 4, k = 5 on 7 points: N − k − 1 = 1.
    EXPECT_TRUE(Near(CorrectedAic(Fit(ModelKind::TwoCompartment, -3, 7)).value, -3 + 60, 1e-15));
    // Here N − k − 1 = 6 − 5 − 1 = 0, so the correction would divide by zero. The reason quotes k
    // = 5, which is the four coefficients plus the variance.
    EXPECT_TRUE(NotComputable(CorrectedAic(Fit(ModelKind::TwoCompartment, -3, 6)), "N = 6, k = 5"));
    // The divisor is 2 − 3 − 1 = −2. The formula would yield a finite number with a negative
    // penalty, so a check for zero or for infinity alone would not be enough.
    EXPECT_TRUE(NotComputable(CorrectedAic(Fit(ModelKind::OneCompartment, 1, 2)), "N = 2, k = 3"));
    // The default 12 points leave a positive divisor of 12 − 3 − 1 = 8, so the missing AIC is the
    // only thing that can stop the figure.
    FitFigures noAic = Fit(ModelKind::OneCompartment, 0);
    noAic.aic.reset();
    EXPECT_TRUE(NotComputable(CorrectedAic(noAic), "AIC"));
}

TEST(ModelComparisonTest, LargestCvPercentIsTheLargestInSize)
{
    FitFigures fit = Fit(ModelKind::OneCompartmentAbsorption, 0);
    fit.cvPercent = {12.0, -45.0, 30.0};
    // The sign is dropped both for the comparison and in the result: −45 beats 30 and is reported
    // as 45.
    EXPECT_EQ(LargestCvPercent(fit).value, 45.0);
    // One unknown CV% makes the largest unknown, although 12 and −45 are still there. Returning 45
    // would hide an estimate that may be worse.
    fit.cvPercent[2].reset();
    EXPECT_TRUE(NotComputable(LargestCvPercent(fit), "cannot be computed"));
    // The fit still counts three parameters while the list now holds two present values. The gap
    // shows only when the list's length is compared with that count.
    fit.cvPercent = {12.0, 13.0};  // an estimate without its CV%
    EXPECT_TRUE(NotComputable(LargestCvPercent(fit), "cannot be computed"));
}

// ---- the choice ----

struct ChoiceCase {
    // An empty rule in a case means the default one, which by the cases below goes by AIC and
    // wants each CV% below 100. Each of these cases expects some model; the outcome without a
    // choice has its own test.
    const char* name;
    std::vector<FitFigures> fits;
    ChoiceRule rule;
    std::optional<ModelKind> chosen;
};

std::vector<ChoiceCase> ChoiceCases()
{
    using M = ModelKind;
    // Most cases start from the pair with AIC 20 and 12, where the two-compartment fit wins if
    // nothing is wrong with it. An expected one-compartment model then shows that the spoiled
    // property was noticed.
    std::vector<ChoiceCase> cases;
    cases.push_back({"the lowest AIC", {Fit(M::OneCompartment, 20), Fit(M::TwoCompartment, 12)}, {}, M::TwoCompartment});

    // AICc penalises the four coefficients of two volumes on eight points: 12 + 60/2 against 14 + 24/4.
    const std::vector<FitFigures> fewPoints = {Fit(M::OneCompartment, 14, 8), Fit(M::TwoCompartment, 12, 8)};
    cases.push_back({"AIC on few points", fewPoints, {}, M::TwoCompartment});
    // The same fits as in the case before, so only the rule can turn the choice round: AICc is 20
    // for one compartment against 42 for two.
    cases.push_back({"AICc on few points", fewPoints, {ChoiceFigure::Aicc, 100}, M::OneCompartment});
    std::vector<FitFigures> bySc = {Fit(M::OneCompartment, 14), Fit(M::TwoCompartment, 12)};
    // The helper gave SC 15 and 13. Raising the second to 15.5 makes SC prefer one compartment
    // while AIC, 14 against 12, still prefers two.
    bySc[1].schwarzCriterion = 15.5;
    cases.push_back({"SC", bySc, {ChoiceFigure::Sc, 100}, M::OneCompartment});

    std::vector<FitFigures> notOk = {Fit(M::OneCompartment, 20), Fit(M::TwoCompartment, 12)};
    notOk[1].ok = false;
    cases.push_back({"a fit not ok is passed over", notOk, {}, M::OneCompartment});

    // CV% must be below the threshold: 100 itself is not, nor -150, nor one that cannot be computed.
    for (const std::optional<double> cv : {std::optional<double>(100.0), std::optional<double>(-150.0),
                                          std::optional<double>()}) {
        std::vector<FitFigures> fits = {Fit(M::OneCompartment, 20), Fit(M::TwoCompartment, 12)};
        // Index 3 is the last of the four coefficients. The others keep their 10, so a single bad
        // estimate is enough to rule out the whole fit.
        fits[1].cvPercent[3] = cv;
        cases.push_back({"an estimate not identifiable", fits, {}, M::OneCompartment});
    }
    std::vector<FitFigures> justBelow = {Fit(M::OneCompartment, 20), Fit(M::TwoCompartment, 12)};
    justBelow[1].cvPercent[3] = -99.9;
    cases.push_back({"a CV% just below 100", justBelow, {}, M::TwoCompartment});
    // The fits are the ones accepted in the case before; 99.9 in size is below 100 but not below
    // 50, so the threshold alone changes the result.
    std::vector<FitFigures> tighter = justBelow;
    cases.push_back({"a tighter threshold", tighter, {ChoiceFigure::Aic, 50}, M::OneCompartment});
    std::vector<FitFigures> missingCv = {Fit(M::OneCompartment, 20), Fit(M::TwoCompartment, 12)};
    // Three CV% remain for four parameters, and all three are good, so only the length of the list
    // gives the gap away.
    missingCv[1].cvPercent.pop_back();
    cases.push_back({"an estimate without its CV%", missingCv, {}, M::OneCompartment});

    std::vector<FitFigures> noAic = {Fit(M::OneCompartment, 20), Fit(M::TwoCompartment, 12)};
    noAic[1].aic.reset();
    cases.push_back({"a fit without AIC", noAic, {}, M::OneCompartment});

    // The fits have 5, 3 and 4 coefficients. The expected one stands in the middle, so neither
    // taking the first nor taking the last of equal fits would pass.
    cases.push_back({"a tie goes to fewer coefficients",
                     {Fit(M::TwoCompartmentAbsorption, 12), Fit(M::OneCompartmentAbsorption, 12),
                      Fit(M::TwoCompartment, 12)},
                     {},
                     M::OneCompartmentAbsorption});
    // The two-compartment fit is listed first and given a count of 3, which leaves the model
    // number as the only difference. Its CV% list is shortened to match, or the fit would be ruled
    // out before any tie arose.
    std::vector<FitFigures> sameCount = {Fit(M::TwoCompartment, 12), Fit(M::OneCompartmentAbsorption, 12)};
    sameCount[0].parameters = 3;
    sameCount[0].cvPercent.pop_back();
    cases.push_back({"then to the lower model number", sameCount, {}, M::OneCompartmentAbsorption});
    return cases;
}

TEST(ModelComparisonTest, ChoosesByTheRule)
{
    for (const ChoiceCase& c : ChoiceCases()) {
        SCOPED_TRACE(c.name);
        const ModelChoice choice = ChooseModel(c.fits, c.rule);
        EXPECT_EQ(choice.chosen, c.chosen);
        // A reason for choosing nothing may appear only when nothing was chosen.
        EXPECT_THAT(choice.whyNone, IsEmpty());
        // The loop indexes both lists by the same position, so a wrong size has to stop the test
        // here.
        ASSERT_EQ(choice.verdicts.size(), c.fits.size());
        for (std::size_t i = 0; i < c.fits.size(); ++i) {
            const CandidateVerdict& verdict = choice.verdicts[i];
            EXPECT_EQ(verdict.model, c.fits[i].model);
            // Compares two conditions with each other: a candidate must have no reason, and a fit
            // passed over must have one.
            EXPECT_EQ(verdict.candidacy == Candidacy::Candidate, verdict.whyNot.empty()) << verdict.whyNot;
        }
    }
}

TEST(ModelComparisonTest, VerdictsSayWhyAFitIsPassedOver)
{
    // Each fit has a fate of its own under AICc. The last has five coefficients on 6 points, so N
    // − k − 1 = 6 − 6 − 1 = −1 and there is no figure.
    std::vector<FitFigures> fits = {Fit(ModelKind::OneCompartment, 20), Fit(ModelKind::OneCompartmentAbsorption, 18),
                                    Fit(ModelKind::TwoCompartment, 12), Fit(ModelKind::TwoCompartmentAbsorption, 10, 6)};
    fits[1].ok = false;
    // Without this the third fit would win, with 12 + 60/6 = 22 against 23 for the first.
    fits[2].cvPercent[2] = 240;
    const ModelChoice choice = ChooseModel(fits, {ChoiceFigure::Aicc, 100});
    EXPECT_EQ(choice.chosen, ModelKind::OneCompartment);
    ASSERT_EQ(choice.verdicts.size(), 4u);
    EXPECT_EQ(choice.verdicts[0].candidacy, Candidacy::Candidate);
    EXPECT_TRUE(Near(choice.verdicts[0].figure, 20 + 24.0 / 8, 1e-15));
    EXPECT_EQ(choice.verdicts[1].candidacy, Candidacy::NotOk);
    EXPECT_EQ(choice.verdicts[2].candidacy, Candidacy::NotIdentifiable);
    // Position 2 in the CV% list stands for B, so the verdict must translate the position through
    // the model's parameter list.
    EXPECT_EQ(choice.verdicts[2].unidentified, Parameter::B);
    EXPECT_THAT(choice.verdicts[2].whyNot, HasSubstr("240 %, not below 100 %"));
    EXPECT_TRUE(choice.verdicts[2].figure);  // shown beside the verdict all the same
    EXPECT_EQ(choice.verdicts[3].candidacy, Candidacy::NoFigure);
    EXPECT_THAT(choice.verdicts[3].whyNot, HasSubstr("AICc"));
    EXPECT_FALSE(choice.verdicts[3].figure);
}

TEST(ModelComparisonTest, NoCandidateMeansNoChoiceWithTheReason)
{
    // On 4 points the divisors of AICc are 4 − 3 − 1 = 0 and 4 − 5 − 1 = −2, so neither fit has
    // the figure although both are ok.
    std::vector<FitFigures> fits = {Fit(ModelKind::OneCompartment, 20, 4), Fit(ModelKind::TwoCompartment, 12, 4)};
    EXPECT_THAT(ChooseModel(fits, {ChoiceFigure::Aicc, 100}).whyNone, HasSubstr("AICc"));
    // From here the default rule applies and both fits have an AIC, which leaves the CV% as the
    // only obstacle: too large in one fit, missing in the other.
    fits[0].cvPercent[0] = 300;
    fits[1].cvPercent[0].reset();
    EXPECT_THAT(ChooseModel(fits).whyNone, HasSubstr("every CV% below 100 %"));
    // The bad CV% from above stay in place, so this also checks that the reason about fits not
    // ending ok comes before the one about CV%.
    fits[0].ok = fits[1].ok = false;
    EXPECT_EQ(ChooseModel(fits).whyNone, "No fit ended ok.");
    EXPECT_EQ(ChooseModel({}).whyNone, "There are no fits to choose from.");
    // By now the list holds two fits that are not ok; it and the empty list must both leave the
    // choice unset.
    for (const std::vector<FitFigures>& none : {fits, std::vector<FitFigures>{}})
        EXPECT_FALSE(ChooseModel(none).chosen);
}

// ---- the F test ----

TEST(ModelComparisonTest, FTestOfANestedPair)
{
    // With 2 and 4 coefficients on 10 points the degrees of freedom are 4 − 2 = 2 and 10 − 4 = 6.
    FitFigures small = Fit(ModelKind::OneCompartment, 0, 10);
    FitFigures large = Fit(ModelKind::TwoCompartment, 0, 10);
    small.wrss = 10;
    large.wrss = 4;
    const NestedFTest test = CompareNested(small, large);
    EXPECT_EQ(test.numeratorDf, 2);
    EXPECT_EQ(test.denominatorDf, 6);
    // ((10 − 4)/2)/(4/6) = 4.5; with d1 = 2 the tail is (1 + d1 F/d2)^(−d2/2) = 2.5⁻³.
    EXPECT_TRUE(Near(test.f.value, 4.5, 1e-15));
    EXPECT_TRUE(Near(test.pValue.value, 0.064, 1e-13));

    // A larger model that fits worse: F below 0, p value 1.
    large.wrss = 12;
    // Worked out, ((10 − 12)/2)/(12/6) = −1/2. The negative F is reported as it is and not raised
    // to 0.
    const NestedFTest worse = CompareNested(small, large);
    EXPECT_TRUE(Near(worse.f.value, -0.5, 1e-15));
    EXPECT_EQ(worse.pValue.value, 1.0);
}

TEST(ModelComparisonTest, FTestNotComputable)
{
    struct Case {
        const char* words;
        FitFigures small, large;
    };
    // Supplies a pair that is sound apart from the models and the point count passed in, so a case
    // can break one condition and expect the reason for that one.
    const auto pair = [](ModelKind small, ModelKind large, int N = 10) {
        FitFigures s = Fit(small, 0, N);
        FitFigures l = Fit(large, 0, N);
        s.wrss = 10;
        l.wrss = 4;
        return std::pair{s, l};
    };
    std::vector<Case> cases;
    const auto add = [&cases](const char* words, std::pair<FitFigures, FitFigures> fits) {
        cases.push_back({words, fits.first, fits.second});
    };
    // The second model must contain the first: one compartment without absorption is not nested in
    // two with it, and a proper pair given in reverse order is refused as well.
    add("not nested", pair(ModelKind::OneCompartment, ModelKind::TwoCompartmentAbsorption));
    add("not nested", pair(ModelKind::TwoCompartment, ModelKind::OneCompartment));
    // The denominator would have 4 − 4 = 0 degrees of freedom, and 4 − 5 = −1 in the next case.
    add("N = 4, p = 4", pair(ModelKind::OneCompartment, ModelKind::TwoCompartment, 4));
    add("N = 4, p = 5", pair(ModelKind::OneCompartmentAbsorption, ModelKind::TwoCompartmentAbsorption, 4));
    auto zero = pair(ModelKind::OneCompartment, ModelKind::TwoCompartment);
    // The larger model's WRSS is a divisor in F, so a perfect fit leaves no finite ratio.
    zero.second.wrss = 0;
    add("WRSS above 0", zero);
    // The first pass marks the smaller fit as failed, the second the larger, since either one must
    // be enough to stop the test.
    for (const bool smallOk : {false, true}) {
        auto notOk = pair(ModelKind::OneCompartmentAbsorption, ModelKind::TwoCompartmentAbsorption);
        (smallOk ? notOk.second : notOk.first).ok = false;
        add("ended ok", notOk);
    }
    auto noWrss = pair(ModelKind::OneCompartment, ModelKind::TwoCompartment);
    noWrss.first.wrss.reset();  // a weight below 0
    add("WRSS of both", noWrss);
    auto otherPoints = pair(ModelKind::OneCompartment, ModelKind::TwoCompartment);
    // The smaller fit has 9 points against 10. Sums of squares over different points cannot be set
    // against each other.
    otherPoints.first.weightedPoints = 9;
    add("same points", otherPoints);
    auto huge = pair(ModelKind::OneCompartment, ModelKind::TwoCompartment);
    // Both sums are valid by themselves, but F would be about 3e616, far past the largest double,
    // and must not come out as infinity.
    huge.first.wrss = 1e308;
    huge.second.wrss = 1e-308;
    add("out of reach", huge);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // F and its p value must both carry the reason, so that either can be shown without the
        // other.
        const NestedFTest test = CompareNested(c.small, c.large);
        EXPECT_TRUE(NotComputable(test.f, c.words));
        EXPECT_TRUE(NotComputable(test.pValue, c.words));
    }
}

TEST(ModelComparisonTest, NestedPairsAndTheFiguresOfComputedStatistics)
{
    // The result is optional: the models with two compartments name their smaller partner, and
    // those with one have none.
    EXPECT_EQ(NestedIn(ModelKind::TwoCompartment), ModelKind::OneCompartment);
    EXPECT_EQ(NestedIn(ModelKind::TwoCompartmentAbsorption), ModelKind::OneCompartmentAbsorption);
    EXPECT_FALSE(NestedIn(ModelKind::OneCompartment));
    EXPECT_FALSE(NestedIn(ModelKind::OneCompartmentAbsorption));

    // Eight points, one of them of weight 0: N = 7, so the F test has 7 − 4 = 3 degrees of freedom left.
    const Experiment points = test::PointsAt(test::TwoVolumeTimes, test::TwoVolumeConcs, {1, 1, 1, 1, 0, 1, 1, 1});
    // The coefficients are literals and not the result of a search. That is enough, because the
    // expected figures below are formed from these same statistics.
    const FitStatistics oneVolume = ComputeFitStatistics(ModelKind::OneCompartment, points, {6.5, 0.011, 0, 0, 0});
    const FitStatistics twoVolumes =
        ComputeFitStatistics(ModelKind::TwoCompartment, points, {7, 0.06, 3.2, 0.0045, 0});
    const FitFigures small = FiguresOf(true, oneVolume);
    const FitFigures large = FiguresOf(true, twoVolumes);
    EXPECT_EQ(large.model, ModelKind::TwoCompartment);
    EXPECT_EQ(large.weightedPoints, 7);
    EXPECT_EQ(large.parameters, 4);
    // Exact equality, as the figures are to be taken over and not computed again. Two empty
    // optionals would also compare equal, so this line alone does not show that a value exists.
    EXPECT_EQ(large.wrss, twoVolumes.wrss);
    EXPECT_EQ(large.aic, twoVolumes.aic);
    EXPECT_EQ(large.schwarzCriterion, twoVolumes.schwarzCriterion);
    ASSERT_EQ(large.cvPercent.size(), 4u);
    for (std::size_t j = 0; j < 4; ++j)
        EXPECT_EQ(large.cvPercent[j], twoVolumes.estimates[j].cvPercent);

    const NestedFTest test = CompareNested(small, large);
    EXPECT_EQ(test.numeratorDf, 2);
    EXPECT_EQ(test.denominatorDf, 3);
    // Both sums are dereferenced in the next line, so they must be present before it.
    ASSERT_TRUE(oneVolume.wrss && twoVolumes.wrss);
    EXPECT_TRUE(Near(test.f.value, (*oneVolume.wrss - *twoVolumes.wrss) / 2 / (*twoVolumes.wrss / 3), 1e-14));
    EXPECT_TRUE(test.pValue.value);
    // With k = 5 and N = 7 the correction is 2 · 5 · 6/(7 − 5 − 1) = 60. The point of weight 0
    // matters: with N = 8 it would be 30.
    EXPECT_TRUE(Near(CorrectedAic(large).value, *twoVolumes.aic + 2.0 * 5 * 6 / 1, 1e-14));
}

// ---- the spread across criteria ----

TEST(ModelComparisonTest, RelativeSpread)
{
    // An empty spread marks a case that must fail, and only then are the words used.
    struct Case {
        std::vector<double> values;
        std::optional<double> spread;
        const char* words;
    };
    // The spread is the largest value less the smallest, over the size of the median: (3 − 1)/2 =
    // 1 in the first row, whatever the order. In the last row the median is a usable 1, but the
    // range of 3.4e308 overflows.
    const Case cases[] = {
        {{1, 2, 3}, 1.0, ""},
        {{3, 1, 2}, 1.0, ""},
        {{2, 4}, 2.0 / 3, ""},                   // the median of two is their mean
        {{-2, -4, -3}, 2.0 / 3, ""},             // negative estimates spread like positive ones
        {{5, NaN, Inf, 6}, 1.0 / 5.5, ""},       // what is not a number is no value
        {{5}, std::nullopt, "at least two"},
        {{}, std::nullopt, "at least two"},
        {{5, NaN}, std::nullopt, "at least two"},
        {{-1, 0, 1}, std::nullopt, "median, which is 0"},
        {{-3, 3}, std::nullopt, "median, which is 0"},
        {{-1.7e308, 1.7e308, 1}, std::nullopt, "out of reach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        const Computed spread = RelativeSpread(c.values);
        if (c.spread)
            EXPECT_TRUE(Near(spread.value, *c.spread, 1e-15)) << spread.whyNot;
        else
            EXPECT_TRUE(NotComputable(spread, c.words));
    }
}

TEST(ModelComparisonTest, SpreadAcrossCriteriaPerCoefficientAndQuantity)
{
    using Q = PkQuantity;
    // The coefficients are stored by parameter number and not in the order of the arguments, so
    // each is placed by its enum value.
    const auto estimates = [](FitCriterion criterion, double a, double alpha, double beta,
                              std::vector<std::pair<PkQuantity, double>> quantities) {
        CriterionEstimates e;
        e.criterion = criterion;
        e.coefficients[static_cast<std::size_t>(Parameter::A)] = a;
        e.coefficients[static_cast<std::size_t>(Parameter::Alpha)] = alpha;
        e.coefficients[static_cast<std::size_t>(Parameter::Beta)] = beta;
        e.coefficients[static_cast<std::size_t>(Parameter::B)] = 99;  // not the model's: left out
        e.quantities = std::move(quantities);
        return e;
    };
    // The criteria are deliberately listed out of their enum order, so the rows checked below can
    // come out right only if values are placed by criterion. The repeated entry has extreme values
    // that would show at once if it replaced the first.
    const std::vector<CriterionEstimates> fits = {
        estimates(FitCriterion::Chebyshev, 12, 0.011, 0.05, {{Q::TimeOfMaximum, 60}, {Q::HalfLifeElimination, 63}}),
        estimates(FitCriterion::RelativeError, 10, 0.010, 0.04, {{Q::HalfLifeElimination, 69}}),
        estimates(FitCriterion::LeastSquares, 11, 0.012, NaN, {{Q::HalfLifeElimination, 58}}),
        estimates(FitCriterion::Chebyshev, 500, 5, 5, {}),  // given twice: the first counts
    };
    const CriterionSpread spread = SpreadAcrossCriteria(ModelKind::OneCompartmentAbsorption, fits);
    EXPECT_EQ(spread.model, ModelKind::OneCompartmentAbsorption);
    std::vector<Parameter> coefficients;
    for (const SpreadRow<Parameter>& row : spread.coefficients)
        coefficients.push_back(row.key);
    EXPECT_THAT(coefficients, ElementsAre(Parameter::A, Parameter::Alpha, Parameter::Beta));

    const SpreadRow<Parameter>& a = spread.coefficients[0];
    EXPECT_THAT(a.values, ElementsAre(10.0, 11.0, 12.0));  // by criterion
    // (12 − 10)/11. Had the repeated entry's 500 been taken, the spread would be far larger.
    EXPECT_TRUE(Near(a.spread.value, 2.0 / 11, 1e-15));
    EXPECT_TRUE(Near(spread.coefficients[1].spread.value, 0.002 / 0.011, 1e-12));
    const SpreadRow<Parameter>& beta = spread.coefficients[2];
    // The NaN given for this criterion must become an empty place in the row, so the other values
    // keep their positions.
    EXPECT_FALSE(beta.values[static_cast<std::size_t>(FitCriterion::LeastSquares)]);
    // Two values remain, so the median is their mean: (0.05 − 0.04)/0.045. The margin is wider
    // than for A because subtracting such close decimal fractions magnifies their rounding.
    EXPECT_TRUE(Near(beta.spread.value, 0.01 / 0.045, 1e-12));

    std::vector<PkQuantity> quantities;
    for (const SpreadRow<PkQuantity>& row : spread.quantities)
        quantities.push_back(row.key);
    // The rows follow the model's own list of quantities, including those that none of the fits
    // supplied.
    EXPECT_TRUE(std::ranges::equal(quantities, PkQuantities(ModelKind::OneCompartmentAbsorption)));
    for (const SpreadRow<PkQuantity>& row : spread.quantities) {
        SCOPED_TRACE(static_cast<int>(row.key));
        // The values 69, 58 and 63 give a range of 11 and a median of 63. Quantities without any
        // value still keep one empty place for each of the three criteria.
        if (row.key == Q::HalfLifeElimination)
            EXPECT_TRUE(Near(row.spread.value, 11.0 / 63, 1e-15));
        else if (row.key == Q::TimeOfMaximum)
            EXPECT_TRUE(NotComputable(row.spread, "at least two"));  // one criterion reached it
        else
            EXPECT_THAT(row.values, ElementsAre(std::nullopt, std::nullopt, std::nullopt));
    }
}

}  // namespace
}  // namespace kinora
