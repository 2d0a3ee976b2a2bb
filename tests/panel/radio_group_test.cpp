// The keyboard in the radio groups: Tab enters on the selected item, the arrows move the selection.
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "panel/radio_group.h"
#include "tests/panel/panel_fixture.h"

namespace kinora::test {
namespace {

// A field, a group of four and a field, in one active window.
class RadioKeysTest : public ::testing::Test {
protected:
    // The widgets already exist when the body runs, built by the member initializers with the
    // window as parent. The wait matters because Qt reports a focus widget only for an active
    // window. It uses EXPECT since the ASSERT macros return from the function, which a constructor
    // does not allow.
    RadioKeysTest()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(group);
        layout->addWidget(after);
        group->setMinimumHeight(100);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget* Focused() const { return QApplication::focusWidget(); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(Focused(), key, modifiers); }

    // Declared first because the widgets below take it as parent and members are built in
    // declaration order. The window also deletes them. Qt's default Tab chain follows creation
    // order, which puts the group between the two fields.
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    RadioGroup* group = new RadioGroup(QStringLiteral("Group"), {"a", "b", "c", "d"}, &window);
    QLineEdit* after = new QLineEdit(&window);
};

TEST_F(RadioKeysTest, TabEntersOnTheSelectedItemFromEitherSide)
{
    // Item 2 is neither first nor last, so plain Tab order cannot explain landing on it from both
    // sides.
    group->SetItemIndex(2);
    before->setFocus();
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), group->Item(2));
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), after) << "the group is one stop";
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), group->Item(2));
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), before);
}

TEST_F(RadioKeysTest, WithoutASelectionTabEntersOnTheFirstItemAndSpaceSelectsIt)
{
    QSignalSpy clicks(group, &RadioGroup::Click);
    // Entering from behind, plain order would meet item 3 first, yet the focus must go to item 0.
    after->setFocus();
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), group->Item(0));
    EXPECT_EQ(group->ItemIndex(), -1);
    Press(Qt::Key_Space);
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(RadioKeysTest, ArrowsMoveTheSelectionRoundTheGroup)
{
    group->SetItemIndex(1);
    QSignalSpy clicks(group, &RadioGroup::Click);
    before->setFocus();
    Press(Qt::Key_Tab);
    // Starting from item 1, the third step wraps from 3 to 0 and the fourth wraps back from 0 to
    // 3.
    const struct {
        Qt::Key key;
        int selected;
    } steps[] = {{Qt::Key_Down, 2}, {Qt::Key_Right, 3}, {Qt::Key_Down, 0}, {Qt::Key_Up, 3}, {Qt::Key_Left, 2}};
    int previous = 1;
    for (const auto& step : steps) {
        Press(step.key);
        EXPECT_EQ(group->ItemIndex(), step.selected) << step.key;
        EXPECT_EQ(Focused(), group->Item(step.selected)) << step.key;
        ASSERT_EQ(clicks.count(), 1);
        // Taking the signal out empties the spy, so the next step can again expect exactly one.
        // Its argument is the index selected before the key: 1, 2, 3, 0, then 3.
        EXPECT_EQ(clicks.takeFirst().at(0).toInt(), previous);
        previous = step.selected;
    }
    // Tab leaves from the new selection, and comes back to it.
    Press(Qt::Key_Tab);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), group->Item(2));
}

// On the panel: Shift+Tab from the first time field goes into the step group on its chosen step.
TEST_F(PanelTest, TabIntoTheStepGroupLandsOnTheChosenStep)
{
    ChooseModel(1);
    Press(Command::FirstApproximation);
    ToggleManualMode();
    ChooseStep(1);
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    TimeField(1)->setFocus();
    QTest::keyClick(TimeField(1), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), panel.ManualStepChoice()->Item(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(panel.ManualStepChoice()->ItemIndex(), 1) << "Space on the chosen step changes nothing";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(panel.ManualStepChoice()->ItemIndex(), 0);
}

}  // namespace
}  // namespace kinora::test
