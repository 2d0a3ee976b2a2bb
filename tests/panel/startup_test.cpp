// Start-up and stacking: the main panel opens in front of the graph, active, with the focus on its first
// control, and its about box opens above it, also while it stays on top.
#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QPushButton>
#include <gtest/gtest.h>
#include <vector>

#include "panel/main_panel.h"
#include "panel/program.h"
#include "panel/radio_group.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "windows/about_box.h"
#include "windows/graph_window.h"

namespace kinora::test {
namespace {

// Records the windows in the order they are shown: a window manager stacks the last one on top.
class ShowOrder : public QObject {
public:
    std::vector<QObject*> shown;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            shown.push_back(watched);
        return false;
    }
};

TEST(StartupTest, ThePanelOpensInFrontOfTheGraphWithTheFocus)
{
    ScriptedDialogs dialogs;
    Program program(dialogs);
    ShowOrder order;
    program.Form1().installEventFilter(&order);
    program.Form2().installEventFilter(&order);

    program.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program.Form1()));

    EXPECT_EQ(order.shown, (std::vector<QObject*>{&program.Form2(), &program.Form1()}));
    EXPECT_EQ(QApplication::activeWindow(), &program.Form1());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(program.Form1().RadioGroup1()->Item(0)));
    EXPECT_TRUE(program.Form2().isVisible());
}

TEST_F(PanelTest, TheAboutBoxOpensAboveThePanelAlsoWhileItStaysOnTop)
{
    TAboutBox& about = program.AboutBox();
    for (bool onTop : {false, true}) {
        if (onTop)
            Click(panel.CheckBox2());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QWindow* transientParent = nullptr;
        QTimer::singleShot(0, &about, [&] {
            transientParent = about.windowHandle()->transientParent();
            about.Button1()->click();
        });
        ClickButton(7);
        EXPECT_EQ(transientParent, panel.windowHandle()) << onTop;
    }
}

}  // namespace
}  // namespace kinora::test
