// The model curves and the fit criteria, shown and weighted.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/model.h"
#include "tests/core/core_test_support.h"

namespace kinora {
namespace {

using test::FaultsWith;
using test::SamplePoints;
using ::testing::ElementsAre;

// The arguments follow the member order of ParameterSet: A, alpha, B, beta, k. The last three
// default to zero, so a case for the plain one-compartment curve names just two numbers. A case
// that needs beta but not B has to spell out the zero between them, as in `Params(10, 0.01, 0,
// 0.03)`.
ParameterSet Params(double a, double alpha, double b = 0, double beta = 0, double k = 0)
{
    return ParameterSet{a, alpha, b, beta, k};
}

// ---- the curves ---------------------------------------------------------------------------------

TEST(ModelValueTest, EvaluatesEachEquation)
{
    // With t = 30 the rates give the round exponents used below: 0.05 * 30 = 1.5, 0.01 * 30 = 0.3
    // and 0.1 * 30 = 3.
    const ParameterSet p = Params(8, 0.05, 2, 0.01, 0.1);
    const double t = 30;
    EXPECT_DOUBLE_EQ(ModelValue(ModelKind::OneCompartment, t, p), 8 * std::exp(-1.5));
    // This model takes beta as its second rate and shares A between both terms; B and k are set
    // here but must not enter. As alpha exceeds beta the expected value is negative, about -4.1,
    // so the curve is not clamped at zero.
    EXPECT_DOUBLE_EQ(ModelValue(ModelKind::OneCompartmentAbsorption, t, p), 8 * (std::exp(-1.5) - std::exp(-0.3)));
    EXPECT_DOUBLE_EQ(ModelValue(ModelKind::TwoCompartment, t, p), 8 * std::exp(-1.5) + 2 * std::exp(-0.3));
    // The absorption term carries A + B, here 8 + 2 = 10, with the rate k. That sum is what brings
    // the curve to zero at t = 0.
    EXPECT_DOUBLE_EQ(ModelValue(ModelKind::TwoCompartmentAbsorption, t, p),
                     8 * std::exp(-1.5) + 2 * std::exp(-0.3) - 10 * std::exp(-3.0));
}

TEST(ModelValueTest, AbsorptionCurvesStartAtZero)
{
    const ParameterSet p = Params(12, 0.013516, 16, 0.011552, 0.020794);
    // At t = 0 each exponential is exactly 1, so the terms cancel as 12 - 12 here and as 12 + 16 -
    // 28 in the next line. The comparison is exact: a form of the equation that leaves a rounding
    // residue would fail.
    EXPECT_EQ(ModelValue(ModelKind::OneCompartmentAbsorption, 0, p), 0);
    EXPECT_EQ(ModelValue(ModelKind::TwoCompartmentAbsorption, 0, p), 0);
    EXPECT_EQ(ModelValue(ModelKind::OneCompartmentAbsorption, 240, Params(10, 0.02, 0, 0.02)), 0)
        << "equal rates cancel";
}

TEST(ModelValueTest, AVanishingExponentialIsZeroAndAGrowingOneOverflows)
{
    // The exponent is -100 * 240 = -24000, far below what a double can hold, and the result has to
    // be a plain zero and not a fault.
    EXPECT_EQ(ModelValue(ModelKind::OneCompartment, 240, Params(100, 100)), 0);
    // The exponent is 3 * 240 = 720, past the limit of about 709.8 where exp leaves the range of a
    // double.
    EXPECT_TRUE(FaultsWith([] { ModelValue(ModelKind::OneCompartment, 240, Params(1, -3)); }, FaultKind::Overflow));
    // Both rates are zero, so each term is a finite 1e308; the sum, 2e308, is what passes the
    // largest double of about 1.8e308. Checking the exponentials alone would miss this case.
    EXPECT_TRUE(FaultsWith([] { ModelValue(ModelKind::TwoCompartment, 1, Params(1e308, 0, 1e308, 0)); },
                           FaultKind::Overflow));
}

// Each model's analytic gradient against central differences of its curve, at coefficients of several
// scales and times from the start to the tail; the coefficients a model does not use have no slope.
TEST(ModelGradientTest, MatchesFiniteDifferencesOfTheCurve)
{
    const ParameterSet sets[] = {Params(8, 0.05, 2, 0.01, 0.1), Params(12, 0.013516, 16, 0.011552, 0.020794),
                                 Params(0.4, 0.9, 250, 0.002, 1.7)};
    // The cast relies on the enumerators of ModelKind running from 0 to ModelKindCount - 1 without
    // gaps.
    for (int m = 0; m < ModelKindCount; ++m) {
        const auto model = static_cast<ModelKind>(m);
        // The gradient's slots follow the order of this list: slot j is the slope in
        // `coefficients[j]`, not in the j-th member of ParameterSet.
        const auto coefficients = ModelParameters(model);
        for (const ParameterSet& p : sets)
            for (const double t : {0.0, 0.5, 10.0, 60.0, 480.0}) {
                SCOPED_TRACE(testing::Message() << Describe(model).name << " at t = " << t << ", A = " << p.ParamA);
                const CurveGradient gradient = ModelGradient(model, t, p);
                for (std::size_t j = 0; j < gradient.size(); ++j) {
                    // The gradient has the same size for the different models, so the slots past
                    // the model's own coefficients must hold exactly zero and not leftovers.
                    if (j >= coefficients.size()) {
                        EXPECT_EQ(gradient[j], 0) << "beyond the model's coefficients";
                        continue;
                    }
                    const Parameter c = coefficients[j];
                    // The step scales with the coefficient, 8e-5 for A = 8. The floor of 1e-3
                    // keeps it at 1e-8 or more, so a coefficient of zero would not lead to a
                    // division by zero.
                    const double h = 1e-5 * std::max(std::fabs(p[c]), 1e-3);
                    ParameterSet up = p, down = p;
                    up[c] += h;
                    down[c] -= h;
                    // The divisor is the distance between the two stored coefficients and not 2 *
                    // h, because adding h to the coefficient rounds and the step really taken
                    // differs slightly.
                    const double difference =
                        (ModelValue(model, t, up) - ModelValue(model, t, down)) / (up[c] - down[c]);
                    // The difference quotient carries the rounding of the curve itself, about ε |C| / h.
                    const double rounding =
                        4 * std::numeric_limits<double>::epsilon() * (std::fabs(ModelValue(model, t, p)) + 1) / h;
                    // The relative part allows for the truncation error of the central difference.
                    // At t = 0 the slopes in the rates are zero, so there the rounding part alone
                    // keeps the tolerance above zero.
                    const double tolerance = 1e-6 * std::max(std::fabs(difference), std::fabs(gradient[j])) + rounding;
                    EXPECT_NEAR(gradient[j], difference, tolerance) << Describe(c).name;
                }
            }
    }
}

// ---- the shown error ------------------------------------------------------------------------------

struct ScoreCase {
    ModelKind model;
    FitCriterion criterion;
    ParameterSet params;
    // The expected content of the field: the error times 100, rounded to a whole number, so 389
    // stands for an error of about 3.89.
    std::int64_t shown;
};

// The instantiated cases run under the prefix `Sample/`, so gtest keeps them apart from the plain
// tests below that use the same suite name.
class ComputeErrorTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ComputeErrorTest, ScoresTheSample)
{
    const ScoreCase& c = GetParam();
    std::vector<std::int64_t> running;
    const double err =
        ComputeError(c.model, c.criterion, SamplePoints(), c.params, [&](std::int64_t v) { running.push_back(v); });
    // This has to be an ASSERT, since `running.back()` in the next line is undefined on an empty
    // vector.
    ASSERT_EQ(running.size(), 7u) << "the field is rewritten after every point";
    EXPECT_EQ(running.back(), c.shown);
    // The returned error goes through ShownError separately, so the last value passed to the
    // callback and the final result cannot drift apart unnoticed.
    EXPECT_EQ(ShownError(err), c.shown);
}

// Two models under three criteria, all on the same sample. gtest requires distinct test names,
// which the pair of model and criterion provides.
INSTANTIATE_TEST_SUITE_P(
    Sample, ComputeErrorTest,
    ::testing::Values(ScoreCase{ModelKind::OneCompartment, FitCriterion::RelativeError, Params(5, 0.01), 389},
                      ScoreCase{ModelKind::OneCompartment, FitCriterion::LeastSquares, Params(5, 0.01), 2377},
                      ScoreCase{ModelKind::OneCompartment, FitCriterion::Chebyshev, Params(5, 0.01), 326},
                      ScoreCase{ModelKind::OneCompartmentAbsorption, FitCriterion::RelativeError,
                                Params(10, 0.01, 0, 0.03), 118},
                      ScoreCase{ModelKind::OneCompartmentAbsorption, FitCriterion::LeastSquares,
                                Params(10, 0.01, 0, 0.03), 577},
                      ScoreCase{ModelKind::OneCompartmentAbsorption, FitCriterion::Chebyshev,
                                Params(10, 0.01, 0, 0.03), 216}),
    [](const auto& info) {
        return test::ModelAndCriterion(static_cast<int>(info.param.model), static_cast<int>(info.param.criterion));
    });

TEST(ComputeErrorTest, ShowsTheRunningValueAfterEveryPoint)
{
    std::vector<std::int64_t> running;
    ComputeError(ModelKind::OneCompartment, FitCriterion::RelativeError, SamplePoints(), Params(5, 0.01),
                 [&](std::int64_t v) { running.push_back(v); });
    // One value per point, in order. The last, 389, is the final score of the same case above, and
    // the second, 123, is the value that ZeroConcentrationTest expects to remain after a fault at
    // point 3.
    EXPECT_THAT(running, ElementsAre(115, 123, 177, 226, 276, 334, 389));
}

TEST(ComputeErrorTest, IgnoresTheWeights)
{
    Experiment weighted = SamplePoints();
    // A weight of 7 on each point would multiply the score if ComputeError read it. The weights
    // belong to WeightedError alone.
    weighted.PointWeight.fill(7);
    const auto none = [](std::int64_t) {};
    for (int c = 0; c < FitCriterionCount; ++c) {
        const auto criterion = static_cast<FitCriterion>(c);
        EXPECT_EQ(ComputeError(ModelKind::OneCompartment, criterion, weighted, Params(5, 0.01), none),
                  ComputeError(ModelKind::OneCompartment, criterion, SamplePoints(), Params(5, 0.01), none));
    }
}

TEST(ComputeErrorTest, NoPointsLeaveTheFieldAlone)
{
    // Without points the score is zero and the callback must not run at all, not even to report
    // that zero.
    int calls = 0;
    EXPECT_EQ(ComputeError(ModelKind::TwoCompartment, FitCriterion::Chebyshev, Experiment{}, Params(5, 0.01),
                           [&](std::int64_t) { ++calls; }),
              0);
    EXPECT_EQ(calls, 0);
}

TEST(ComputeErrorTest, APerfectFitScoresZero)
{
    const ParameterSet p = Params(5, 0.01);
    Experiment e = SamplePoints();
    // The measurements are replaced by the curve's own values. The check below has no tolerance,
    // so the curve inside ComputeError has to agree with ModelValue to the last bit.
    for (int i = 0; i < e.PointCount; ++i)
        e.PointConc[i] = ModelValue(ModelKind::OneCompartment, e.PointTime[i], p);
    for (int c = 0; c < FitCriterionCount; ++c)
        EXPECT_EQ(ComputeError(ModelKind::OneCompartment, static_cast<FitCriterion>(c), e, p, [](std::int64_t) {}), 0);
}

// A zero measured concentration at point 3 stops the relative criterion there; the field keeps the
// value shown after point 2.
struct ZeroConcentrationCase {
    FitCriterion criterion;
    ParameterSet params;
    // Empty when the criterion does not divide by the measured concentration and so has to run
    // through all the points.
    std::optional<FaultKind> fault;
};

class ZeroConcentrationTest : public ::testing::TestWithParam<ZeroConcentrationCase> {};

TEST_P(ZeroConcentrationTest, StopsOnlyTheRelativeCriterion)
{
    const ZeroConcentrationCase& c = GetParam();
    Experiment e = SamplePoints();
    // Index 2 is the third point.
    e.PointConc[2] = 0;
    // Declared outside the lambda, so the values recorded before a fault can still be read after
    // FaultsWith returns.
    std::vector<std::int64_t> running;
    const auto run = [&] {
        ComputeError(ModelKind::OneCompartment, c.criterion, e, c.params, [&](std::int64_t v) { running.push_back(v); });
    };
    if (c.fault) {
        EXPECT_TRUE(FaultsWith(run, *c.fault));
        ASSERT_EQ(running.size(), 2u);
        // The 123 belongs to the curve with A = 5. For A = 0 just the number of calls is checked.
        if (c.params.ParamA == 5) {
            EXPECT_EQ(running.back(), 123);
        }
    } else {
        run();
        EXPECT_EQ(running.size(), 7u);
    }
}

// In the first case a positive curve value is divided by zero, which is a different fault from the
// 0 / 0 of the second. Both use the relative criterion, so the test name adds A to stay unique.
INSTANTIATE_TEST_SUITE_P(Criteria, ZeroConcentrationTest,
                         ::testing::Values(ZeroConcentrationCase{FitCriterion::RelativeError, Params(5, 0.01),
                                                                 FaultKind::DivisionByZero},
                                           // C = 0 at the zero point as well: 0 / 0
                                           ZeroConcentrationCase{FitCriterion::RelativeError, Params(0, 0.01),
                                                                 FaultKind::InvalidOperation},
                                           ZeroConcentrationCase{FitCriterion::LeastSquares, Params(5, 0.01), {}},
                                           ZeroConcentrationCase{FitCriterion::Chebyshev, Params(5, 0.01), {}}),
                         [](const auto& info) {
                             return test::CriterionName(static_cast<int>(info.param.criterion)) + "_A" +
                                    test::SpelledNumber(info.param.params.ParamA);
                         });

TEST(ComputeErrorTest, AScoreBeyondTheShownRangeIsAnInvalidOperation)
{
    Experiment e = SamplePoints();
    // The relative term becomes huge but stays finite: a curve value of 1 over 1e-17 is 1e17, and
    // times 100 that is 1e19, past the 64-bit limit of about 9.22e18.
    e.PointConc[1] = 1e-17;
    std::vector<std::int64_t> running;
    EXPECT_TRUE(FaultsWith(
        [&] {
            ComputeError(ModelKind::OneCompartment, FitCriterion::RelativeError, e, Params(5, 0.01),
                         [&](std::int64_t v) { running.push_back(v); });
        },
        FaultKind::InvalidOperation));
    // The conversion for the field fails before the callback gets a value for point 2, so just the
    // value of point 1 is recorded.
    EXPECT_THAT(running, ElementsAre(115));
}

TEST(ComputeErrorTest, AGrowingCurveOverflowsTheSquare)
{
    // The curve starts at 1e160 and grows. Already 1e160 squared is 1e320, beyond the range of a
    // double, so the fault comes from the square and not from the curve.
    EXPECT_TRUE(FaultsWith(
        [] {
            ComputeError(ModelKind::OneCompartment, FitCriterion::LeastSquares, SamplePoints(), Params(1e160, -0.05),
                         [](std::int64_t) {});
        },
        FaultKind::Overflow));
}

TEST(ShownErrorTest, RoundsTheExactProduct)
{
    // True ties go to the even neighbour: 12.5 gives 12 and 37.5 gives 38.
    EXPECT_EQ(ShownError(0.125), 12);   // 12.5, a true tie
    EXPECT_EQ(ShownError(0.375), 38);   // 37.5
    EXPECT_EQ(ShownError(0.005), 1);    // 0.5000000000000000104: not a tie, though err * 100 in doubles is 0.5
    EXPECT_EQ(ShownError(0.015), 1);    // 1.4999999999999999445, though err * 100 in doubles is 1.5
    EXPECT_EQ(ShownError(0.025), 3);    // 2.5000000000000001388, though err * 100 in doubles is 2.5
    // A tie at 6.5 would go to 6; the 7 shows that the stored double lies slightly above 0.065.
    EXPECT_EQ(ShownError(0.065), 7);
    EXPECT_EQ(ShownError(-0.125), -12);
    // 9.2e18 still fits below the 64-bit limit of about 9.22e18, while 1e17 in the next line gives
    // 1e19 and does not.
    EXPECT_EQ(ShownError(9.2e16), 9200000000000000000);
    EXPECT_TRUE(FaultsWith([] { ShownError(1e17); }, FaultKind::InvalidOperation));
    // Here the product with 100 would leave the range of a double as well, yet the fault has to
    // stay InvalidOperation and not become Overflow.
    EXPECT_TRUE(FaultsWith([] { ShownError(1e307); }, FaultKind::InvalidOperation));
}

// ---- the weighted error --------------------------------------------------------------------------

TEST(WeightedErrorTest, WeightsScaleEachTerm)
{
    const ParameterSet p = Params(5, 0.01);
    const auto none = [](std::int64_t) {};
    for (int c = 0; c < FitCriterionCount; ++c) {
        const auto criterion = static_cast<FitCriterion>(c);
        SCOPED_TRACE(c);
        Experiment e = SamplePoints();
        const double unweighted = ComputeError(ModelKind::OneCompartment, criterion, e, p, none);
        // This equality holds because the sample's weights are 1 until the test changes them.
        EXPECT_EQ(WeightedError(ModelKind::OneCompartment, criterion, e, p), unweighted);
        // Doubling is exact in binary, so the scores can be compared without a tolerance. The
        // factor is 2 for the least squares too: the weight multiplies the squared deviation and
        // is not squared with it.
        e.PointWeight.fill(2);
        EXPECT_EQ(WeightedError(ModelKind::OneCompartment, criterion, e, p), 2 * unweighted);
    }
}

TEST(WeightedErrorTest, AZeroWeightRemovesThePoint)
{
    const ParameterSet p = Params(5, 0.01);
    Experiment e = SamplePoints();
    // The last of the seven points gets weight zero here and is cut off by PointCount below. The
    // two scores must be equal, so the number of points may not enter the score, as it would in a
    // mean.
    e.PointWeight[6] = 0;
    Experiment six = SamplePoints();
    six.PointCount = 6;
    for (int c = 0; c < FitCriterionCount; ++c) {
        const auto criterion = static_cast<FitCriterion>(c);
        EXPECT_EQ(WeightedError(ModelKind::OneCompartment, criterion, e, p),
                  WeightedError(ModelKind::OneCompartment, criterion, six, p));
    }
}

TEST(WeightedErrorTest, ChebyshevTakesTheLargestWeightedDeviation)
{
    Experiment e = test::Points({{0, 1}, {0, 2}, {0, 4}});  // C = A at t = 0
    e.PointWeight = {10, 1, 1};
    // deviations 2, 1, 1 against A = 3; weighted 20, 1, 1
    EXPECT_EQ(WeightedError(ModelKind::OneCompartment, FitCriterion::Chebyshev, e, Params(3, 0)), 20);
    // The point with the largest deviation, 2, now has weight zero, so the weighted deviations are
    // 0, 0 and 1. Weighting has to come before the maximum is taken.
    e.PointWeight = {0, 0, 1};
    EXPECT_EQ(WeightedError(ModelKind::OneCompartment, FitCriterion::Chebyshev, e, Params(3, 0)), 1);
}

}  // namespace
}  // namespace kinora
