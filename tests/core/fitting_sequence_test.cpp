// The fitting sequence on a panel without windows: where a fresh panel's fit ends, and the parameter
// chain that publishing runs.
#include <gtest/gtest.h>

#include "core/fitting_sequence.h"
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

}  // namespace
}  // namespace kinora::test
