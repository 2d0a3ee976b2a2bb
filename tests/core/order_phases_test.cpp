// The two-volume phases in pharmacological order after the search: alpha is the faster one.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "core/first_approximation.h"
#include "core/fitting_sequence.h"
#include "core/model.h"
#include "core/parameter_display.h"
#include "core/second_approximation.h"
#include "tests/core/core_test_support.h"

namespace kinora {
namespace {

using test::Points;

// OrderPhases is checked in three ways: against fixed before and after sets, on random sets whose
// curve and errors must survive the exchange, and on the result of a real search that ends in the
// wrong order. The first shows when the pairs move, the second that moving them costs nothing, and
// the third that the need arises in practice. Each test keeps the set from before the call,
// because OrderPhases changes its argument in place.
struct PhaseCase {
    const char* name;
    ModelKind model;
    ParameterSet before;
    ParameterSet after;
};

class OrderPhasesTest : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(OrderPhasesTest, ExchangesThePairsOnlyForTwoVolumesWithAlphaBelowBeta)
{
    // GetParam returns a const reference, so the set is copied before it is changed.
    ParameterSet values = GetParam().before;
    OrderPhases(GetParam().model, values);
    EXPECT_EQ(values, GetParam().after);
}

// A rate moves together with its amplitude: {1, 0.01, 2, 0.1, 3} becomes {2, 0.1, 1, 0.01, 3}, and
// the fifth value stays. Equal rates leave the set alone even though the amplitudes 1 and 2
// differ.
INSTANTIATE_TEST_SUITE_P(
    Models, OrderPhasesTest,
    ::testing::Values(
        PhaseCase{"TwoCompartmentSlowPhaseFirst", ModelKind::TwoCompartment, {1, 0.01, 2, 0.1, 0}, {2, 0.1, 1, 0.01, 0}},
        PhaseCase{"TwoCompartmentAbsorptionSlowPhaseFirst", ModelKind::TwoCompartmentAbsorption, {1, 0.01, 2, 0.1, 3}, {2, 0.1, 1, 0.01, 3}},
        PhaseCase{"TwoCompartmentInOrder", ModelKind::TwoCompartment, {2, 0.1, 1, 0.01, 0}, {2, 0.1, 1, 0.01, 0}},
        PhaseCase{"TwoCompartmentAbsorptionEqualRates", ModelKind::TwoCompartmentAbsorption, {1, 0.05, 2, 0.05, 3}, {1, 0.05, 2, 0.05, 3}},
        // Without a second volume beta is the absorption rate, not a phase.
        PhaseCase{"OneCompartmentAbsorptionUntouched", ModelKind::OneCompartmentAbsorption, {1, 0.01, 0, 0.1, 0}, {1, 0.01, 0, 0.1, 0}},
        PhaseCase{"OneCompartmentUntouched", ModelKind::OneCompartment, {1, 0.01, 2, 0.1, 0}, {1, 0.01, 2, 0.1, 0}}),
    [](const ::testing::TestParamInfo<PhaseCase>& info) { return std::string(info.param.name); });

// Comparing the bit patterns is stricter than ==, which would let 0.0 pass for -0.0.
std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// The error of the exchanged pairs is the error before, to the last bit, under every criterion.
TEST(OrderPhasesTest, LeavesTheCurveAndEveryErrorBitForBit)
{
    const Experiment points = Points({{5, 9.1}, {10, 7.3}, {20, 5.2}, {40, 3.9}, {80, 2.4}, {160, 1.1}, {320, 0.3}});
    // The fixed seed repeats the same draws on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> amplitude(0.01, 50), rate(1e-4, 0.5);
    for (int i = 0; i < 200; ++i) {
        // Braces evaluate their initializers from left to right, which fixes which draw goes to
        // which field.
        ParameterSet before{amplitude(rng), rate(rng), amplitude(rng), rate(rng), rate(rng)};
        // Only the rates are swapped. The amplitudes are independent draws, so any pairing will
        // do, and alpha now starts below beta.
        if (before.ParamAlpha > before.ParamBeta)
            std::swap(before.ParamAlpha, before.ParamBeta);
        for (ModelKind model : {ModelKind::TwoCompartment, ModelKind::TwoCompartmentAbsorption}) {
            ParameterSet after = before;
            OrderPhases(model, after);
            // Proves that the exchange took place. Without it, an OrderPhases that did nothing
            // would pass all the comparisons below.
            ASSERT_GT(after.ParamAlpha, after.ParamBeta);
            // Floating-point addition commutes but is not associative. A formula that put a third
            // term between the two phase terms could round differently after the exchange and fail
            // here.
            for (int p = 0; p < points.PointCount; ++p)
                ASSERT_EQ(Bits(ModelValue(model, points.PointTime[p], after)),
                          Bits(ModelValue(model, points.PointTime[p], before)));
            for (FitCriterion criterion :
                 {FitCriterion::RelativeError, FitCriterion::LeastSquares, FitCriterion::Chebyshev}) {
                ASSERT_EQ(Bits(WeightedError(model, criterion, points, after)),
                          Bits(WeightedError(model, criterion, points, before)));
                // ComputeError takes a callback with a 64-bit count, and nothing needs to be done
                // with it here.
                const auto none = [](std::int64_t) {};
                ASSERT_EQ(Bits(ComputeError(model, criterion, points, after, none)),
                          Bits(ComputeError(model, criterion, points, before, none)));
            }
        }
    }
}

// Falling points on which the least-squares search, started as the panel starts it, ends with the
// slow phase in (A, alpha).
TEST(OrderPhasesTest, MendsASearchThatEndsWithThePhasesSwapped)
{
    const ModelKind model = ModelKind::TwoCompartment;
    const SearchInput in = SearchAsThePanelStarts(
        model, FitCriterion::LeastSquares,
        Points({{14, 6.53}, {22, 5.61}, {35, 3.61}, {56, 3.32}, {90, 1.93}, {144, 1.33}, {230, 0.56}, {368, 0.16},
                {589, 0.02}, {942, 0.01}}));
    const SearchResult result = RunSearch(in, nullptr);
    // This is the precondition of the test. If a change to the search makes it end in order, the
    // test stops here and needs other points, since OrderPhases would have nothing to exchange.
    ASSERT_LT(result.values.ParamAlpha, result.values.ParamBeta) << "the case no longer shows the fault";

    ParameterSet ordered = result.values;
    OrderPhases(model, ordered);
    // The values are compared crosswise with the untouched search result, so each one must arrive
    // in the other pair exactly as it was.
    EXPECT_EQ(ordered.ParamA, result.values.ParamB);
    EXPECT_EQ(ordered.ParamAlpha, result.values.ParamBeta);
    EXPECT_EQ(ordered.ParamB, result.values.ParamA);
    EXPECT_EQ(ordered.ParamBeta, result.values.ParamAlpha);
    // The error is taken with the criterion and points the search itself used, so the ordered set
    // fits exactly as well as the one found.
    EXPECT_EQ(Bits(WeightedError(model, in.criterion, in.points, ordered)),
              Bits(WeightedError(model, in.criterion, in.points, result.values)));
}

}  // namespace
}  // namespace kinora
