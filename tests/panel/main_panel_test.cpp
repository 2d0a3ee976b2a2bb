// The main panel: its start-up state, the enabling of its controls event by event, the input filters
// and the exit confirmation.
#include <QLabel>
#include <QSignalSpy>
#include <functional>

#include "core/point_table.h"
#include "tests/panel/panel_fixture.h"
#include "windows/graph_window.h"
#include "windows/instructions_window.h"

namespace kinora::test {
namespace {

TEST_F(PanelTest, StartsWithTheSampleTableAndTheDesignedLayout)
{
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Kinora - главная панель"));
    EXPECT_EQ(panel.size(), QSize(366, 453));
    EXPECT_FALSE(panel.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(program.Form2().isVisible());

    const PointTableText sample = SampleTable();
    for (int row = 1; row <= 10; ++row) {
        const PointRowText& typed = sample[row - 1];
        EXPECT_EQ(TimeField(row)->text(), QString::fromStdString(typed.time)) << row;
        EXPECT_EQ(ConcField(row)->text(), QString::fromStdString(typed.conc)) << row;
        EXPECT_EQ(WeightField(row)->text(), QString::fromStdString(typed.weight)) << row;
        EXPECT_EQ(TimeField(row)->geometry(), QRect(192, 64 + 24 * (row - 1), 57, 21)) << row;
    }
    EXPECT_EQ(Text(22), QStringLiteral("100000"));
    EXPECT_EQ(Text(33), QStringLiteral("480"));
    EXPECT_EQ(Text(21), QStringLiteral("0"));
    EXPECT_TRUE(panel.Edit(21)->isReadOnly());
    EXPECT_EQ(panel.Edit(33)->toolTip(), QStringLiteral("Пока что лишь для 2-хчастевой со всасыванием модели"));
    EXPECT_EQ(panel.Label(2)->text(), QStringLiteral("α * 1.000.000"));
    EXPECT_EQ(panel.Label(4)->text(), QStringLiteral("β * 1.000.000"));
    EXPECT_EQ(panel.Label(5)->text(), QStringLiteral("κ * 1.000.000"));
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(panel.SpinEditor(n)->geometry(), QRect(5, 140 + 28 * (n - 1), 80, 22)) << n;

    EXPECT_EQ(panel.RadioGroup1()->ItemIndex(), -1);
    EXPECT_EQ(panel.RadioGroup2()->ItemIndex(), 3);
    EXPECT_EQ(panel.RadioGroup3()->ItemIndex(), 0);
    EXPECT_TRUE(panel.Image(1)->isVisible());
    for (int n = 2; n <= 4; ++n)
        EXPECT_FALSE(panel.Image(n)->isVisible());

    // The defaults are not shown in the editors, which start at 0.
    EXPECT_EQ(Params(), (ParameterSet{10, 0.01, 10, 0.01, 0.005}));
    EXPECT_EQ(SpinValues(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(panel.State().experiment.MaxTime, 240);
    EXPECT_EQ(panel.State().experiment.MaxConc, 10);
}

// The enabled states the enabling rules are about, in one comparable value.
struct Enabled {
    bool button1, button2, button4, manual, steps, criterion, error;
    std::array<bool, 5> spins;
    friend bool operator==(const Enabled&, const Enabled&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Enabled& e)
    {
        out << "B1 " << e.button1 << " B2 " << e.button2 << " B4 " << e.button4 << " manual " << e.manual
            << " steps " << e.steps << " criterion " << e.criterion << " error " << e.error << " spins";
        for (bool s : e.spins)
            out << ' ' << s;
        return out;
    }
};

constexpr std::array<bool, 5> None = {false, false, false, false, false};
constexpr std::array<bool, 5> Model0 = {true, true, false, false, false};
constexpr std::array<bool, 5> Model1 = {true, true, false, true, false};
constexpr std::array<bool, 5> Model2 = {true, true, true, true, false};
constexpr std::array<bool, 5> Model3 = {true, true, true, true, true};

TEST_F(PanelTest, EnablesTheControlsEventByEvent)
{
    const auto state = [this] {
        Enabled e{panel.Button(1)->isEnabled(),      panel.Button(2)->isEnabled(),
                  panel.Button(4)->isEnabled(),      panel.CheckBox1()->isEnabled(),
                  panel.RadioGroup2()->isEnabled(),  panel.RadioGroup3()->isEnabled(),
                  panel.Edit(21)->isEnabled(),       {}};
        for (int n = 1; n <= 5; ++n) {
            e.spins[n - 1] = panel.SpinEditor(n)->isEnabled();
            EXPECT_EQ(panel.Label(n)->isEnabled(), e.spins[n - 1]) << "label " << n;
        }
        return e;
    };
    struct Step {
        const char* event;
        std::function<void()> act;
        Enabled expected;
    };
    const std::vector<Step> steps = {
        {"start-up", [] {}, {false, false, false, false, false, false, false, None}},
        {"model 1 chosen", [&] { ChooseModel(1); }, {true, false, false, true, false, false, true, Model1}},
        {"first approximation", [&] { ClickButton(1); }, {true, true, true, true, false, true, true, Model1}},
        {"a digit in a time field", [&] { QTest::keyClick(TimeField(2), Qt::Key_5); },
         {true, false, false, true, false, true, true, Model1}},
        {"first approximation again", [&] { ClickButton(1); }, {true, true, true, true, false, true, true, Model1}},
        {"a digit in a weight field", [&] { QTest::keyClick(WeightField(2), Qt::Key_5); },
         {true, true, true, true, false, true, true, Model1}},
        {"a digit in the MRT field", [&] { QTest::keyClick(panel.Edit(33), Qt::Key_5); },
         {true, false, false, true, false, true, true, Model1}},
        {"manual mode on", [&] { ToggleManualMode(); }, {false, false, false, true, true, true, true, Model1}},
        {"a manual step", [&] { StepUp(1); }, {false, false, true, true, true, true, true, Model1}},
        {"manual mode off", [&] { ToggleManualMode(); }, {true, true, true, true, false, true, true, Model1}},
        {"model 2 chosen", [&] { ChooseModel(2); }, {true, false, false, true, false, false, true, Model2}},
        {"model 0 chosen", [&] { ChooseModel(0); }, {true, false, false, true, false, false, true, Model0}},
        {"manual mode on", [&] { ToggleManualMode(); }, {false, false, false, true, true, false, true, Model0}},
        {"model 3 chosen in manual mode", [&] { ChooseModel(3); },
         {false, false, false, true, true, false, true, Model3}},
        {"manual mode off", [&] { ToggleManualMode(); }, {true, true, false, true, false, false, true, Model3}},
        {"the selected model clicked again", [&] { ChooseModel(3); },
         {true, true, false, true, false, false, true, Model3}},
        {"first approximation of model 3", [&] { ClickButton(1); }, {true, true, true, true, false, true, true, Model3}},
        {"row 3 emptied, first approximation", [&] { ConcField(3)->clear(); ClickButton(1); },
         {true, false, false, true, false, true, true, Model3}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(state(), step.expected) << "after " << step.event;
    }
    EXPECT_TRUE(IsInformation(dialogs.messages.back(), QStringLiteral("Первые 4 ряда должны быть заполнены")));
}

TEST_F(PanelTest, ModelChoiceShowsItsFormulaAlone)
{
    for (int model : {2, 0, 3, 1}) {
        ChooseModel(model);
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(panel.Image(n)->isVisible(), n == model + 1) << "model " << model << " image " << n;
    }
}

// What one key press in a field does: the text it leaves, whether it beeped, and whether
// "2-е приближение" and "Отчет..." were disabled by it.
struct KeyCase {
    const char* name;
    int edit;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;  // after the key, from "12" with the cursor at the end
    bool beeps;
    bool disables;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyFilterTest : public PanelTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyFilterTest, FiltersTheKey)
{
    const KeyCase& c = GetParam();
    ChooseModel(1);
    ClickButton(1);
    ASSERT_TRUE(panel.Button(2)->isEnabled());
    QLineEdit* field = panel.Edit(c.edit);
    field->setText(QStringLiteral("12"));
    field->setFocus();
    field->end(false);
    QTest::keyClick(field, c.key, c.modifiers);
    EXPECT_EQ(field->text(), c.text);
    EXPECT_EQ(dialogs.beeps, c.beeps ? 1 : 0);
    EXPECT_EQ(panel.Button(2)->isEnabled(), !c.disables);
    EXPECT_EQ(panel.Button(4)->isEnabled(), !c.disables);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFilterTest,
    ::testing::Values(KeyCase{"TimeDigit", 1, Qt::Key_7, {}, "127", false, true},
                      KeyCase{"ConcPoint", 2, Qt::Key_Period, {}, "12.", false, true},
                      KeyCase{"ConcComma", 4, Qt::Key_Comma, {}, "12,", false, true},
                      KeyCase{"TimeMinus", 3, Qt::Key_Minus, {}, "12", true, true},
                      KeyCase{"TimeLetter", 19, Qt::Key_A, {}, "12", true, true},
                      KeyCase{"TimeBlank", 5, Qt::Key_Space, {}, "12", true, true},
                      KeyCase{"TimeBackspace", 1, Qt::Key_Backspace, {}, "1", false, true},
                      KeyCase{"TimeDelete", 1, Qt::Key_Delete, {}, "12", false, false},
                      KeyCase{"TimeLeftArrow", 1, Qt::Key_Left, {}, "12", false, false},
                      KeyCase{"TimeControlV", 1, Qt::Key_V, Qt::ControlModifier, "12", true, true},
                      KeyCase{"WeightDigit", 23, Qt::Key_3, {}, "123", false, false},
                      KeyCase{"WeightPoint", 24, Qt::Key_Period, {}, "12", true, false},
                      KeyCase{"WeightBackspace", 32, Qt::Key_Backspace, {}, "1", false, false},
                      KeyCase{"MrtDigit", 33, Qt::Key_0, {}, "120", false, true},
                      KeyCase{"MrtComma", 33, Qt::Key_Comma, {}, "12", true, true},
                      KeyCase{"DoseLetter", 22, Qt::Key_X, {}, "12x", false, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(PanelExitTest, AsksBeforeEveryCloseAndEndsOnlyOnYes)
{
    ScriptedDialogs dialogs;
    TForm1 panel(dialogs);
    QSignalSpy exits(&panel, &TForm1::ExitConfirmed);
    panel.show();

    dialogs.messageAnswers = {1};  // "&No"
    QTest::mouseClick(panel.Button(3), Qt::LeftButton);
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
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(exits.count(), 1);
}

TEST_F(PanelTest, FocusFollowsTheDesignedOrder)
{
    std::vector<QWidget*> expected = {panel.RadioGroup1()};
    for (int n = 1; n <= 5; ++n)
        expected.push_back(panel.SpinEditor(n));
    expected.push_back(panel.RadioGroup2());
    for (int n = 1; n <= 20; ++n)
        expected.push_back(panel.Edit(n));
    expected.insert(expected.end(), {panel.Edit(22), panel.Button(1), panel.Button(2), panel.Button(4),
                                     panel.Button(3), panel.CheckBox2(), panel.CheckBox1(), panel.Edit(21)});
    for (int n = 23; n <= 32; ++n)
        expected.push_back(panel.Edit(n));
    expected.insert(expected.end(), {panel.Button(5), panel.Button(6), panel.RadioGroup3(), panel.Edit(33),
                                     panel.Button(7), panel.Button(8)});

    // The chain of the widgets that take the focus by Tab, each counted as the control it belongs to.
    const auto controlOf = [&](QWidget* widget) -> QWidget* {
        for (; widget; widget = widget->parentWidget())
            if (std::find(expected.begin(), expected.end(), widget) != expected.end())
                return widget;
        return nullptr;
    };
    std::vector<QWidget*> chain;
    QWidget* w = panel.RadioGroup1()->Item(0);
    for (int i = 0; i < 500 && chain.size() < expected.size(); ++i, w = w->nextInFocusChain()) {
        QWidget* control = controlOf(w);
        const bool takesTab = w->focusPolicy() & Qt::TabFocus;
        if (control && takesTab && std::find(chain.begin(), chain.end(), control) == chain.end())
            chain.push_back(control);
    }
    const auto names = [](const std::vector<QWidget*>& widgets) {
        QStringList list;
        for (const QWidget* widget : widgets)
            list << widget->objectName();
        return list.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(names(chain), names(expected));
}

TEST_F(PanelTest, TopSwitchKeepsThePanelAboveTheOtherWindows)
{
    Click(panel.CheckBox2());
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel.isVisible());
    Click(panel.CheckBox2());
    EXPECT_FALSE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(PanelTest, InstructionsButtonShowsTheirWindow)
{
    ClickButton(8);
    EXPECT_TRUE(program.Form5().isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace kinora::test
