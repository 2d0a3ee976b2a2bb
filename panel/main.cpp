#include <QApplication>

#include "windows/dialogs.h"
#include "panel/main_panel.h"
#include "panel/program.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(kinora::ApplicationTitle);
    QApplication::setQuitOnLastWindowClosed(false);  // only the main panel's confirmed close ends the program

    kinora::QtDialogs dialogs;
    kinora::Program program(dialogs);
    dialogs.SetMainWindow(&program.Form1());
    program.Show();
    return QApplication::exec();
}
