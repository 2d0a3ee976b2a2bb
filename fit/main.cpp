// kinora-fit: fits a whole study from the command line, each subject exactly as a freshly started main
// panel fits it, and writes the reports and a summary table.
#include <unistd.h>

#include <QDateTime>
#include <QString>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "core/experiment.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "core/pk_parameters.h"
#include "files/whole_file.h"
#include "fit/study.h"
#include "report/report_file.h"

namespace {

using namespace kinora;

constexpr int ExitFitted = 0;
constexpr int ExitNotAllFitted = 1;
constexpr int ExitBadUsage = 2;

unsigned AllCores() { return std::max(1u, std::thread::hardware_concurrency()); }

std::string HelpText()
{
    return "Usage: kinora-fit --model M --criterion C [--dose D] [--mrt T] [--jobs N]\n"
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
           "  --dose D        the dose in mkg, a whole number (default 100000)\n"
           "  --mrt T         where the partial mean residence time starts, in whole minutes\n"
           "                  (default 480; model 3 reports it)\n"
           "  --jobs N        how many subjects are fitted at once (default: all cores, " +
           std::to_string(AllCores()) +
           " here)\n"
           "  --report FILE   writes every subject's report to FILE, each after a line naming its\n"
           "                  subject, as the report window saves a report\n"
           "  --summary FILE  writes the summary to FILE: one CSV row per subject with its status (ok,\n"
           "                  advice, or what stopped the fit), the five parameters, the error shown\n"
           "                  x 100, the number of trials, the derived quantities of the report,\n"
           "                  and the least-squares statistics: WRSS, s, R², AIC, SC, and the\n"
           "                  standard error and CV% of each estimated parameter\n"
           "  --help          shows this text\n"
           "\n"
           "DATA.csv holds a study in long format, one point per row, under the header\n"
           "subject,time,conc or subject,time,conc,weight. A subject has 1 to 10 rows, in time order;\n"
           "its rows may be scattered. Times are in minutes, concentrations in mkg/ml, weights whole\n"
           "numbers (1 when absent).\n"
           "Without --report and --summary the summary goes to standard output. Outputs keep the\n"
           "order in which the subjects first appear, whatever the number of jobs.\n"
           "\n"
           "Exit status: 0 when every subject was fitted, 1 when any ended in an advice or a fault,\n"
           "2 for bad usage or a file that cannot be read or written.\n"
           "\n"
           "Example:\n"
           "  kinora-fit --model 3 --criterion 1 --report study.txt --summary summary.csv study.csv\n";
}

struct Arguments {
    std::optional<ModelKind> model;
    std::optional<FitCriterion> criterion;
    std::string doseText = StudyOptions{}.doseText;
    std::string mrtText = StudyOptions{}.mrtStartText;
    unsigned jobs = AllCores();
    std::optional<std::string> reportPath;
    std::optional<std::string> summaryPath;
    std::optional<std::string> dataPath;
    bool help = false;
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

Arguments ParseArguments(int argc, char** argv)
{
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::optional<std::string> inlineValue;
        if (option.starts_with("--") && option.find('=') != std::string::npos) {
            inlineValue = option.substr(option.find('=') + 1);
            option.resize(option.find('='));
        }
        const auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= argc)
                throw UsageError{option + " needs a value"};
            return argv[++i];
        };
        if (option == "--help" || option == "-h") {
            args.help = true;
        } else if (option == "--model") {
            args.model = static_cast<ModelKind>(WholeNumber(option, value(), 0, ModelKindCount - 1));
        } else if (option == "--criterion") {
            args.criterion = static_cast<FitCriterion>(WholeNumber(option, value(), 0, FitCriterionCount - 1));
        } else if (option == "--dose") {
            args.doseText = value();
            if (!TryParseInteger(args.doseText))
                throw UsageError{"--dose wants a whole number of mkg, not '" + args.doseText + "'"};
        } else if (option == "--mrt") {
            args.mrtText = value();
            WholeNumber(option, args.mrtText, 0, MaxWholeMinutes);
        } else if (option == "--jobs") {
            args.jobs = static_cast<unsigned>(WholeNumber(option, value(), 1, 1 << 16));
        } else if (option == "--report") {
            args.reportPath = value();
        } else if (option == "--summary") {
            args.summaryPath = value();
        } else if (option.starts_with("-") && option != "-") {
            throw UsageError{"unknown option " + option};
        } else if (args.dataPath) {
            throw UsageError{"one data file only: " + *args.dataPath + " and " + option};
        } else {
            args.dataPath = option;
        }
    }
    if (args.help)
        return args;
    if (!args.model)
        throw UsageError{"--model is missing"};
    if (!args.criterion)
        throw UsageError{"--criterion is missing"};
    if (!args.dataPath)
        throw UsageError{"the data file is missing"};
    return args;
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

    const std::string& path = *args.dataPath;
    const WholeFileReading content = TryReadWholeFile(QString::fromStdString(path));
    if (const auto* unreadable = std::get_if<UnreadableFile>(&content)) {
        std::cerr << "kinora-fit: cannot read " << path << ": " << unreadable->reason << "\n";
        return ExitBadUsage;
    }
    StudyReading reading = ReadStudyFile(std::get<QByteArray>(content).toStdString(), '.');
    if (const auto* error = std::get_if<TableError>(&reading)) {
        std::cerr << "kinora-fit: " << path << ":" << error->line << ":" << error->column << ": " << error->message
                  << "\n";
        return ExitBadUsage;
    }
    const auto& subjects = std::get<std::vector<StudySubject>>(reading);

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
            SaveReportFile(QString::fromStdString(*args.reportPath), QString::fromStdString(StudyReports(fits)));
        const std::string summary = StudySummary(fits, options.model);
        if (args.summaryPath)
            SaveReportFile(QString::fromStdString(*args.summaryPath), QString::fromStdString(summary));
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
