// The real dialogs open transient for the window they were opened from, or for the main window while
// it stays on top, so the desktop never hides them beneath it; a disabled owner does not disable them.
#include <QApplication>
#include <QDialog>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

#include "windows/dialogs.h"

namespace kinora::test {
namespace {

struct Opened {
    bool seen = false;
    QWindow* transientParent = nullptr;
    bool enabled = false;
};

// Runs `open`, which opens a modal dialog; looks at that dialog once it shows and dismisses it.
Opened OpenAndDismiss(const std::function<void()>& open)
{
    Opened opened;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || opened.seen)
            return;
        opened.seen = true;
        opened.transientParent = modal->windowHandle() ? modal->windowHandle()->transientParent() : nullptr;
        opened.enabled = modal->isEnabled();
        modal->close();
    });
    poll.start();
    open();
    return opened;
}

class QtDialogsTest : public ::testing::Test {
protected:
    QtDialogsTest()
    {
        for (QWidget* window : {&panel, &other}) {
            window->resize(200, 100);
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        dialogs.SetMainWindow(&panel);
    }
    void StayOnTop()
    {
        panel.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        panel.show();  // changing the flags hides the window and makes its native window anew
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    QtDialogs dialogs;
    QWidget panel;
    QWidget other;
};

// Opens each kind of box and dialog from `parent` and gives the window each opened transient for.
std::vector<QWindow*> TransientParentsOfEveryKind(QtDialogs& dialogs, QWidget* parent)
{
    const MessageBoxSpec box{MessageIcon::Information, QStringLiteral("Information"), QStringLiteral("x"),
                             {QStringLiteral("OK")}};
    QPrinter printer;
    const std::function<void()> kinds[] = {
        [&] { dialogs.ShowMessage(parent, box); },
        [&] { dialogs.GetSaveFileName(parent, QStringLiteral("Save Text File"), QString()); },
        [&] { dialogs.GetFont(parent, QFont(), nullptr); },
        [&] { dialogs.SetupPrinter(parent, printer); },
    };
    std::vector<QWindow*> parents;
    for (const auto& open : kinds) {
        const Opened opened = OpenAndDismiss(open);
        EXPECT_TRUE(opened.seen);
        parents.push_back(opened.transientParent);
    }
    return parents;
}

TEST_F(QtDialogsTest, EveryKindOpensAboveTheWindowItWasOpenedFrom)
{
    EXPECT_EQ(TransientParentsOfEveryKind(dialogs, &other), std::vector<QWindow*>(4, other.windowHandle()));
    EXPECT_EQ(TransientParentsOfEveryKind(dialogs, &panel), std::vector<QWindow*>(4, panel.windowHandle()));
}

TEST_F(QtDialogsTest, WhileTheMainWindowStaysOnTopEveryKindOpensAboveIt)
{
    StayOnTop();
    EXPECT_EQ(TransientParentsOfEveryKind(dialogs, &other), std::vector<QWindow*>(4, panel.windowHandle()));
    EXPECT_EQ(TransientParentsOfEveryKind(dialogs, &panel), std::vector<QWindow*>(4, panel.windowHandle()));
}

TEST_F(QtDialogsTest, ABoxOverADisabledWindowCanBeAnswered)
{
    StayOnTop();
    panel.setEnabled(false);
    const Opened opened = OpenAndDismiss([&] { AskConfirmation(dialogs, &panel, QStringLiteral("Вы убеждены?")); });
    ASSERT_TRUE(opened.seen);
    EXPECT_TRUE(opened.enabled);
    EXPECT_EQ(opened.transientParent, panel.windowHandle());
}

TEST_F(QtDialogsTest, OpenAboveFollowsTheOwnersNewNativeWindow)
{
    QDialog dialog;
    OpenAbove(dialog, &panel);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), panel.windowHandle());
    StayOnTop();
    OpenAbove(dialog, &panel);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), panel.windowHandle());
}

}  // namespace
}  // namespace kinora::test
