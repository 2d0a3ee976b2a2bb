#include <QApplication>

#include "dialogs.h"
#include "program.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(kinora::ApplicationTitle);
    QApplication::setQuitOnLastWindowClosed(false);  // only the main panel's confirmed close ends the program

    kinora::QtDialogs dialogs;
    kinora::Program program(dialogs);
    program.Show();
    return QApplication::exec();
}
