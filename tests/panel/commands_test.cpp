// The panel's commands: both approximations with their messages, manual mode with the live error,
// the spin editors' stepping, and the failures that stop a command part way.
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>

#include "report/report.h"
#include "report/report_window.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/paint_counter.h"
#include "windows/graph_window.h"
#include "windows/progress_window.h"

namespace kinora::test {
namespace {

const QString RowsMessage = QStringLiteral("Первые 4 ряда должны быть заполнены");

TEST_F(PanelTest, FirstApproximationPublishesTheEstimatesOfModelsWithAbsorption)
{
    ChooseModel(1);
    Press(Command::FirstApproximation);
    EXPECT_EQ(SpinValues(), (std::vector<int>{10800, 11552, 0, 34657, 0}));
    EXPECT_EQ(panel.State().CurveModel, ModelKind::OneCompartmentAbsorption);
    // Each changed editor took its parameter back at its own resolution.
    EXPECT_DOUBLE_EQ(Params().ParamA, 10.8);
    EXPECT_DOUBLE_EQ(Params().ParamBeta, 0.034657);
    EXPECT_EQ(panel.State().experiment.PointCount, 7);

    ChooseModel(3);
    Press(Command::FirstApproximation);
    EXPECT_EQ(SpinValues(), (std::vector<int>{12000, 13516, 16000, 11552, 20794}));
    EXPECT_EQ(panel.State().CurveModel, ModelKind::TwoCompartmentAbsorption);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_NE(ErrorText(), QStringLiteral("0"));
}

// Publishing five coefficients runs five change handlers, each asking for a redraw; the graph is
// painted once, when the command is done.
TEST_F(PanelTest, ACommandPaintsTheGraphOnce)
{
    QCoreApplication::processEvents();
    PaintCounter counter(program.Graph().Surface());
    ChooseModel(3);
    Press(Command::FirstApproximation);
    EXPECT_EQ(counter.paints, 0) << "nothing is painted while the command runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
}

TEST_F(PanelTest, FirstApproximationAdvisesAbsorptionForTheRisingSample)
{
    for (int model : {0, 2}) {
        dialogs.Reset();
        ChooseModel(model);
        Press(Command::FirstApproximation);
        ASSERT_EQ(dialogs.messages.size(), 1u) << model;
        EXPECT_TRUE(IsInformation(dialogs.messages[0], QStringLiteral("Лучше воспользоваться моделью СО ВСАСЫВАНИЕМ")));
        EXPECT_EQ(SpinValues(), (std::vector<int>{0, 0, 0, 0, 0}));
        EXPECT_FALSE(IsEnabled(Command::SecondApproximation));
        EXPECT_FALSE(panel.CriterionChoice()->isEnabled());
        EXPECT_TRUE(panel.ManualModeBox()->isEnabled());
    }
    // The points were read all the same.
    EXPECT_EQ(panel.State().experiment.PointCount, 7);
    EXPECT_EQ(panel.State().experiment.MaxConc, 6);
    EXPECT_EQ(panel.State().CurveModel, ModelKind::OneCompartment);
}

TEST_F(PanelTest, FirstApproximationOfModel2OnFallingPoints)
{
    TypeFallingConcs();
    ChooseModel(2);
    Press(Command::FirstApproximation);
    EXPECT_EQ(SpinValues(), (std::vector<int>{16554, 67202, 6554, 7833, 0}));
}

TEST_F(PanelTest, FirstApproximationNeedsTheFirstFourRows)
{
    ChooseModel(1);
    Press(Command::FirstApproximation);
    ConcField(3)->clear();
    SetRow(8, "300", "0.5");
    Press(Command::FirstApproximation);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(IsInformation(dialogs.messages[0], RowsMessage));
    EXPECT_FALSE(IsEnabled(Command::SecondApproximation));
    EXPECT_FALSE(IsEnabled(Command::Report));
    // The rows were counted again; nothing else was read.
    EXPECT_EQ(panel.State().experiment.PointCount, 8);
    EXPECT_EQ(panel.State().experiment.MaxConc, 6);
    EXPECT_EQ(SpinValues(), (std::vector<int>{10800, 11552, 0, 34657, 0}));
}

TEST_F(PanelTest, UnreadableTimeStopsTheReadingWhereItFailed)
{
    ChooseModel(1);
    TimeField(3)->setText("6,0");
    Press(Command::FirstApproximation);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(IsErrorBox(dialogs.messages[0], QStringLiteral("'6,0' is not a valid floating point value.")));
    const Experiment& e = panel.State().experiment;
    EXPECT_EQ(e.PointConc[2], 6);  // the concentration of the failing row was read before its time
    EXPECT_EQ(e.MaxTime, 30);
    EXPECT_EQ(SpinValues(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(IsEnabled(Command::SecondApproximation));
}

// Publishing a scaled value beyond 32 bits stops the command at that editor.
TEST_F(PanelTest, RangeCheckWhilePublishingKeepsTheEditorsPublishedBefore)
{
    TimeField(1)->setText("0.000001");  // k = ln 2 * 1.8 / t(1) / 4 is far beyond the editor's reach
    ChooseModel(3);
    Press(Command::FirstApproximation);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(IsErrorBox(dialogs.messages[0], QStringLiteral("Range check error.")));
    const std::vector<int> shown = SpinValues();
    for (int n = 1; n <= 4; ++n)
        EXPECT_NE(shown[n - 1], 0) << n;
    EXPECT_EQ(shown[4], 0);
    EXPECT_GT(Params().ParamK, 1000);  // written, never published
    EXPECT_EQ(panel.State().CurveModel, ModelKind::OneCompartment);
    EXPECT_FALSE(IsEnabled(Command::SecondApproximation));
    EXPECT_FALSE(panel.CriterionChoice()->isEnabled());
}

// The change handler that publishing runs can fail too, and then the command ends with it.
TEST_F(PanelTest, FailingScoreInsidePublishingStopsTheFirstApproximation)
{
    ConcField(3)->setText("0");
    ChooseModel(1);
    Press(Command::FirstApproximation);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(IsErrorBox(dialogs.messages[0], QStringLiteral("Floating point division by zero.")));
    EXPECT_EQ(SpinValues(), (std::vector<int>{5400, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(Params().ParamA, 5.4);
    EXPECT_FALSE(IsEnabled(Command::SecondApproximation));
    EXPECT_TRUE(IsEnabled(Command::Report));  // enabled by the change handler before its score failed
    // The running error of the two points before the zero stays shown.
    EXPECT_NE(ErrorText(), QStringLiteral("0"));
}

// ---- Manual mode ----------------------------------------------------------------------------------

// Model 1 with A = 10, alpha = 0.01, beta = 0.03 on the sample, set by manual steps.
class ManualModeTest : public PanelTest {
protected:
    void SetUp() override
    {
        ChooseModel(1);
        Press(Command::FirstApproximation);
        ToggleManualMode();
        ChooseStep(0);
        for (auto [editor, value] :
             {std::pair{Parameter::A, 10000}, {Parameter::Alpha, 10000}, {Parameter::Beta, 30000}}) {
            panel.CoefficientEditor(editor)->SetValueQuietly(value - 1);
            StepUp(editor);
        }
        ASSERT_TRUE(dialogs.messages.empty());
    }
};

TEST_F(ManualModeTest, EveryStepRescoresTheFit)
{
    EXPECT_EQ(Params(), (ParameterSet{10, 0.01, 0, 0.03, 0}));
    EXPECT_EQ(ErrorText(), QStringLiteral("118"));

    ChooseStep(3);
    StepUp(Parameter::A);
    EXPECT_DOUBLE_EQ(Params().ParamA, 11);
    StepDown(Parameter::A);
    EXPECT_DOUBLE_EQ(Params().ParamA, 10);
    EXPECT_EQ(ErrorText(), QStringLiteral("118"));
}

TEST_F(ManualModeTest, CriterionChangeRescoresWithoutStepping)
{
    ChooseCriterion(1);
    EXPECT_EQ(ErrorText(), QStringLiteral("577"));
    ChooseCriterion(2);
    EXPECT_EQ(ErrorText(), QStringLiteral("216"));
    ChooseCriterion(0);
    EXPECT_EQ(ErrorText(), QStringLiteral("118"));
}

TEST_F(PanelTest, CriterionChangeTakesAllFiveEditors)
{
    ChooseModel(1);
    Press(Command::FirstApproximation);
    // The same whole numbers again: no editor changes, the estimates stay unrounded.
    Press(Command::FirstApproximation);
    EXPECT_NE(Params().ParamAlpha, 0.011552);
    ChooseCriterion(1);
    EXPECT_EQ(Params(), (ParameterSet{10.8, 0.011552, 0, 0.034657, 0}));
}

TEST_F(PanelTest, ManualStepBeforeAnyReadingLeavesTheErrorAlone)
{
    ChooseModel(0);
    ToggleManualMode();
    StepUp(Parameter::A);
    EXPECT_EQ(SpinValue(Parameter::A), 1000);
    EXPECT_DOUBLE_EQ(Params().ParamA, 1);
    EXPECT_EQ(ErrorText(), QStringLiteral("0"));
}

TEST_F(PanelTest, CoefficientEditorsStepWithinTheirLimits)
{
    ChooseModel(3);
    // Before manual mode was ever on the increment is 0: nothing changes, and nothing sounds.
    StepUp(Parameter::A);
    EXPECT_EQ(SpinValue(Parameter::A), 0);
    EXPECT_EQ(dialogs.beeps, 0);

    ToggleManualMode();
    StepDown(Parameter::Alpha);
    EXPECT_EQ(SpinValue(Parameter::Alpha), 0);
    EXPECT_FALSE(IsEnabled(Command::Report));  // no change, no handler

    panel.CoefficientEditor(Parameter::A)->SetValueQuietly(99999500);
    StepUp(Parameter::A);
    EXPECT_EQ(SpinValue(Parameter::A), 100000000);
    EXPECT_DOUBLE_EQ(Params().ParamA, 100000);
    StepUp(Parameter::A);
    EXPECT_EQ(SpinValue(Parameter::A), 100000000);

    // Typing and pasting are refused.
    QTest::keyClicks(panel.CoefficientEditor(Parameter::B), "42");
    EXPECT_EQ(panel.CoefficientEditor(Parameter::B)->ShownText(), QStringLiteral("0"));

    // Out of manual mode the editors are read-only: the arrows beep.
    ToggleManualMode();
    StepDown(Parameter::A);
    EXPECT_EQ(SpinValue(Parameter::A), 100000000);
    EXPECT_EQ(dialogs.beeps, 1);
}

QPoint UpArrow(const SpinEdit* spin) { return QPoint(spin->width() - 6, 5); }

// A held arrow repeats only while its editor keeps the focus, so the panel must be the active window.
void Activate(QWidget& window)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The repetition runs at a tenth of the designed delays, which the editors' style reports.
constexpr SpinEdit::RepeatDelays FastRepeat{40, 10};

TEST_F(PanelTest, HeldArrowRepeatsAfterAPause)
{
    for (Parameter p : AllParameters) {
        const SpinEdit* editor = panel.CoefficientEditor(p);
        EXPECT_EQ(editor->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, editor), 400);
        EXPECT_EQ(editor->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, editor), 100);
    }
    ChooseModel(0);
    ToggleManualMode();
    Activate(panel);
    SpinEdit* spin = panel.CoefficientEditor(Parameter::A);
    spin->SetRepeatDelays(FastRepeat);
    QTest::mousePress(spin, Qt::LeftButton, {}, UpArrow(spin));
    EXPECT_EQ(SpinValue(Parameter::A), 1000);
    QTest::qWait(FastRepeat.pause / 2);
    EXPECT_EQ(SpinValue(Parameter::A), 1000);  // the first repetition comes after the pause
    QTest::qWait(FastRepeat.pause * 5);
    QTest::mouseRelease(spin, Qt::LeftButton, {}, UpArrow(spin));
    EXPECT_GE(SpinValue(Parameter::A), 3000);
    const int released = SpinValue(Parameter::A);
    QTest::qWait(FastRepeat.pause);
    EXPECT_EQ(SpinValue(Parameter::A), released);
}

TEST_F(PanelTest, FailingStepStopsTheRepetition)
{
    ChooseModel(1);
    Press(Command::FirstApproximation);
    ConcField(3)->setText("0");
    Press(Command::FirstApproximation);  // estimates again: the change handlers' scores fail on the zero
    dialogs.Reset();
    ToggleManualMode();
    Activate(panel);
    SpinEdit* spin = panel.CoefficientEditor(Parameter::A);
    spin->SetRepeatDelays(FastRepeat);
    const int before = SpinValue(Parameter::A);
    QTest::mousePress(spin, Qt::LeftButton, {}, UpArrow(spin));
    QTest::qWait(FastRepeat.pause * 5);
    QTest::mouseRelease(spin, Qt::LeftButton, {}, UpArrow(spin));
    EXPECT_EQ(SpinValue(Parameter::A), before + 1000);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(IsErrorBox(dialogs.messages[0], QStringLiteral("Floating point division by zero.")));
}

// ---- The second approximation ---------------------------------------------------------------------

TEST_F(PanelTest, SecondApproximationRefinesTheFirst)
{
    ChooseModel(1);
    Press(Command::FirstApproximation);
    const int firstError = ErrorText().toInt();
    WeightField(2)->clear();
    WeightField(9)->clear();

    bool progressShown = false;
    bool panelDisabled = false;
    panel.SetSearchEventInterval(std::chrono::nanoseconds(0));
    QTimer::singleShot(0, &panel, [&] {
        progressShown = program.Progress().isVisible();
        panelDisabled = !panel.isEnabled();
    });
    Press(Command::SecondApproximation);

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(panelDisabled);
    EXPECT_FALSE(program.Progress().isVisible());
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_EQ(panel.PointField(2, Column::Weight)->text(), QStringLiteral("1"));
    EXPECT_EQ(panel.PointField(9, Column::Weight)->text(), QStringLiteral("1"));  // beyond the rows in use as well
    EXPECT_LT(ErrorText().toInt(), firstError);
    EXPECT_NE(SpinValues(), (std::vector<int>{10800, 11552, 0, 34657, 0}));
    EXPECT_EQ(SpinValue(Parameter::B), 0);
    EXPECT_EQ(Params().ParamB, 0);
    EXPECT_EQ(Params().ParamK, 0);
}

// Falling points on which the two-volume search ends with the slow phase first: the panel shows the
// faster phase as alpha, with its own amplitude as A, and the same error.
TEST_F(PanelTest, SecondApproximationShowsTheFasterPhaseAsAlpha)
{
    const QStringList times = {"14", "22", "35", "56", "90", "144", "230", "368", "589", "942"};
    const QStringList concs = {"6.53", "5.61", "3.61", "3.32", "1.93", "1.33", "0.56", "0.16", "0.02", "0.01"};
    for (int row = 1; row <= 10; ++row)
        SetRow(row, times[row - 1], concs[row - 1]);
    ChooseModel(2);
    Press(Command::FirstApproximation);
    ChooseCriterion(1);
    Press(Command::SecondApproximation);

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(SpinValues(), (std::vector<int>{6300, 67362, 4738, 9146, 0}));  // the search ended at (4738, 9146, 6300, 67362)
    EXPECT_GT(Params().ParamAlpha, Params().ParamBeta);
    EXPECT_EQ(ErrorText(), QStringLiteral("43"));
}

// The search starts from the weighted error of the values shown, whatever the error field shows:
// weights above 1 and errors that show as 0 leave it free to improve on the first approximation.
TEST_F(PanelTest, SecondApproximationStartsFromTheWeightedErrorOfTheShownValues)
{
    const QStringList concs = {"10", "7", "4.5", "3.2", "2.5", "1.6", "1.0"};
    struct Case {
        const char* name;
        double scale;
        QStringList weights;
        std::vector<int> first, second;
    };
    const Case cases[] = {
        // weighted least squares on the falling points moves on from the first approximation
        {"weights 3, 1, 1, 1, 1, 2, 5", 1, {"3", "1", "1", "1", "1", "2", "5"}, {16554, 67202, 6554, 7833, 0},
         {9431, 51308, 6315, 7685, 0}},
        // concentrations a hundredth as large: the error field shows 0 before the search
        {"an error shown as 0", 0.01, {"1", "1", "1", "1", "1", "1", "1"}, {166, 67202, 66, 7833, 0},
         {94, 51507, 64, 7750, 0}},
    };
    for (const Case& c : cases) {
        for (int row = 1; row <= 7; ++row)
            SetRow(row, TimeField(row)->text(), QString::number(concs[row - 1].toDouble() * c.scale), c.weights[row - 1]);
        ChooseModel(0);
        ChooseModel(2);
        Press(Command::FirstApproximation);
        ChooseCriterion(1);
        EXPECT_EQ(SpinValues(), c.first) << c.name;
        if (c.scale < 1) {
            EXPECT_EQ(ErrorText(), QStringLiteral("0")) << c.name;
        }
        Press(Command::SecondApproximation);
        EXPECT_TRUE(dialogs.messages.empty()) << c.name;
        EXPECT_EQ(SpinValues(), c.second) << c.name;
    }
}

TEST_F(PanelTest, SecondApproximationNeedsTheFirstFourRows)
{
    ChooseModel(1);
    Press(Command::FirstApproximation);
    TimeField(2)->clear();
    Press(Command::SecondApproximation);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(IsInformation(dialogs.messages[0], RowsMessage));
    EXPECT_FALSE(IsEnabled(Command::SecondApproximation));
    EXPECT_FALSE(IsEnabled(Command::Report));
    EXPECT_EQ(panel.PointField(10, Column::Weight)->text(), QStringLiteral("1"));
    EXPECT_EQ(SpinValues(), (std::vector<int>{10800, 11552, 0, 34657, 0}));
}

TEST_F(PanelTest, FailedSearchRestoresThePanel)
{
    ChooseModel(1);
    Press(Command::FirstApproximation);
    SetRow(8, "300", "0.5");  // never read: its stored time and concentration are 0, and so is C(0)
    Press(Command::SecondApproximation);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(IsErrorBox(dialogs.messages[0], QStringLiteral("Invalid floating point operation.")));
    EXPECT_FALSE(program.Progress().isVisible());
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_FALSE(panel.SearchRunning());
    EXPECT_EQ(SpinValues(), (std::vector<int>{10800, 11552, 0, 34657, 0}));
}

// Model 0 on falling points: its search leaves the panel enabled.
class ModelZeroSearchTest : public PanelTest {
protected:
    void SetUp() override
    {
        TypeFallingConcs();
        ChooseModel(0);
        Press(Command::FirstApproximation);
        ASSERT_TRUE(IsEnabled(Command::SecondApproximation));
        panel.SetSearchEventInterval(std::chrono::nanoseconds(0));
    }
};

TEST_F(ModelZeroSearchTest, RefusesWhatWouldChangeTheRunningSearch)
{
    std::vector<int> during;
    bool ran = false;
    QTimer::singleShot(0, &panel, [&] {
        ran = panel.SearchRunning();
        EXPECT_TRUE(panel.isEnabled());
        EXPECT_FALSE(program.Progress().isVisible());
        during = SpinValues();
        Press(Command::SecondApproximation);
        Press(Command::FirstApproximation);
        ChooseModel(2);
        ChooseCriterion(1);
        QTest::keyClick(TimeField(2), Qt::Key_5);
        Press(Command::InsertRow);
        QTest::mouseDClick(TimeField(1), Qt::LeftButton);
    });
    const std::vector<int> before = SpinValues();
    Press(Command::SecondApproximation);

    ASSERT_TRUE(ran);
    EXPECT_EQ(during, before);  // a second search would have published
    EXPECT_EQ(dialogs.beeps, 6);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(panel.ModelChoice()->ItemIndex(), 0);
    EXPECT_EQ(panel.CriterionChoice()->ItemIndex(), 0);
    EXPECT_EQ(panel.PointField(2, Column::Time)->text(), QStringLiteral("30"));
    EXPECT_EQ(panel.PointField(1, Column::Time)->text(), QStringLiteral("15"));
    EXPECT_EQ(panel.InsertTag(), 1);  // still armed
    EXPECT_FALSE(TimeField(2)->isReadOnly());
    EXPECT_NE(SpinValues(), before);
}

TEST_F(ModelZeroSearchTest, ConfirmedExitAbandonsTheSearch)
{
    QSignalSpy exits(&panel, &MainPanel::ExitConfirmed);
    QTimer::singleShot(0, &panel, [&] { panel.close(); });
    const std::vector<int> before = SpinValues();
    const QString error = ErrorText();
    Press(Command::SecondApproximation);
    EXPECT_EQ(exits.count(), 1);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(SpinValues(), before);
    EXPECT_EQ(ErrorText(), error);
}

}  // namespace
}  // namespace kinora::test

namespace kinora::test {
namespace {

// The lines of a report, as composed.
struct CollectedLines final : ReportLineSink {
    void AppendLine(std::string_view line) override { lines << QString::fromUtf8(line.data(), line.size()); }
    QStringList lines;
};

// "Отчет..." writes the report of the selected model over the panel's state, with the dose and MRT
// start as typed, under the date line of the moment.
TEST_F(PanelTest, ReportButtonWritesAndShowsTheReport)
{
    ChooseModel(1);
    Press(Command::FirstApproximation);
    panel.DoseField()->setText(QStringLiteral("2500"));
    panel.MrtStartField()->setText(QStringLiteral("120"));
    Press(Command::Report);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(program.Report().isVisible());

    CollectedLines expected;
    ComposeReport({ModelKind::OneCompartmentAbsorption, "date", "2500", "120"}, panel.State(), expected);
    // Every line ends with a line break; the first is the date line.
    QStringList shown = program.Report().TextView()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.takeLast(), QString());
    EXPECT_FALSE(shown.takeFirst().isEmpty());
    expected.lines.removeFirst();
    EXPECT_EQ(shown.join(QLatin1Char('\n')).toStdString(), expected.lines.join(QLatin1Char('\n')).toStdString());
}

}  // namespace
}  // namespace kinora::test
