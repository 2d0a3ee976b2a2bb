// The main panel: its start-up state, the enabling of its controls event by event, the input filters
// and the exit confirmation.
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <functional>

#include "core/point_table.h"
#include "tests/panel/panel_fixture.h"
#include "windows/graph_window.h"
#include "windows/instructions_window.h"

namespace kinora::test {
namespace {

// Drives a real panel with synthetic clicks and key presses sent through the fixture's helpers,
// then reads the widgets back to compare text, geometry, visibility and enabled state. The
// enabling test packs the controls' states into one comparable value and walks a single panel
// through a list of events, so each step builds on the one before it. The key filter test instead
// brings a fresh panel to the same starting point for each case. The exit test stands apart from
// the fixture: it makes its own scripted dialogs and panel, because it has to answer the
// confirmation and watch the panel close.
TEST_F(PanelTest, StartsWithTheSampleTableAndTheDesignedLayout)
{
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Kinora - главная панель"));
    EXPECT_EQ(panel.size(), QSize(366, 453));
    EXPECT_FALSE(panel.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(program.Graph().isVisible());

    const PointTableText sample = SampleTable();
    for (int row = 1; row <= 10; ++row) {
        // Panel rows count from 1 and the sample array from 0, hence the shift; the row is
        // streamed so that a failure names it.
        const PointRowText& typed = sample[row - 1];
        EXPECT_EQ(TimeField(row)->text(), QString::fromStdString(typed.time)) << row;
        EXPECT_EQ(ConcField(row)->text(), QString::fromStdString(typed.conc)) << row;
        EXPECT_EQ(WeightField(row)->text(), QString::fromStdString(typed.weight)) << row;
        // Rows are 24 pixels apart and 21 high: row 1 stands at y = 64 and row 10 at 64 + 24 * 9 =
        // 280.
        EXPECT_EQ(TimeField(row)->geometry(), QRect(192, 64 + 24 * (row - 1), 57, 21)) << row;
    }
    EXPECT_EQ(panel.DoseField()->text(), QStringLiteral("100000"));
    EXPECT_EQ(panel.MrtStartField()->text(), QStringLiteral("480"));
    EXPECT_EQ(ErrorText(), QStringLiteral("0"));
    EXPECT_TRUE(panel.ErrorField()->isReadOnly());
    EXPECT_EQ(panel.MrtStartField()->toolTip(), QStringLiteral("Пока что лишь для 2-хчастевой со всасыванием модели"));
    EXPECT_EQ(panel.CoefficientLabel(Parameter::Alpha)->text(), QStringLiteral("α * 1.000.000"));
    EXPECT_EQ(panel.CoefficientLabel(Parameter::Beta)->text(), QStringLiteral("β * 1.000.000"));
    EXPECT_EQ(panel.CoefficientLabel(Parameter::K)->text(), QStringLiteral("κ * 1.000.000"));
    // The same kind of grid with a pitch of 28: n = 0 gives y = 140, n = 2 gives y = 196.
    for (int n = 0; n < ParameterCount; ++n)
        EXPECT_EQ(panel.CoefficientEditor(AllParameters[n])->geometry(), QRect(5, 140 + 28 * n, 80, 22)) << n;

    // -1 means that no model is chosen yet. The first model's formula is expected on show all the
    // same, which the checks below pin down.
    EXPECT_EQ(panel.ModelChoice()->ItemIndex(), -1);
    EXPECT_EQ(panel.ManualStepChoice()->ItemIndex(), 3);
    EXPECT_EQ(panel.CriterionChoice()->ItemIndex(), 0);
    EXPECT_TRUE(panel.FormulaImage(ModelKind::OneCompartment)->isVisible());
    // Starts at 1 because image 0 is the one that must be visible.
    for (int m = 1; m < ModelKindCount; ++m)
        EXPECT_FALSE(panel.FormulaImage(static_cast<ModelKind>(m))->isVisible());

    // The defaults are not shown in the editors, which start at 0.
    EXPECT_EQ(Params(), (ParameterSet{10, 0.01, 10, 0.01, 0.005}));
    EXPECT_EQ(SpinValues(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(panel.State().experiment.MaxTime, 240);
    EXPECT_EQ(panel.State().experiment.MaxConc, 10);
}

// The enabled states the enabling rules are about, in one comparable value.
struct Enabled {
    // The expected values further down are positional braced lists, so this order must match
    // theirs: seven flags, then the array. Swapping two flags would still compile and silently
    // change what is expected.
    bool firstApproximation, secondApproximation, report, manual, steps, criterion, error;
    // Indexed by the numeric value of the Parameter.
    std::array<bool, 5> spins;
    // The defaulted comparison takes in each member, including one added later; the printing below
    // has to be extended by hand.
    friend bool operator==(const Enabled&, const Enabled&) = default;
    // GoogleTest finds this operator by argument lookup and uses it to print both sides of a
    // failed comparison, the flags as 0 or 1.
    friend std::ostream& operator<<(std::ostream& out, const Enabled& e)
    {
        out << "first " << e.firstApproximation << " second " << e.secondApproximation << " report " << e.report
            << " manual " << e.manual
            << " steps " << e.steps << " criterion " << e.criterion << " error " << e.error << " spins";
        for (bool s : e.spins)
            out << ' ' << s;
        return out;
    }
};

// Expected while no model is chosen: no coefficient can be edited.
constexpr std::array<bool, 5> None = {false, false, false, false, false};
constexpr std::array<bool, 5> Model0 = {true, true, false, false, false};
// Not a plain prefix of the parameters: entry 3 is on while entry 2 stays off, so a rule such as
// "the first n editors" would fail here.
constexpr std::array<bool, 5> Model1 = {true, true, false, true, false};
constexpr std::array<bool, 5> Model2 = {true, true, true, true, false};
constexpr std::array<bool, 5> Model3 = {true, true, true, true, true};

TEST_F(PanelTest, EnablesTheControlsEventByEvent)
{
    const auto state = [this] {
        // The trailing {} starts the spin flags at false; the loop below fills them in.
        Enabled e{IsEnabled(Command::FirstApproximation),    IsEnabled(Command::SecondApproximation),
                  IsEnabled(Command::Report),                panel.ManualModeBox()->isEnabled(),
                  panel.ManualStepChoice()->isEnabled(),     panel.CriterionChoice()->isEnabled(),
                  panel.ErrorField()->isEnabled(),           {}};
        for (Parameter p : AllParameters) {
            const auto n = static_cast<std::size_t>(p);
            e.spins[n] = panel.CoefficientEditor(p)->isEnabled();
            // A label must follow its editor. Checking it here covers each step without a further
            // member in Enabled.
            EXPECT_EQ(panel.CoefficientLabel(p)->isEnabled(), e.spins[n]) << "label " << n;
        }
        return e;
    };
    struct Step {
        const char* event;
        // std::function gives lambdas with different captures one type, so that they fit in one
        // vector.
        std::function<void()> act;
        Enabled expected;
    };
    // The steps share one panel, so moving or inserting one changes what the later ones start
    // from. For example, the first approximation turns on the second one, the report and the
    // criterion; a digit in a time field turns off the first two of these but leaves the
    // criterion, while a digit in a weight field changes nothing. In manual mode the report comes
    // back only after a manual step. Clicking the selected model again must not count as a new
    // choice, so the second approximation stays enabled there.
    const std::vector<Step> steps = {
        {"start-up", [] {}, {false, false, false, false, false, false, false, None}},
        {"model 1 chosen", [&] { ChooseModel(1); }, {true, false, false, true, false, false, true, Model1}},
        {"first approximation", [&] { Press(Command::FirstApproximation); },
         {true, true, true, true, false, true, true, Model1}},
        {"a digit in a time field", [&] { QTest::keyClick(TimeField(2), Qt::Key_5); },
         {true, false, false, true, false, true, true, Model1}},
        {"first approximation again", [&] { Press(Command::FirstApproximation); },
         {true, true, true, true, false, true, true, Model1}},
        {"a digit in a weight field", [&] { QTest::keyClick(WeightField(2), Qt::Key_5); },
         {true, true, true, true, false, true, true, Model1}},
        {"a digit in the MRT field", [&] { QTest::keyClick(panel.MrtStartField(), Qt::Key_5); },
         {true, false, false, true, false, true, true, Model1}},
        {"manual mode on", [&] { ToggleManualMode(); }, {false, false, false, true, true, true, true, Model1}},
        {"a manual step", [&] { StepUp(Parameter::A); }, {false, false, true, true, true, true, true, Model1}},
        {"manual mode off", [&] { ToggleManualMode(); }, {true, true, true, true, false, true, true, Model1}},
        {"model 2 chosen", [&] { ChooseModel(2); }, {true, false, false, true, false, false, true, Model2}},
        {"model 0 chosen", [&] { ChooseModel(0); }, {true, false, false, true, false, false, true, Model0}},
        {"manual mode on", [&] { ToggleManualMode(); }, {false, false, false, true, true, false, true, Model0}},
        {"model 3 chosen in manual mode", [&] { ChooseModel(3); },
         {false, false, false, true, true, false, true, Model3}},
        {"manual mode off", [&] { ToggleManualMode(); }, {true, true, false, true, false, false, true, Model3}},
        {"the selected model clicked again", [&] { ChooseModel(3); },
         {true, true, false, true, false, false, true, Model3}},
        {"first approximation of model 3", [&] { Press(Command::FirstApproximation); },
         {true, true, true, true, false, true, true, Model3}},
        {"row 3 emptied, first approximation", [&] { ConcField(3)->clear(); Press(Command::FirstApproximation); },
         {true, false, false, true, false, true, true, Model3}},
    };
    for (const Step& step : steps) {
        // The event runs before the state is read. A mismatch does not stop the loop, so one wrong
        // step may be followed by failures in later ones.
        step.act();
        EXPECT_EQ(state(), step.expected) << "after " << step.event;
    }
    // Belongs to the last step: with row 3 emptied the first four rows are no longer complete, so
    // the approximation is refused with this message.
    EXPECT_TRUE(IsInformation(dialogs.messages.back(), QStringLiteral("Первые 4 ряда должны быть заполнены")));
}

TEST_F(PanelTest, ModelChoiceShowsItsFormulaAlone)
{
    // Starts away from model 0, whose image is already visible, so the first choice has to hide
    // one image as well as show another.
    for (int model : {2, 0, 3, 1}) {
        ChooseModel(model);
        for (int m = 0; m < ModelKindCount; ++m)
            EXPECT_EQ(panel.FormulaImage(static_cast<ModelKind>(m))->isVisible(), m == model)
                << "model " << model << " image " << m;
    }
}

// What one key press in a field does: the text it leaves, whether it beeped, and whether
// "2-е приближение" and "Отчет..." were disabled by it.
// A field of the panel: a column of the point table with its row, the dose or the MRT start.
enum class Field { Time, Conc, Weight, Dose, MrtStart };

// The row counts from 1 and matters only for the three table columns; the dose and the MRT start
// ignore it, and their cases pass 0.
QLineEdit* FieldOf(const MainPanel& panel, Field field, int row)
{
    switch (field) {
    case Field::Time: return panel.PointField(row, Column::Time);
    case Field::Conc: return panel.PointField(row, Column::Conc);
    case Field::Weight: return panel.PointField(row, Column::Weight);
    case Field::Dose: return panel.DoseField();
    case Field::MrtStart: return panel.MrtStartField();
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return nullptr;
}

struct KeyCase {
    // Also the last part of the generated test's name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    Field field;
    int row;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;  // after the key, from "12" with the cursor at the end
    bool beeps;
    // Independent of the text: a minus in a time field is refused with a beep and still disables
    // both commands.
    bool disables;
};

// Found by GoogleTest through argument lookup, so that a failing case is printed by name rather
// than as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyFilterTest : public PanelTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyFilterTest, FiltersTheKey)
{
    const KeyCase& c = GetParam();
    ChooseModel(1);
    Press(Command::FirstApproximation);
    // Without this the cases that expect the commands disabled would pass even if the key did
    // nothing.
    ASSERT_TRUE(IsEnabled(Command::SecondApproximation));
    QLineEdit* field = FieldOf(panel, c.field, c.row);
    // Setting the text from code must not disable the commands itself; the Delete case relies on
    // that, expecting both still enabled at the end.
    field->setText(QStringLiteral("12"));
    field->setFocus();
    // Puts the cursor after "12" with nothing selected, so a digit is appended, Backspace leaves
    // "1" and Delete finds nothing to remove.
    field->end(false);
    QTest::keyClick(field, c.key, c.modifiers);
    EXPECT_EQ(field->text(), c.text);
    // Counts from the start of the test, so the preparation above has to be silent too.
    EXPECT_EQ(dialogs.beeps, c.beeps ? 1 : 0);
    EXPECT_EQ(IsEnabled(Command::SecondApproximation), !c.disables);
    EXPECT_EQ(IsEnabled(Command::Report), !c.disables);
}

// The fields differ in what they take: a comma passes in a concentration but beeps in the MRT
// field, a point beeps in a weight, and the dose accepts even a letter. Edits to weights and the
// dose leave both commands enabled. The closing lambda turns each case's name into the test's
// suffix.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFilterTest,
    ::testing::Values(KeyCase{"TimeDigit", Field::Time, 1, Qt::Key_7, {}, "127", false, true},
                      KeyCase{"ConcPoint", Field::Conc, 1, Qt::Key_Period, {}, "12.", false, true},
                      KeyCase{"ConcComma", Field::Conc, 2, Qt::Key_Comma, {}, "12,", false, true},
                      KeyCase{"TimeMinus", Field::Time, 2, Qt::Key_Minus, {}, "12", true, true},
                      KeyCase{"TimeLetter", Field::Time, 10, Qt::Key_A, {}, "12", true, true},
                      KeyCase{"TimeBlank", Field::Time, 3, Qt::Key_Space, {}, "12", true, true},
                      KeyCase{"TimeBackspace", Field::Time, 1, Qt::Key_Backspace, {}, "1", false, true},
                      KeyCase{"TimeDelete", Field::Time, 1, Qt::Key_Delete, {}, "12", false, false},
                      KeyCase{"TimeLeftArrow", Field::Time, 1, Qt::Key_Left, {}, "12", false, false},
                      KeyCase{"TimeControlV", Field::Time, 1, Qt::Key_V, Qt::ControlModifier, "12", true, true},
                      KeyCase{"WeightDigit", Field::Weight, 1, Qt::Key_3, {}, "123", false, false},
                      KeyCase{"WeightPoint", Field::Weight, 2, Qt::Key_Period, {}, "12", true, false},
                      KeyCase{"WeightBackspace", Field::Weight, 10, Qt::Key_Backspace, {}, "1", false, false},
                      KeyCase{"MrtDigit", Field::MrtStart, 0, Qt::Key_0, {}, "120", false, true},
                      KeyCase{"MrtComma", Field::MrtStart, 0, Qt::Key_Comma, {}, "12", true, true},
                      KeyCase{"DoseLetter", Field::Dose, 0, Qt::Key_X, {}, "12x", false, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(PanelExitTest, AsksBeforeEveryCloseAndEndsOnlyOnYes)
{
    ScriptedDialogs dialogs;
    MainPanel panel(dialogs);
    // Must be attached before the first close, since a spy records only what is emitted after it
    // is made.
    QSignalSpy exits(&panel, &MainPanel::ExitConfirmed);
    panel.show();

    // Answers are indices into the question's button list, which is checked below: 0 is "&Yes" and
    // 1 is "&No".
    dialogs.messageAnswers = {1};  // "&No"
    QTest::mouseClick(panel.CommandButton(Command::Exit), Qt::LeftButton);
    // Fatal on failure, because the next line reads the first element.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const RecordedMessage& question = dialogs.messages[0];
    EXPECT_EQ(question.icon, MessageIcon::Question);
    EXPECT_EQ(question.caption, QStringLiteral("Confirm"));
    EXPECT_EQ(question.text, QStringLiteral("Вы убеждены?"));
    EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(exits.count(), 0);

    dialogs.messageAnswers = {0};  // the frame's close button, answered "&Yes"
    panel.close();
    // One more than before: closing the window directly asks the same way as the button.
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(exits.count(), 1);
}

// Tab from the first control visits every control once, in the designed order, and comes back to the
// first. All controls are enabled for the walk, since Tab passes over disabled ones.
TEST_F(PanelTest, TabVisitsTheControlsInTheDesignedOrder)
{
    QStringList designed = {QStringLiteral("modelChoice")};
    for (const char* parameter : {"A", "Alpha", "B", "Beta", "K"})
        designed << QStringLiteral("editor") + QLatin1String(parameter);
    designed << QStringLiteral("manualStepChoice");
    // Times and concentrations alternate row by row, while the weights form a block of their own
    // after the error field.
    for (int row = 1; row <= 10; ++row)
        designed << QStringLiteral("time%1").arg(row) << QStringLiteral("conc%1").arg(row);
    designed << QStringLiteral("doseField") << QStringLiteral("firstApproximationButton")
             << QStringLiteral("secondApproximationButton") << QStringLiteral("reportButton")
             << QStringLiteral("exitButton") << QStringLiteral("stayOnTopBox") << QStringLiteral("manualModeBox")
             << QStringLiteral("errorField");
    for (int row = 1; row <= 10; ++row)
        designed << QStringLiteral("weight%1").arg(row);
    // The first control is named again at the end, which makes the list 52 entries long and proves
    // that the walk wraps around.
    designed << QStringLiteral("insertRowButton") << QStringLiteral("deleteRowButton")
             << QStringLiteral("criterionChoice") << QStringLiteral("mrtStartField") << QStringLiteral("aboutButton")
             << QStringLiteral("instructionsButton") << QStringLiteral("modelChoice");

    for (QWidget* widget : panel.findChildren<QWidget*>())
        widget->setEnabled(true);
    panel.activateWindow();
    // Keyboard focus needs an active window; without one there might be no focus widget to send
    // Tab to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.FocusFirstControl();
    // The control a focused widget belongs to: the panel's child it lies in.
    const auto focusedControl = [&] {
        QWidget* widget = QApplication::focusWidget();
        // Climbs until the parent is the panel, so a radio button inside a group resolves to the
        // group. Running out of parents leaves null, reported as "(none)".
        while (widget && widget->parentWidget() != &panel)
            widget = widget->parentWidget();
        return widget ? widget->objectName() : QStringLiteral("(none)");
    };
    QStringList visited = {focusedControl()};
    // Ends once as many controls are collected as are designed; the limit of 200 presses stops a
    // walk whose focus is stuck.
    for (int presses = 0; presses < 200 && visited.size() < designed.size(); ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (focusedControl() != visited.back())  // the items of a radio group count as their group
            visited << focusedControl();
    }
    // Joined into one string, so that a failure shows both orders in full.
    EXPECT_EQ(visited.join(QLatin1Char(' ')).toStdString(), designed.join(QLatin1Char(' ')).toStdString());
}

TEST_F(PanelTest, TopSwitchKeepsThePanelAboveTheOtherWindows)
{
    Click(panel.StayOnTopBox());
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a widget when setWindowFlags changes its flags, so the panel has to be shown again
    // after each switch.
    EXPECT_TRUE(panel.isVisible());
    Click(panel.StayOnTopBox());
    EXPECT_FALSE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(PanelTest, InstructionsButtonShowsTheirWindow)
{
    Press(Command::Instructions);
    EXPECT_TRUE(program.Instructions().isVisible());
    // The window opens without a message box along the way.
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace kinora::test
