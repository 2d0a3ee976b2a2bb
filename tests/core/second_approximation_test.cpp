// The coordinate search of the second approximation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/first_approximation.h"
#include "core/fitting_sequence.h"
#include "core/model.h"
#include "core/parameter_display.h"
#include "core/second_approximation.h"
#include "tests/core/core_test_support.h"

namespace kinora {
namespace {

using test::FaultsWith;
using test::Points;
using test::SamplePoints;
using ::testing::ElementsAre;

// Counts the event callbacks; optionally abandons at the given call.
struct Events {
    int calls = 0;
    int abandonAt = 0;
    std::function<SearchControl()> callback()
    {
        return [this] { return ++calls == abandonAt ? SearchControl::Abandon : SearchControl::Continue; };
    }
};

// Points at t = 0, where every model-0 curve is A whatever alpha is: only A can improve the score.
SearchInput FlatTarget(double conc, double startA, double startError)
{
    SearchInput in;
    in.model = ModelKind::OneCompartment;
    in.criterion = FitCriterion::Chebyshev;
    in.points = Points({{0, conc}, {0, conc}, {0, conc}, {0, conc}});
    in.start = ParameterSet{startA, 0.01, 0, 0, 0};
    in.startError = startError;
    return in;
}

// Which coefficients each model searches is checked beside those its first approximation estimates.
TEST(SearchTest, StepsByTheSchedule)
{
    EXPECT_THAT(SearchStepFactors, ElementsAre(1.1, 1.01, 1.001, 1.00001));
}

// Traced by hand: sweep 1 at 1.1 takes A to 1.1 and 1.21, fails at 1.331, reverses, fails at 1.1
// (4 trials) while alpha, which cannot matter at t = 0, fails both ways (2). The sweep improved, so
// 1.1 runs again; then 1.01, 1.001 and 1.00001 each sweep once without improvement: 4 sweeps of 2 + 2.
TEST(SearchTest, FollowsTheStepScheduleTrialByTrial)
{
    Events events;
    const SearchResult r = RunSearch(FlatTarget(1.21, 1, 1), events.callback());
    EXPECT_EQ(r.trials, 22u);
    EXPECT_EQ(events.calls, 12) << "once before every trial of A";
    EXPECT_FALSE(r.abandoned);
    EXPECT_DOUBLE_EQ(r.values.ParamA, 1.21);
    EXPECT_DOUBLE_EQ(r.values.ParamAlpha, 0.01);
}

TEST(SearchTest, EndsWithinTheLastStepFactor)
{
    const SearchResult r = RunSearch(FlatTarget(1.5, 1, 1), nullptr);
    // Neither A x 1.00001 nor A / 1.00001 is closer to 1.5, so A lies within half a last step of it.
    EXPECT_NEAR(r.values.ParamA, 1.5, 1.5 * 0.000006);
}

TEST(SearchTest, AShownErrorOfZeroAcceptsNothing)
{
    for (int m = 0; m < ModelKindCount; ++m) {
        const auto model = static_cast<ModelKind>(m);
        SCOPED_TRACE(m);
        SearchInput in;
        in.model = model;
        in.criterion = FitCriterion::LeastSquares;
        in.points = SamplePoints();
        in.start = ParameterSet{10.8, 0.011552, 16, 0.034657, 0.020794};
        in.startError = 0;
        Events events;
        const SearchResult r = RunSearch(in, events.callback());
        const auto searched = SearchedParameters(model);
        // four factors, each one sweep in which every parameter fails both ways
        EXPECT_EQ(r.trials, 4u * 2 * searched.size());
        EXPECT_EQ(events.calls, 8);
        for (Parameter p : AllParameters) {
            if (std::find(searched.begin(), searched.end(), p) != searched.end()) {
                EXPECT_DOUBLE_EQ(r.values[p], in.start[p]) << "undone trials only round";
            } else {
                EXPECT_EQ(r.values[p], 0) << "a parameter the model does not step is 0";
            }
        }
    }
}

TEST(SearchTest, HeavyWeightsAgainstAnUnweightedStartErrorAcceptNothing)
{
    SearchInput in =
        SearchAsThePanelStarts(ModelKind::OneCompartmentAbsorption, FitCriterion::RelativeError, SamplePoints());
    in.points.PointWeight.fill(10);
    const SearchResult r = RunSearch(in, nullptr);
    EXPECT_EQ(r.trials, 4u * 2 * 3);
    EXPECT_DOUBLE_EQ(r.values.ParamA, in.start.ParamA);
}

TEST(SearchTest, AZeroStartValueNeverMoves)
{
    SearchInput in = SearchAsThePanelStarts(ModelKind::TwoCompartmentAbsorption, FitCriterion::LeastSquares,
                                            Points({{10, 0.5}, {20, 1}, {30, 2}, {40, 1.5}, {60, 0.5}}));
    ASSERT_EQ(in.start.ParamK, 0) << "c(1) below 1 gives a negative k, shown as 0";
    const SearchResult r = RunSearch(in, nullptr);
    EXPECT_EQ(r.values.ParamK, 0);
    EXPECT_NE(r.values.ParamA, in.start.ParamA);
}

// Every model and criterion on the sample ends where no step of the last factor on any one parameter
// lowers the weighted error, and never above the error it started from. E0 is the exact weighted
// error of the start here, so that the weights cannot keep every trial from being accepted.
class SearchOnSampleTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(SearchOnSampleTest, EndsAtACoordinateMinimumOfTheLastFactor)
{
    const auto model = static_cast<ModelKind>(std::get<0>(GetParam()));
    const auto criterion = static_cast<FitCriterion>(std::get<1>(GetParam()));
    // The sample rises, so the models without absorption start from the start-up values.
    SearchInput in = SearchAsThePanelStarts(model, criterion, SamplePoints());
    in.points.PointWeight = {1, 2, 1, 3, 1, 1, 2};
    in.startError = WeightedError(model, criterion, in.points, in.start);
    const SearchResult once = RunSearch(in, nullptr);

    const double final = WeightedError(model, criterion, in.points, once.values);
    EXPECT_LE(final, WeightedError(model, criterion, in.points, in.start) * (1 + 1e-12));
    for (Parameter p : SearchedParameters(model)) {
        for (double factor : {1.00001, 1 / 1.00001}) {
            ParameterSet step = once.values;
            step[p] *= factor;
            EXPECT_GE(WeightedError(model, criterion, in.points, step), final * (1 - 1e-12))
                << "parameter " << static_cast<int>(p) << " factor " << factor;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ModelsAndCriteria, SearchOnSampleTest,
    ::testing::Combine(::testing::Range(0, ModelKindCount), ::testing::Range(0, FitCriterionCount)),
    [](const auto& info) { return test::ModelAndCriterion(std::get<0>(info.param), std::get<1>(info.param)); });

TEST(SearchTest, IsDeterministic)
{
    const SearchInput in =
        SearchAsThePanelStarts(ModelKind::TwoCompartmentAbsorption, FitCriterion::RelativeError, SamplePoints());
    const SearchResult once = RunSearch(in, nullptr);
    const SearchResult again = RunSearch(in, nullptr);
    EXPECT_EQ(once.values, again.values);
    EXPECT_EQ(once.trials, again.trials);
    EXPECT_GT(once.trials, 8u * 5) << "some trial was accepted";
}

TEST(SearchTest, TheCallbackMayAbandon)
{
    Events events{.calls = 0, .abandonAt = 3};
    const SearchResult r = RunSearch(FlatTarget(1.21, 1, 1), events.callback());
    EXPECT_TRUE(r.abandoned);
    EXPECT_EQ(events.calls, 3);
    EXPECT_EQ(r.trials, 2u) << "the third trial of A is never made";
}

TEST(SearchTest, AZeroConcentrationStopsTheRelativeCriterion)
{
    // A row counted after the first approximation: its point was never read and is 0 at t = 0.
    Experiment points = SamplePoints();
    points.PointCount = 8;
    points.PointWeight[7] = 1;
    SearchInput in;
    in.model = ModelKind::TwoCompartment;
    in.criterion = FitCriterion::RelativeError;
    in.points = points;
    in.start = DefaultState().params;
    in.startError = 1;
    EXPECT_TRUE(FaultsWith([&] { RunSearch(in, nullptr); }, FaultKind::DivisionByZero));
    // a curve that is 0 at t = 0 meets 0 / 0 there
    in.model = ModelKind::OneCompartmentAbsorption;
    EXPECT_TRUE(FaultsWith([&] { RunSearch(in, nullptr); }, FaultKind::InvalidOperation));
    in.criterion = FitCriterion::LeastSquares;
    EXPECT_FALSE(test::FaultOf([&] { RunSearch(in, nullptr); }));
}

TEST(SearchTest, AnOverflowingTrialFails)
{
    SearchInput in = FlatTarget(1, 1e306, 1e300);
    in.criterion = FitCriterion::LeastSquares;
    EXPECT_TRUE(FaultsWith([&] { RunSearch(in, nullptr); }, FaultKind::Overflow));
}

}  // namespace
}  // namespace kinora
