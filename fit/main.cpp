// kinora-fit: fits a whole study from the command line, each subject exactly as a freshly started main
// panel fits it, and writes the reports and a summary table.
#include <unistd.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "core/experiment.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "core/pk_parameters.h"
#include "core/point_table.h"
#include "core/units.h"
#include "files/whole_file.h"
#include "fit/study.h"
#include "report/report_file.h"

namespace {

using namespace kinora;

constexpr int ExitFitted = 0;
constexpr int ExitNotAllFitted = 1;
constexpr int ExitBadUsage = 2;

unsigned AllCores() { return std::max(1u, std::thread::hardware_concurrency()); }

// The words of a value below the limit of quantification, as help lists them.
std::string BelowLimitWordList()
{
    std::string words;
    for (const std::string_view word : BelowLimitWords)
        words += (words.empty() ? "" : ", ") + std::string(word);
    return words;
}

std::string HelpText()
{
    return "Usage: kinora-fit --model M --criterion C [--dose D] [--mrt T] [--jobs N]\n"
           "                  [--time-unit U] [--conc-unit U] [--dose-unit U]\n"
           "                  [--report FILE] [--summary FILE.csv] DATA.csv\n"
           "\n"
           "Fits every subject of a study as Kinora's main panel fits one experiment when it has just\n"
           "been started: the first approximation with its shape advice, then the second approximation\n"
           "under the criterion, starting from the values the panel shows, then the report.\n"
           "\n"
           "  --model M       the model: 0 one volume without absorption, 1 one volume with absorption,\n"
           "                  2 two volumes without absorption, 3 two volumes with absorption\n"
           "  --criterion C   the fit criterion: 0 least relative error, 1 least squares,\n"
           "                  2 least largest deviation (Chebyshev)\n"
           "  --dose D        the dose in mkg, a whole number (default 100000), for the subjects whose\n"
           "                  rows give none\n"
           "  --mrt T         where the partial mean residence time starts, in whole minutes\n"
           "                  (default 480; model 3 reports it)\n"
           "  --jobs N        how many subjects are fitted at once (default: all cores, " +
           std::to_string(AllCores()) +
           " here)\n"
           "  --time-unit U   the unit of the times in DATA.csv: " + UnitNames(Quantity::Time) + "\n"
           "                  (default min)\n"
           "  --conc-unit U   the unit of the concentrations: " + UnitNames(Quantity::Concentration) + "\n"
           "                  (default mkg/ml)\n"
           "  --dose-unit U   the unit of the doses in DATA.csv: " + UnitNames(Quantity::Dose) + "\n"
           "                  (default mkg; a dose per kg gives volumes and clearances per kg)\n"
           "  --report FILE   writes every subject's report to FILE, each after a line naming its\n"
           "                  subject, as the report window saves a report\n"
           "  --summary FILE  writes the summary to FILE: one CSV row per subject with its status (ok,\n"
           "                  advice, or what stopped the fit), the five parameters, the error shown\n"
           "                  x 100, the number of trials, the derived quantities of the report,\n"
           "                  and the least-squares statistics: WRSS, s, R², AIC, SC, and the\n"
           "                  standard error and CV% of each estimated parameter\n"
           "  --help          shows this text\n"
           "  --version       shows the version of kinora-fit\n"
           "\n"
           "DATA.csv holds a study in long format, one row per line, under a header such as\n"
           "subject,time,conc or subject,time,conc,weight. Columns may be named as pharmacometric\n"
           "data sets name them, in any case: the subject ID, SUBJECT or USUBJID; the time TIME or\n"
           "TAD, from the dose; the concentration DV, CONC or CONCENTRATION; the dose AMT or DOSE,\n"
           "from a dosing row (at time 0) or the same on every row of a subject; EVID (0 a\n"
           "measurement, 1 or 4 the dose, others neither) and MDV (1: no measurement). A header may\n"
           "name a unit: \"TIME (h)\", \"conc, ng/ml\"; it counts like the option, and the two naming\n"
           "different units is an error. Other columns are not read, and one note on standard\n"
           "error names them. The fit weight (a whole number, 1 when absent) is read from a column\n"
           "fit_weight, or from weight under Kinora's own header only (every column one of subject,\n"
           "time, conc, weight): elsewhere WEIGHT, like WT and BW, is the body weight and not read.\n"
           "A concentration given as " + BelowLimitWordList() + ",\n"
           "\"<\" before a number (\"<0.05\") or an empty cell lies below the limit of\n"
           "quantification; such a row and a pre-dose row (time 0) stay with the data, are listed\n"
           "in the report as not fitted and are left out of the fit. A subject has 1 to " + std::to_string(MaxExperimentRows) + " rows,\n"
           "in time order, and needs " + std::to_string(MinFittedPoints) + " measured points after the dose; its rows may be\n"
           "scattered. DATA.csv given as - is read from standard input.\n"
           "Outputs are in the program's units (min, mkg/ml, mkg), and the summary's header names\n"
           "them: \"half_life_elimination (min)\".\n"
           "Without --report and --summary the summary goes to standard output. Outputs keep the\n"
           "order in which the subjects first appear, whatever the number of jobs.\n"
           "\n"
           "Exit status: 0 when every subject was fitted, 1 when any ended in an advice or a fault,\n"
           "2 for bad usage or a file that cannot be read or written.\n"
           "\n"
           "Examples:\n"
           "  kinora-fit --model 3 --criterion 1 --report study.txt --summary summary.csv study.csv\n"
           "  kinora-fit --model 1 --criterion 1 --time-unit h --dose-unit mg theoph.csv\n";
}

struct Arguments {
    std::optional<ModelKind> model;
    std::optional<FitCriterion> criterion;
    std::string doseText = StudyOptions{}.doseText;
    std::string mrtText = StudyOptions{}.mrtStartText;
    ReadingUnits units;
    unsigned jobs = AllCores();
    std::optional<QString> reportPath;
    std::optional<QString> summaryPath;
    QString dataPath;  // "-" for standard input
    bool help = false;
    bool version = false;
};

struct UsageError {
    std::string message;
};

// A whole number from `low` to `high`, or the usage error naming the option.
long WholeNumber(const std::string& option, const std::string& text, long low, long high)
{
    const std::optional<std::int32_t> value = TryParseInteger(text);
    if (!value || *value < low || *value > high || text.empty() || text.front() == ' ')
        throw UsageError{option + " wants a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'"};
    return *value;
}

// The toolkit's parser reads the words, so a bad option is told in the same words as by `kinora`; the
// values are then checked here, since their ranges are the program's.
Arguments ParseArguments(int argc, char** argv)
{
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const auto valued = [](const char* name) {
        return QCommandLineOption(QLatin1String(name), {}, QStringLiteral("value"));
    };
    const QCommandLineOption model = valued("model"), criterion = valued("criterion"), dose = valued("dose"),
                             mrt = valued("mrt"), jobs = valued("jobs"), report = valued("report"),
                             summary = valued("summary"), timeUnit = valued("time-unit"),
                             concUnit = valued("conc-unit"), doseUnit = valued("dose-unit");
    QCommandLineParser parser;
    parser.addOptions({help, version, model, criterion, dose, mrt, jobs, report, summary, timeUnit, concUnit, doseUnit});
    if (!parser.parse(words))
        throw UsageError{parser.errorText().toStdString()};

    Arguments args;
    args.help = parser.isSet(help);
    args.version = parser.isSet(version);
    if (args.help || args.version)
        return args;
    const auto text = [&parser](const QCommandLineOption& option) { return parser.value(option).toStdString(); };
    if (parser.isSet(model))
        args.model = static_cast<ModelKind>(WholeNumber("--model", text(model), 0, ModelKindCount - 1));
    if (parser.isSet(criterion))
        args.criterion =
            static_cast<FitCriterion>(WholeNumber("--criterion", text(criterion), 0, FitCriterionCount - 1));
    if (parser.isSet(dose)) {
        args.doseText = text(dose);
        if (!TryParseInteger(args.doseText))
            throw UsageError{"--dose wants a whole number of mkg, not '" + args.doseText + "'"};
    }
    if (parser.isSet(mrt)) {
        args.mrtText = text(mrt);
        WholeNumber("--mrt", args.mrtText, 0, MaxWholeMinutes);
    }
    for (const auto& [option, quantity] : {std::pair{&timeUnit, Quantity::Time},
                                           std::pair{&concUnit, Quantity::Concentration},
                                           std::pair{&doseUnit, Quantity::Dose}}) {
        if (!parser.isSet(*option))
            continue;
        const std::string name = text(*option);
        args.units[quantity] = FindUnit(quantity, name);
        if (!args.units[quantity])
            throw UsageError{"--" + option->names().front().toStdString() + " wants one of " + UnitNames(quantity) +
                             ", not '" + name + "'"};
    }
    if (parser.isSet(jobs))
        args.jobs = static_cast<unsigned>(WholeNumber("--jobs", text(jobs), 1, 1 << 16));
    if (parser.isSet(report))
        args.reportPath = parser.value(report);
    if (parser.isSet(summary))
        args.summaryPath = parser.value(summary);
    const QStringList data = parser.positionalArguments();
    if (data.size() > 1)
        throw UsageError{"one data file only: " + data[0].toStdString() + " and " + data[1].toStdString()};
    if (!args.model)
        throw UsageError{"--model is missing"};
    if (!args.criterion)
        throw UsageError{"--criterion is missing"};
    if (data.isEmpty())
        throw UsageError{"the data file is missing"};
    args.dataPath = data[0];
    return args;
}

// Standard input read to its end: a pipe, so read here and not by the files' reading, which refuses one.
WholeFileReading ReadStandardInput()
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0)
            return bytes;
        if (n > 0)
            bytes.append(buffer, n);
        else if (errno != EINTR)
            return UnreadableFile{std::strerror(errno)};
    }
}

// A progress line on a terminal, once the fit has taken a second.
class Progress {
public:
    explicit Progress(std::size_t total) : total_(total), shown_(isatty(STDERR_FILENO) == 1) {}
    ~Progress()
    {
        if (written_)
            std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void operator()(std::size_t done)
    {
        if (!shown_ || std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1))
            return;
        const int n = std::fprintf(stderr, "\rkinora-fit: %zu of %zu subjects fitted", done, total_);
        width_ = std::max<std::size_t>(width_, n > 0 ? static_cast<std::size_t>(n) : 0);
        written_ = true;
    }

private:
    std::size_t total_;
    bool shown_;
    bool written_ = false;
    std::size_t width_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

int Run(int argc, char** argv)
{
    const Arguments args = ParseArguments(argc, argv);
    if (args.help) {
        std::cout << HelpText();
        return ExitFitted;
    }
    if (args.version) {
        std::cout << "kinora-fit " KINORA_VERSION "\n";
        return ExitFitted;
    }

    const bool standardInput = args.dataPath == QLatin1String("-");
    const std::string path = standardInput ? "standard input" : args.dataPath.toStdString();
    const WholeFileReading content = standardInput ? ReadStandardInput() : TryReadWholeFile(args.dataPath);
    if (const auto* unreadable = std::get_if<UnreadableFile>(&content)) {
        std::cerr << "kinora-fit: cannot read " << path << ": " << unreadable->reason << "\n";
        return ExitBadUsage;
    }
    StudyReading reading = ReadStudyFile(std::get<QByteArray>(content).toStdString(), '.', args.units);
    if (const auto* error = std::get_if<TableError>(&reading)) {
        std::cerr << "kinora-fit: " << path << ":" << error->line << ":" << error->column << ": " << error->message
                  << "\n";
        return ExitBadUsage;
    }
    const Study& study = std::get<Study>(reading);
    const std::vector<StudySubject>& subjects = study.subjects;
    if (!study.ignoredColumns.empty()) {
        std::string names;
        for (const std::string& name : study.ignoredColumns)
            names += (names.empty() ? "'" : ", '") + name + "'";
        std::cerr << "kinora-fit: note: " << path << ": columns not read: " << names << "\n";
    }

    StudyOptions options;
    options.model = *args.model;
    options.criterion = *args.criterion;
    options.doseText = args.doseText;
    options.mrtStartText = args.mrtText;
    options.dateLine = ReportDateLine(QDateTime::currentDateTime()).toStdString();

    std::vector<SubjectFit> fits;
    {
        Progress progress(subjects.size());
        fits = FitStudy(subjects, options, args.jobs, std::ref(progress));
    }

    try {
        // Both files as "Save As..." writes a report: lines ended by CR LF, the file replaced whole.
        if (args.reportPath)
            SaveReportFile(*args.reportPath, QString::fromStdString(StudyReports(fits)));
        const std::string summary = StudySummary(fits, options.model, options.criterion);
        if (args.summaryPath)
            SaveReportFile(*args.summaryPath, QString::fromStdString(summary));
        else if (!args.reportPath)
            std::cout << summary << std::flush;
    } catch (const Fault& fault) {
        std::cerr << "kinora-fit: " << fault.message() << "\n";
        return ExitBadUsage;
    }
    if (!std::cout) {
        std::cerr << "kinora-fit: cannot write the summary to standard output\n";
        return ExitBadUsage;
    }
    const bool allFitted = std::all_of(fits.begin(), fits.end(), [](const SubjectFit& s) { return s.Succeeded(); });
    return allFitted ? ExitFitted : ExitNotAllFitted;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "kinora-fit: " << error.message << "\nTry 'kinora-fit --help' for more.\n";
        return ExitBadUsage;
    }
}
