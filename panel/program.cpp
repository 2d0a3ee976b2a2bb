#include "panel/program.h"

#include <QApplication>

#include <QCoreApplication>

#include "panel/main_panel.h"
#include "report/report_window.h"
#include "windows/about_box.h"
#include "windows/graph_window.h"
#include "windows/instructions_window.h"
#include "windows/program_icon.h"
#include "windows/progress_window.h"

namespace kinora {

Program::Program(Dialogs& dialogs)
{
    // Every window without an icon of its own shows the program's.
    QApplication::setWindowIcon(ProgramIcon());
    panel_ = std::make_unique<MainPanel>(dialogs);
    graph_ = std::make_unique<GraphWindow>(panel_->State(), dialogs);
    progress_ = std::make_unique<ProgressWindow>();
    about_ = std::make_unique<AboutBox>(dialogs);
    report_ = std::make_unique<ReportWindow>(dialogs);
    instructions_ = std::make_unique<InstructionsWindow>();
    panel_->SetWindows({graph_.get(), progress_.get(), about_.get(), report_.get(), instructions_.get()});
    // Closing the main panel ends the program with all its windows.
    QObject::connect(panel_.get(), &MainPanel::ExitConfirmed, qApp, &QCoreApplication::quit);
}

// The secondary windows go first: they read the panel's state until the end.
Program::~Program()
{
    instructions_.reset();
    report_.reset();
    about_.reset();
    progress_.reset();
    graph_.reset();
}

// The graph opens first, so that the main panel, the program's main window, opens over it: in front,
// active, with the focus on its first control. The two overlap by design.
void Program::Show()
{
    graph_->show();
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    panel_->FocusFirstControl();
}

}  // namespace kinora
