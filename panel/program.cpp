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
    form1_ = std::make_unique<TForm1>(dialogs);
    form2_ = std::make_unique<TForm2>(form1_->State(), dialogs);
    form3_ = std::make_unique<TForm3>();
    aboutBox_ = std::make_unique<TAboutBox>(dialogs);
    form4_ = std::make_unique<TForm4>(dialogs);
    form5_ = std::make_unique<TForm5>();
    form1_->SetWindows({form2_.get(), form3_.get(), aboutBox_.get(), form4_.get(), form5_.get()});
    // Closing the main panel ends the program with all its windows.
    QObject::connect(form1_.get(), &TForm1::ExitConfirmed, qApp, &QCoreApplication::quit);
}

// The secondary windows go first: they read the panel's state until the end.
Program::~Program()
{
    form5_.reset();
    form4_.reset();
    aboutBox_.reset();
    form3_.reset();
    form2_.reset();
}

// The graph opens first, so that the main panel, the program's main window, opens over it: in front,
// active, with the focus on its first control. The two overlap by design.
void Program::Show()
{
    form2_->show();
    form1_->show();
    form1_->raise();
    form1_->activateWindow();
    form1_->FocusFirstControl();
}

}  // namespace kinora
