#include <QApplication>
#include <QTimer>

#include "panel/main_panel.h"
#include "panel/program.h"
#include "windows/dialogs.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(kinora::ApplicationTitle);
    QApplication::setQuitOnLastWindowClosed(false);  // only the main panel's confirmed close ends the program

    kinora::QtDialogs dialogs;
    kinora::Program program(dialogs);
    dialogs.SetMainWindow(&program.Panel());
    program.Show();
    // `kinora FILE.csv` opens with that experiment in the table, once the windows are up.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        kinora::MainPanel& panel = program.Panel();
        const QString path = arguments.at(1);
        QTimer::singleShot(0, &panel, [&dialogs, &panel, path] {
            kinora::RunGuarded(dialogs, &panel, [&] { panel.OpenExperimentFile(path); });
        });
    }
    return QApplication::exec();
}
