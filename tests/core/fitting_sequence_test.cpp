// The fitting sequence on a panel without windows: where a fresh panel's fit ends, and the parameter
// chain that publishing runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/fitting_sequence.h"
#include "core/model.h"
#include "tests/core/core_test_support.h"

namespace kinora::test {
namespace {

TEST(FittingStepsTest, FirstApproximationPublishesAndRescoresThroughTheChain)
{
    KinoraState state = DefaultState();
    FreshPanel panel(SampleTable());
    const auto first = FittingSteps(panel, state, ModelKind::OneCompartmentAbsorption, FitCriterion::RelativeError, '.')
                           .FirstApproximation();
    EXPECT_EQ(first.outcome, FirstApproximationOutcome::Estimated);
    EXPECT_EQ(panel.SpinText(Parameter::A), "10800");
    EXPECT_EQ(panel.SpinText(Parameter::Alpha), "11552");
    EXPECT_EQ(panel.SpinText(Parameter::Beta), "34657");
    EXPECT_EQ(panel.SpinText(Parameter::B), "0");
    // Each changed editor took its parameter back at its resolution and rescored the error field.
    EXPECT_DOUBLE_EQ(state.params.ParamA, 10.8);
    EXPECT_NE(panel.ErrorText(), "0");
    EXPECT_EQ(state.CurveModel, ModelKind::OneCompartmentAbsorption);
}

TEST(FittingStepsTest, AKnownSearchIsTakenOnlyForExactlyItsInput)
{
    const ExperimentFit fit =
        FitOnFreshPanel(SampleTable(), '.', ModelKind::OneCompartmentAbsorption, FitCriterion::LeastSquares);
    ASSERT_TRUE(fit.search.has_value());
    EXPECT_EQ(fit.search->input, SearchAsThePanelStarts(ModelKind::OneCompartmentAbsorption,
                                                        FitCriterion::LeastSquares, fit.state.experiment));
    // A result no search would give shows whether the steps took it or searched.
    KnownSearch marked = *fit.search;
    marked.result.values = {1, 0.01, 0, 0.1, 0};
    const auto secondAfterFirst = [&](const KnownSearch& known, FitCriterion criterion) {
        KinoraState state = DefaultState();
        FreshPanel panel(SampleTable());
        FittingSteps(panel, state, ModelKind::OneCompartmentAbsorption, FitCriterion::RelativeError, '.')
            .FirstApproximation();
        FittingSteps steps(panel, state, ModelKind::OneCompartmentAbsorption, criterion, '.');
        steps.CriterionChosen();
        steps.UseKnownSearch(&known);
        const SecondApproximationResult second = steps.SecondApproximation();
        EXPECT_EQ(second.search->input.criterion, criterion);
        return state.params;
    };
    EXPECT_EQ(secondAfterFirst(marked, FitCriterion::LeastSquares), marked.result.values);
    EXPECT_EQ(secondAfterFirst(marked, FitCriterion::Chebyshev),
              FitOnFreshPanel(SampleTable(), '.', ModelKind::OneCompartmentAbsorption, FitCriterion::Chebyshev).state.params);
}

TEST(FitOnFreshPanelTest, ASearchToldToStopEndsTheFitAsAbandoned)
{
    int calls = 0;
    const ExperimentFit fit = FitOnFreshPanel(SampleTable(), '.', ModelKind::TwoCompartmentAbsorption,
                                              FitCriterion::RelativeError, [&calls] {
                                                  return ++calls < 3 ? SearchControl::Continue : SearchControl::Abandon;
                                              });
    EXPECT_EQ(fit.status, FitStatus::Abandoned);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(fit.search.has_value());
}

struct FreshFitCase {
    const char* name;
    PointTableText table;
    ModelKind model;
    FitCriterion criterion;
    FitStatus status;
    std::string message;
};

PointTableText WithRow(PointTableText table, int row, PointRowText text)
{
    table[static_cast<std::size_t>(row - 1)] = std::move(text);
    return table;
}

TEST(FitOnFreshPanelTest, EndsWhereTheFreshPanelEnds)
{
    const PointTableText sample = SampleTable();
    const PointTableText zeroLast = WithRow(sample, 7, {"240", "0", "1"});
    const PointTableText threeRows = WithRow(sample, 4, {"", "", ""});
    const FreshFitCase cases[] = {
        {"fitted", sample, ModelKind::TwoCompartmentAbsorption, FitCriterion::LeastSquares, FitStatus::Fitted, ""},
        {"advice", sample, ModelKind::OneCompartment, FitCriterion::RelativeError, FitStatus::Advice,
         "Лучше воспользоваться моделью СО ВСАСЫВАНИЕМ"},
        {"three rows", threeRows, ModelKind::OneCompartmentAbsorption, FitCriterion::RelativeError,
         FitStatus::RowsIncomplete, RowsIncompleteMessage},
        {"a zero concentration under the relative error", WithRow(sample, 3, {"60", "0", "1"}),
         ModelKind::OneCompartmentAbsorption, FitCriterion::RelativeError, FitStatus::Fault,
         "Floating point division by zero"},
        // The first approximation scores under the criterion the panel starts with, whatever is chosen
        // after it: a zero point fails there already.
        {"a zero concentration, least squares chosen", WithRow(sample, 3, {"60", "0", "1"}),
         ModelKind::OneCompartmentAbsorption, FitCriterion::LeastSquares, FitStatus::Fault,
         "Floating point division by zero"},
        {"a zero last point in the terminal slope", zeroLast, ModelKind::OneCompartmentAbsorption,
         FitCriterion::Chebyshev, FitStatus::Fault, "Floating point division by zero"},
        // A pre-dose row at time 0 is no point of the fit: the first estimate takes no logarithm of it.
        {"a pre-dose row", WithRow(WithRow(sample, 8, {"300", "0.5", "1"}), 1, {"0", "0", "1"}),
         ModelKind::OneCompartmentAbsorption, FitCriterion::LeastSquares, FitStatus::Fitted, ""},
        {"too few points after the pre-dose and BLQ rows",
         WithRow(WithRow(WithRow(WithRow(sample, 1, {"0", "0", "1"}), 2, {"30", "BLQ", "1"}), 3, {"60", "<0.1", ""}),
                 4, {"90", "ND", "x"}),
         ModelKind::OneCompartmentAbsorption, FitCriterion::LeastSquares, FitStatus::TooFewPoints,
         TooFewPointsMessage},
    };
    for (const FreshFitCase& c : cases) {
        const ExperimentFit fit = FitOnFreshPanel(c.table, '.', c.model, c.criterion);
        EXPECT_EQ(fit.status, c.status) << c.name;
        EXPECT_EQ(fit.message, c.message) << c.name;
        EXPECT_EQ(fit.trials > 0, c.status == FitStatus::Fitted) << c.name;
    }
}

TEST(FitOnFreshPanelTest, ReadsTheSameNumbersWhateverTheDecimalSeparator)
{
    PointTableText point = SampleTable(), comma = SampleTable();
    point[2].conc = "6.25";
    comma[2].conc = "6,25";
    const ExperimentFit a = FitOnFreshPanel(point, '.', ModelKind::OneCompartmentAbsorption, FitCriterion::Chebyshev);
    const ExperimentFit b = FitOnFreshPanel(comma, ',', ModelKind::OneCompartmentAbsorption, FitCriterion::Chebyshev);
    ASSERT_EQ(a.status, FitStatus::Fitted);
    EXPECT_EQ(a.state.params, b.state.params);
    EXPECT_EQ(a.errorText, b.errorText);
    EXPECT_EQ(a.trials, b.trials);
}

// Falling points on which the least-squares search ends with the slow phase first: the fit hands on
// the fast one as alpha.
TEST(FitOnFreshPanelTest, PutsTheTwoVolumePhasesInTheirOrder)
{
    const char* points[][2] = {{"14", "6.53"},  {"22", "5.61"},  {"35", "3.61"},  {"56", "3.32"},  {"90", "1.93"},
                               {"144", "1.33"}, {"230", "0.56"}, {"368", "0.16"}, {"589", "0.02"}, {"942", "0.01"}};
    PointTableText table{};
    for (std::size_t i = 0; i < std::size(points); ++i)
        table[i] = {points[i][0], points[i][1], ""};
    const ExperimentFit fit = FitOnFreshPanel(table, '.', ModelKind::TwoCompartment, FitCriterion::LeastSquares);
    ASSERT_EQ(fit.status, FitStatus::Fitted);
    EXPECT_GT(fit.state.params.ParamAlpha, fit.state.params.ParamBeta);
}

// The falling points of two volumes, each concentration times `scale`, every weight 1.
PointTableText FallingTable(double scale = 1)
{
    const char* times[] = {"15", "30", "60", "90", "120", "180", "240"};
    const double concs[] = {10, 7, 4.5, 3.2, 2.5, 1.6, 1.0};
    PointTableText table{};
    for (std::size_t i = 0; i < std::size(times); ++i) {
        char conc[32];
        std::snprintf(conc, sizeof conc, "%.6g", concs[i] * scale);
        table[i] = {times[i], conc, "1"};
    }
    return table;
}

PointTableText WithWeights(PointTableText table, const char* weight)
{
    for (PointRowText& row : table)
        if (!row.time.empty())
            row.weight = weight;
    return table;
}

// Every weight 2 doubles every score exactly, so the search takes the same trials as with weights 1.
TEST(FitOnFreshPanelTest, WeightsAllTwoReachTheCoefficientsOfWeightsAllOne)
{
    for (int m = 0; m < ModelKindCount; ++m) {
        for (int k = 0; k < FitCriterionCount; ++k) {
            const auto model = static_cast<ModelKind>(m);
            const auto criterion = static_cast<FitCriterion>(k);
            // the falling points suit the models without absorption, the sample those with it
            const bool absorption = model == ModelKind::OneCompartmentAbsorption || model == ModelKind::TwoCompartmentAbsorption;
            const PointTableText ones = absorption ? SampleTable() : FallingTable();
            const ExperimentFit one = FitOnFreshPanel(ones, '.', model, criterion);
            const ExperimentFit two = FitOnFreshPanel(WithWeights(ones, "2"), '.', model, criterion);
            const std::string name = "model " + std::to_string(m) + ", criterion " + std::to_string(k);
            ASSERT_EQ(one.status, FitStatus::Fitted) << name;
            EXPECT_EQ(two.status, FitStatus::Fitted) << name;
            EXPECT_EQ(two.state.params, one.state.params) << name;
            EXPECT_EQ(two.trials, one.trials) << name;
        }
    }
}

// Concentrations a hundredth of the falling points': the error field shows 0 before the search, which
// still reaches the least-squares optimum. R's sum of squares on the points as they stand is in
// tests/data/r_reference/falling_two_volumes.txt; a hundredth of every concentration makes it 1e-4 as large.
TEST(SearchAsThePanelStartsTest, ASmallErrorTwoVolumeCaseReachesTheOptimum)
{
    constexpr double Optimum = 0.012548057477876051e-4;
    Experiment points;
    for (const PointRowText& row : FallingTable(0.01))
        if (!row.time.empty())
            AddPoint(points, std::stod(row.time), std::stod(row.conc));
    const SearchInput in = SearchAsThePanelStarts(ModelKind::TwoCompartment, FitCriterion::LeastSquares, points);
    EXPECT_EQ(ShownError(in.startError), 0);  // the error field shows 0
    SearchProgress progress;
    RunSearch(in, {}, progress);
    EXPECT_LT(progress.best, Optimum * 1.001);
    EXPECT_GE(progress.best, Optimum * (1 - 1e-9));
}

// The search starts from the weighted error of its starting values, the one it scores its trials by.
TEST(SearchAsThePanelStartsTest, StartsFromTheWeightedErrorOfItsStartingValues)
{
    Experiment points = SamplePoints();
    points.PointWeight = {3, 1, 1, 1, 1, 2, 5};
    for (int k = 0; k < FitCriterionCount; ++k) {
        const auto criterion = static_cast<FitCriterion>(k);
        const SearchInput in = SearchAsThePanelStarts(ModelKind::TwoCompartmentAbsorption, criterion, points);
        EXPECT_EQ(in.startError, WeightedError(in.model, criterion, points, in.start)) << k;
    }
}

}  // namespace
}  // namespace kinora::test
