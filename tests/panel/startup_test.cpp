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
    program.Panel().installEventFilter(&order);
    program.Graph().installEventFilter(&order);

    program.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program.Panel()));

    EXPECT_EQ(order.shown, (std::vector<QObject*>{&program.Graph(), &program.Panel()}));
    EXPECT_EQ(QApplication::activeWindow(), &program.Panel());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(program.Panel().ModelChoice()->Item(0)));
    EXPECT_TRUE(program.Graph().isVisible());
}

TEST_F(PanelTest, TheAboutBoxOpensAboveThePanelAlsoWhileItStaysOnTop)
{
    AboutBox& about = program.About();
    for (bool onTop : {false, true}) {
        if (onTop)
            Click(panel.StayOnTopBox());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QWindow* transientParent = nullptr;
        QTimer::singleShot(0, &about, [&] {
            transientParent = about.windowHandle()->transientParent();
            about.OkButton()->click();
        });
        Press(Command::About);
        EXPECT_EQ(transientParent, panel.windowHandle()) << onTop;
    }
}

}  // namespace
}  // namespace kinora::test
