// The least-squares statistics of a fit against values worked out independently (plain arithmetic:
// the analytic derivatives typed afresh and checked against finite differences, JᵀWJ inverted by
// Gauss-Jordan elimination, the log-likelihood of R's nls), and the cases where figures cannot be formed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/fit_statistics.h"
#include "core/point_table.h"
#include "core/second_approximation.h"
#include "tests/core/core_test_support.h"

namespace kinora {
namespace {

using test::FaultsWith;
using test::PointsAt;

// Checks `actual` against `expected` to a relative tolerance.
::testing::AssertionResult Near(const std::optional<double>& actual, double expected, double relative)
{
    // Must come before the comparison below, which dereferences the optional.
    if (!actual)
        return ::testing::AssertionFailure() << "no value, expected " << expected;
    // The bound scales with the expected value: a wrss of 0.0274 at 1e-12 may be off by about
    // 2.7e-14. An expected 0 would demand an exact match.
    if (std::fabs(*actual - expected) > relative * std::fabs(expected))
        return ::testing::AssertionFailure() << *actual << " differs from " << expected;
    return ::testing::AssertionSuccess();
}

// Holds one fit and its expected figures. The params are listed as A, alpha, B, beta, K, with 0
// where the model has no such coefficient, while se has entries for the model's own coefficients
// alone, in search order.
struct WorkedCase {
    const char* name;
    ModelKind model;
    std::vector<double> times, concs, weights;
    ParameterSet params;
    double wrss, s, rSquared, aic, sc;
    std::vector<double> se;
    double tolerance;  // five parameters on eight points are ill-conditioned: the SEs agree less closely
};

// Tests below pick cases by position, 0 for the weight of 0 and 2 for the two volumes, so a new
// case belongs at the end.
const std::vector<WorkedCase>& WorkedCases()
{
    // The factor sqrt(1.5) in the first case turns a division by 3 degrees of freedom into one by
    // 2: sqrt(0.02739 / 3) is 0.09556, and times sqrt(3 / 2) it is sqrt(0.02739 / 2), about
    // 0.1170. The standard errors scale with s and take the same factor.
    static const std::vector<WorkedCase> cases = {
        {"one volume, a weight of 0", ModelKind::OneCompartment, {10, 30, 60, 120, 240}, {8.1, 6.2, 4.4, 2.1, 0.52},
         // N = 4 points of weight above 0 leave N - p = 2 degrees of freedom
         {1, 2, 1, 0, 3}, {9, 0.012, 0, 0, 0}, 0.02739231875216733, 0.09555507792571313 * std::sqrt(1.5),
         0.9994151251950103, -4.375399217678872, -6.216516134319201,
         {0.1077011925222461 * std::sqrt(1.5), 0.0003495067455618688 * std::sqrt(1.5)}, 1e-9},
        {"one volume with absorption", ModelKind::OneCompartmentAbsorption, {15, 30, 60, 90, 120, 180, 240},
         {2, 4, 6, 4, 3, 2, 1}, {1, 1, 2, 1, 1, 1, 1}, {12, 0.0087, 0, 0.031, 0}, 4.240277256989216,
         1.0295966755226553, 0.7816560751494086, 23.663021846255553, 23.446662442476804,
         {11.588259593762931, 0.005766523327751936, 0.02233648211826012}, 1e-9},
        {"two volumes", ModelKind::TwoCompartment, {5, 15, 30, 60, 90, 120, 180, 240},
         {9.0, 6.5, 4.6, 3.1, 2.4, 2.0, 1.4, 0.95}, {1, 1, 1, 2, 2, 2, 3, 3}, {7, 0.06, 3.2, 0.0045, 0},
         1.9631824677839003, 0.7005680673182122, 0.9699925417285651, 17.1873529948737, 17.584560703272878,
         {1.4427288409702692, 0.02836591699437474, 1.1122948433208204, 0.0024134393090997747}, 1e-9},
        {"two volumes with absorption", ModelKind::TwoCompartmentAbsorption, {10, 20, 40, 60, 90, 120, 180, 240},
         {1.8, 3.0, 3.9, 3.7, 3.1, 2.6, 1.9, 1.3}, {1, 1, 1, 1, 1, 1, 1, 1}, {2, 0.03, 3.5, 0.005, 0.06},
         3.1291262125467343, 1.0212943115717974, 0.4869233510888733, 27.193514599897178, 27.67016384997619,
         {186.51081860206634, 1.5826033809102655, 23.30228484794423, 0.02861699276434307, 0.6893057503154167},
         1e-7},
    };
    return cases;
}

TEST(FitStatisticsTest, MatchesIndependentlyWorkedValues)
{
    for (const WorkedCase& c : WorkedCases()) {
        SCOPED_TRACE(c.name);
        const FitStatistics stats =
            ComputeFitStatistics(c.model, PointsAt(c.times, c.concs, c.weights), c.params);
        // The message is evaluated just when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(stats.gaps.empty()) << stats.gaps.front();
        // Counts the rows whatever their weight: 5 in the first case, although 4 take part in the
        // weighted figures.
        EXPECT_EQ(stats.points, static_cast<int>(c.times.size()));
        EXPECT_EQ(stats.parameters, static_cast<int>(c.se.size()));
        EXPECT_TRUE(Near(stats.wrss, c.wrss, 1e-12));
        EXPECT_TRUE(Near(stats.residualStandardError, c.s, 1e-12));
        // R² ignores the weights, unlike wrss. In the first case the plain squared residuals of
        // all five points sum to 0.021747 and the squared deviations from the mean 4.264 to
        // 37.182, so R² is 1 - 0.021747 / 37.182 = 0.999415.
        EXPECT_TRUE(Near(stats.rSquared, c.rSquared, 1e-12));
        // Both criteria add a penalty to minus twice the log-likelihood, for p + 1 parameters
        // because the error variance counts as one. In the first case N = 4 and p = 2: -10.375 + 2
        // * 3 gives the AIC of -4.375, and -10.375 + 3 ln 4 gives the Schwarz criterion of -6.217.
        EXPECT_TRUE(Near(stats.aic, c.aic, 1e-11));
        EXPECT_TRUE(Near(stats.schwarzCriterion, c.sc, 1e-11));
        // Ends the test on a wrong count, since the loop indexes both lists with the same j.
        ASSERT_EQ(stats.estimates.size(), c.se.size());
        for (std::size_t j = 0; j < c.se.size(); ++j) {
            const ParameterEstimate& e = stats.estimates[j];
            EXPECT_EQ(e.estimate, c.params[e.parameter]);
            EXPECT_TRUE(Near(e.standardError, c.se[j], c.tolerance)) << j;
            // For A in the first case the standard error is 0.1319 and the estimate 9, so the CV
            // is about 1.47 percent.
            EXPECT_TRUE(Near(e.cvPercent, 100 * c.se[j] / e.estimate, c.tolerance)) << j;
        }
    }
}

TEST(FitStatisticsTest, EstimatesFollowTheSearchOrder)
{
    // The order matters to any reader that pairs estimates by index, as the worked values do with
    // se[j].
    const WorkedCase& c = WorkedCases()[2];
    const FitStatistics stats = ComputeFitStatistics(c.model, PointsAt(c.times, c.concs, c.weights), c.params);
    std::vector<Parameter> order;
    for (const ParameterEstimate& e : stats.estimates)
        order.push_back(e.parameter);
    EXPECT_THAT(order, ::testing::ElementsAre(Parameter::A, Parameter::Alpha, Parameter::B, Parameter::Beta));
}

TEST(FitStatisticsTest, ResidualsAreMeasuredMinusComputedAndWeightedByTheRootOfTheWeight)
{
    const WorkedCase& c = WorkedCases()[0];
    const FitStatistics stats = ComputeFitStatistics(c.model, PointsAt(c.times, c.concs, c.weights), c.params);
    ASSERT_EQ(stats.residuals.size(), 5u);
    // The second point has weight 2 and residual 6.2 - 9 exp(-0.36) = -0.0791, which times sqrt(2)
    // gives -0.1118. The fourth has weight 0, so its entry is 0 although its plain residual is
    // about -0.032.
    const double weighted[] = {0.11771606954558234, -0.111845815573383, 0.019229696360254955, 0,
                               0.02561206823987769};
    for (std::size_t i = 0; i < 5; ++i) {
        const ResidualRow& row = stats.residuals[i];
        EXPECT_EQ(row.time, c.times[i]);
        EXPECT_EQ(row.measured, c.concs[i]);
        EXPECT_DOUBLE_EQ(row.computed, 9 * std::exp(-0.012 * c.times[i]));
        EXPECT_DOUBLE_EQ(row.residual, c.concs[i] - row.computed);
        ASSERT_TRUE(row.weightedResidual);
        EXPECT_NEAR(*row.weightedResidual, weighted[i], 1e-15);
    }
    // The point of weight 0 does not count towards N: with it counted, AIC would differ.
    EXPECT_EQ(stats.weightedPoints, 4);
}

// Every figure that the statistics leave out is said in a gap line; nothing is ever infinite or NaN.
void ExpectAllFinite(const FitStatistics& stats)
{
    // An absent figure passes, because leaving it out is the permitted alternative to infinity or
    // NaN.
    const auto finite = [](const std::optional<double>& figure) { return !figure || std::isfinite(*figure); };
    for (const std::optional<double>& figure :
         {stats.wrss, stats.residualStandardError, stats.rSquared, stats.aic, stats.schwarzCriterion})
        EXPECT_TRUE(finite(figure));
    for (const ParameterEstimate& e : stats.estimates)
        EXPECT_TRUE(finite(e.standardError) && finite(e.cvPercent));
    // The computed value and the residual are plain doubles that cannot be absent, so they must be
    // finite in each row that is listed.
    for (const ResidualRow& row : stats.residuals)
        EXPECT_TRUE(finite(row.weightedResidual) && std::isfinite(row.computed) && std::isfinite(row.residual));
}

TEST(FitStatisticsTest, FiguresThatCannotBeFormedAreLeftOutWithAReason)
{
    const std::vector<double> times = {10, 30, 60, 120, 240};
    const std::vector<double> concs = {8.1, 6.2, 4.4, 2.1, 0.52};
    const std::vector<double> ones(5, 1.0);
    // Each flag says whether a figure is expected to be present: se speaks for all the estimates
    // of the case, and aic for the Schwarz criterion as well. The gap is a fragment that some gap
    // line must contain.
    struct Case {
        const char* name;
        ModelKind model;
        Experiment points;
        ParameterSet params;
        bool s, se, aic, rSquared;
        const char* gap;
    };
    // Concentrations taken from the curve itself leave no residual. The log-likelihood then
    // contains the logarithm of 0, so AIC has no finite value, while s and the standard errors can
    // still be formed.
    std::vector<double> onCurve;
    for (const double t : times)
        onCurve.push_back(9 * std::exp(-0.012 * t));
    // The flags follow from what each figure needs. With N = p there are no degrees of freedom
    // left for s, yet AIC needs just wrss. R² is unweighted, so it outlives weights of 0 or below,
    // but equal concentrations make its divisor 0. An amplitude of 1e306 gives residuals whose
    // squares exceed double's range.
    const Case cases[] = {
        // α = β makes the A column zero: A cannot be told apart.
        {"singular", ModelKind::OneCompartmentAbsorption, PointsAt(times, concs, ones), {9, 0.012, 0, 0.012, 0},
         true, false, true, true, "singular"},
        // A = 0 makes the α column zero.
        {"no amplitude", ModelKind::OneCompartment, PointsAt(times, concs, ones), {0, 0.012, 0, 0, 0}, true,
         false, true, true, "singular"},
        {"N = p", ModelKind::TwoCompartmentAbsorption, PointsAt(times, concs, ones), {2, 0.03, 3.5, 0.005, 0.06},
         false, false, true, true, "N = 5, p = 5"},
        // five points, but only four of them take part
        {"N = p, n > p", ModelKind::TwoCompartment, PointsAt(times, concs, {1, 1, 0, 1, 1}),
         {7, 0.06, 3.2, 0.0045, 0}, false, false, true, true, "N = 4, p = 4"},
        {"every weight 0", ModelKind::OneCompartment, PointsAt(times, concs, {0, 0, 0, 0, 0}),
         {9, 0.012, 0, 0, 0}, false, false, false, true, "weight above 0"},
        {"a perfect fit", ModelKind::OneCompartment, PointsAt(times, onCurve, ones), {9, 0.012, 0, 0, 0}, true,
         true, false, true, "unbounded"},
        {"equal concentrations", ModelKind::OneCompartment, PointsAt(times, {3, 3, 3, 3, 3}, ones),
         {9, 0.012, 0, 0, 0}, true, true, true, false, "R²"},
        {"a negative weight", ModelKind::OneCompartment, PointsAt(times, concs, {1, -1, 1, 1, 1}),
         {9, 0.012, 0, 0, 0}, false, false, false, true, "below 0"},
        {"a curve that overflows", ModelKind::OneCompartment, PointsAt(times, concs, ones),
         {9, -30, 0, 0, 0}, false, false, false, false, "Floating point overflow"},
        {"residuals too large", ModelKind::OneCompartment, PointsAt(times, concs, ones), {1e306, 0, 0, 0, 0},
         false, false, false, false, "too large"},
        // On the curve, but its slope in α, -A t, is beyond double's range at 240 minutes.
        {"a Jacobian that overflows", ModelKind::OneCompartment, PointsAt(times, std::vector(5, 1e306), ones),
         {1e306, 0, 0, 0, 0}, true, false, false, false, "overflows"},
        {"no points", ModelKind::TwoCompartment, Experiment{}, {7, 0.06, 3.2, 0.0045, 0}, false, false, false, false,
         "No points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FitStatistics stats = ComputeFitStatistics(c.model, c.points, c.params);
        ExpectAllFinite(stats);
        EXPECT_EQ(stats.residualStandardError.has_value(), c.s);
        EXPECT_EQ(stats.aic.has_value(), c.aic);
        EXPECT_EQ(stats.schwarzCriterion.has_value(), c.aic);
        EXPECT_EQ(stats.rSquared.has_value(), c.rSquared);
        for (const ParameterEstimate& e : stats.estimates)
            EXPECT_EQ(e.standardError.has_value(), c.se) << static_cast<int>(e.parameter);
        EXPECT_THAT(stats.gaps, ::testing::Contains(::testing::HasSubstr(c.gap)));
        // The loop above would pass on an empty list; this makes sure that the estimates are
        // listed even when their errors are missing.
        EXPECT_EQ(stats.estimates.size(), SearchedParameters(c.model).size());
    }
}

// A point where the curve cannot be computed is named, and N still counts every point of weight above 0.
TEST(FitStatisticsTest, AFailingPointLeavesTheCountOfPointsWhole)
{
    const FitStatistics stats = ComputeFitStatistics(
        ModelKind::OneCompartment, PointsAt({10, 30, 60, 120}, {8.1, 6.2, 4.4, 2.1}, {1, 1, 0, 2}), {9, -30, 0, 0, 0});
    // The weights are 1, 1, 0 and 2, so three points count, including those at which the curve
    // overflows.
    EXPECT_EQ(stats.weightedPoints, 3);
    EXPECT_EQ(stats.points, 4);
    // With alpha = -30 the exponent is 300 at 10 minutes, which a double can hold, but 900 at 30
    // minutes, past the limit of about 709. The later points would overflow as well, yet a single
    // line names the first.
    EXPECT_THAT(stats.gaps, ::testing::ElementsAre("The curve cannot be computed at 30 min: Floating point overflow."));
    EXPECT_FALSE(stats.wrss);
}

// Whatever the points, weights and coefficients, every figure is finite or left out, and nothing throws.
TEST(FitStatisticsTest, ExtremeValuesNeverGiveInfinityOrNaN)
{
    // 1e-320 is subnormal, the square of 1e-200 underflows to 0, and the square of 1e200
    // overflows, so sums of squares are pushed off both ends of double's range.
    const double magnitudes[] = {0, 1e-320, 1e-200, 1e-8, 0.5, 3, 1e8, 1e200, 1e308};
    for (int model = 0; model < ModelKindCount; ++model)
        for (const double value : magnitudes)
            for (const double sign : {1.0, -1.0}) {
                // The value serves as a concentration and as a weight at the second point, and the
                // fourth point, which carries the sign, has weight 0.
                Experiment points = PointsAt({0, 10, 30, 60, 120, 240}, {9, value, 4, sign * value, 1, 0.5},
                                                   {1, value, 2, 0, 1, 3});
                // A negative sign makes A the opposite of B and turns beta negative, so that its
                // exponential grows with time instead of falling.
                const ParameterSet params{sign * value, value, value, sign * value * 1e-3, value * 1e-2};
                SCOPED_TRACE(::testing::Message() << model << " " << value << " " << sign);
                // Declared outside the macro so that the result is still in scope for the
                // finiteness check.
                FitStatistics stats;
                ASSERT_NO_THROW(stats = ComputeFitStatistics(static_cast<ModelKind>(model), points, params));
                ExpectAllFinite(stats);
            }
}

TEST(FitStatisticsTest, WithoutAFittedModelThereAreNoFigures)
{
    const WorkedCase& c = WorkedCases()[0];
    // The value 9 lies outside the range 0 to ModelKindCount - 1, standing for a state in which no
    // curve has been chosen; it must give a gap line rather than a fault.
    const FitStatistics stats =
        ComputeFitStatistics(static_cast<ModelKind>(9), PointsAt(c.times, c.concs, c.weights), c.params);
    EXPECT_TRUE(stats.estimates.empty());
    EXPECT_TRUE(stats.residuals.empty());
    EXPECT_FALSE(stats.wrss);
    EXPECT_THAT(stats.gaps, ::testing::ElementsAre("No model curve has been fitted."));
}

TEST(FitStatisticsTest, AZeroEstimateHasAStandardErrorButNoCv)
{
    // α = 0: a flat curve, whose slope in α is still -A t, so JᵀWJ is regular.
    const FitStatistics stats = ComputeFitStatistics(
        ModelKind::OneCompartment, PointsAt({10, 30, 60, 120, 240}, {8.1, 6.2, 4.4, 2.1, 0.52}, {1, 1, 1, 1, 1}),
        {5, 0, 0, 0, 0});
    // Guards the indexing below: entry 0 is A and entry 1 is alpha.
    ASSERT_EQ(stats.estimates.size(), 2u);
    EXPECT_TRUE(stats.estimates[1].standardError);
    // The CV divides by the estimate, here 0, so it is left out although the standard error
    // exists. A is 5 and keeps its CV.
    EXPECT_FALSE(stats.estimates[1].cvPercent);
    EXPECT_TRUE(stats.estimates[0].cvPercent);
    EXPECT_THAT(stats.gaps, ::testing::Contains(::testing::HasSubstr("CV%")));
}

TEST(ReadPointWeightsTest, AnEmptyWeightCountsAsOneAndABadOneFails)
{
    PointTableText table = test::SampleTable();
    table[1].weight = "";
    table[2].weight = "3";
    // The points are already in place, and the call fills in their weights, table row i going to
    // PointWeight[i].
    Experiment e = test::SamplePoints();
    ReadPointWeights(table, '.', e);
    EXPECT_EQ(e.PointWeight[0], 1);
    EXPECT_EQ(e.PointWeight[1], 1);
    EXPECT_EQ(e.PointWeight[2], 3);

    // With '.' as the separator a comma makes the text no number, and the fault quotes it as
    // typed. An empty cell has a default; an unreadable one does not.
    table[4].weight = "2,5";
    EXPECT_TRUE(FaultsWith([&] { ReadPointWeights(table, '.', e); }, FaultKind::NotAFloat, "2,5"));
}

}  // namespace
}  // namespace kinora
