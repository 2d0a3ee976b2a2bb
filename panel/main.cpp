#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

#include "panel/main_panel.h"
#include "panel/program.h"
#include "windows/dialogs.h"
#include "windows/program_names.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    kinora::SetProgramNames();
    QApplication::setQuitOnLastWindowClosed(false);  // only the main panel's confirmed close ends the program

    // `kinora [FILE.csv]`; --help and --version answer and end, an unknown option ends with its error.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fits compartment models to concentration-time points."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("An experiment file (CSV: time,conc[,weight])."),
                                 QStringLiteral("[file]"));
    parser.process(app);
    // The panel holds one experiment: a second file would be dropped without a word.
    if (parser.positionalArguments().size() > 1) {
        std::fprintf(stderr, "%s opens one experiment at a time; name one file.\n",
                     qPrintable(QCoreApplication::applicationName()));
        return 1;
    }
    const QString experimentFile = parser.positionalArguments().value(0);

    kinora::QtDialogs dialogs;
    kinora::Program program(dialogs);
    dialogs.SetMainWindow(&program.Panel());
    program.Show();
    // The experiment file fills the table once the windows are up.
    if (!experimentFile.isEmpty()) {
        kinora::MainPanel& panel = program.Panel();
        QTimer::singleShot(0, &panel, [&dialogs, &panel, path = experimentFile] {
            kinora::RunGuarded(dialogs, &panel, [&] { panel.OpenExperimentFile(path); });
        });
    }
    return QApplication::exec();
}
