// The windows beside the graph (the statistics, the analysis, the comparison) close on Escape wherever
// the keyboard is in them, as a dialog does, and only on Escape itself.
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "tests/support/scripted_dialogs.h"
#include "windows/fit_statistics_window.h"
#include "windows/model_comparison_window.h"
#include "windows/nca_window.h"

namespace kinora {
namespace {

struct SideWindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(Dialogs&)> make;
};

const SideWindowCase SideWindowCases[] = {
    {"statistics", [](Dialogs&) { return std::make_unique<FitStatisticsWindow>(); }},
    {"analysis", [](Dialogs&) { return std::make_unique<NcaWindow>(); }},
    {"comparison",
     [](Dialogs& dialogs) { return std::make_unique<ModelComparisonWindow>(dialogs, ModelComparisonWindow::Apply{}); }},
};

// The window's controls that can hold the keyboard: its texts, choices, buttons, tables and tabs.
std::vector<QWidget*> FocusableControls(QWidget& window)
{
    std::vector<QWidget*> controls;
    for (QWidget* child : window.findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus && child->isVisibleTo(&window))
            controls.push_back(child);
    return controls;
}

TEST(SideWindows, EscapeInAnyOfTheirControlsClosesThem)
{
    for (const SideWindowCase& c : SideWindowCases) {
        test::ScriptedDialogs dialogs;
        const std::unique_ptr<QWidget> window = c.make(dialogs);
        const std::vector<QWidget*> controls = FocusableControls(*window);
        EXPECT_FALSE(controls.empty()) << c.name;
        for (QWidget* control : controls) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << c.name;
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Escape);
            EXPECT_FALSE(window->isVisible()) << c.name << ", Escape in a " << control->metaObject()->className();
        }
    }
}

TEST(SideWindows, EscapeWithAModifierOrAnotherKeyLeavesThemOpen)
{
    for (const SideWindowCase& c : SideWindowCases) {
        test::ScriptedDialogs dialogs;
        const std::unique_ptr<QWidget> window = c.make(dialogs);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << c.name;
        QTest::keyClick(window.get(), Qt::Key_Escape, Qt::ShiftModifier);
        QTest::keyClick(window.get(), Qt::Key_Q);
        EXPECT_TRUE(window->isVisible()) << c.name;
    }
}

}  // namespace
}  // namespace kinora
