// kinora-fit: fits a whole study from the command line, each subject exactly as a freshly started main
// panel fits it, and writes the reports and a summary table.
#include <unistd.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDateTime>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/experiment.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "core/pk_parameters.h"
#include "core/point_table.h"
#include "core/units.h"
#include "files/whole_file.h"
#include "fit/study.h"
#include "fit/study_comparison.h"
#include "fit/study_nca.h"
#include "fit/run_outputs.h"
#include "fit/study_plots.h"
#include "report/report_file.h"

namespace {

using namespace kinora;

// What a calling script sees. 1 is returned only after the outputs were committed, so they hold
// the failed subjects' rows too, while the paths that print an error end in 2. Help and version
// also end in 0.
constexpr int ExitFitted = 0;
constexpr int ExitNotAllFitted = 1;
constexpr int ExitBadUsage = 2;

// hardware_concurrency() may give 0 when the number of cores is not known, so at least one job is
// kept. The help text prints this same number as the default of --jobs.
unsigned AllCores() { return std::max(1u, std::thread::hardware_concurrency()); }

// The words of a value below the limit of quantification, as help lists them.
std::string BelowLimitWordList()
{
    // Joins the words with ", ". The first word finds the list still empty and so gets no
    // separator before it. The word is made a std::string because a string_view cannot be added to
    // a plain C string here.
    std::string words;
    for (const std::string_view word : BelowLimitWords)
        words += (words.empty() ? "" : ", ") + std::string(word);
    return words;
}

// Put together at the call, so the starting dose and time, the core count, the unit names, the
// below-limit words and the row limits come from the constants and functions named in it and
// follow them when they change. The rest is plain text: a new option, another range or another
// exit status has to be written here by hand as well.
std::string HelpText()
{
    return "Usage: kinora-fit --model M --criterion C [--dose D] [--mrt T] [--jobs N]\n"
           "                  [--max-cv P] [--choose-by aic|aicc|sc]\n"
           "                  [--time-unit U] [--conc-unit U] [--dose-unit U]\n"
           "                  [--report FILE] [--summary FILE.csv] [--nca FILE.csv]\n"
           "                  [--plots FILE.pdf] DATA.csv\n"
           "       kinora-fit --nca FILE.csv --route R [--auc-method A] [--dose D] [--jobs N] DATA.csv\n"
           "\n"
           "Fits every subject of a study as Kinora's main panel fits one experiment when it has just\n"
           "been started: the first approximation with its shape advice, then the second approximation\n"
           "under the criterion, starting from the values the panel shows, then the report.\n"
           "\n"
           "  --model M       the model: 0 one volume without absorption, 1 one volume with absorption,\n"
           "                  2 two volumes without absorption, 3 two volumes with absorption\n"
           "  --criterion C   the fit criterion: 0 least relative error, 1 least squares,\n"
           "                  2 least largest deviation (Chebyshev)\n"
           "                  Either takes a list (1,3) or all: every subject is then fitted under\n"
           "                  every model and criterion given, each fit as a run of that model\n"
           "                  and criterion alone fits it (see Comparing models below)\n"
           "  --dose D        the dose in mkg, a whole number above 0 (default " +
           std::string(StartFieldTexts.dose) +
           "), for the subjects whose\n"
           "                  rows give none\n"
           "  --mrt T         where the partial mean residence time starts, in whole minutes\n"
           "                  (default " +
           std::string(StartFieldTexts.mrtStart) +
           "; model 3 reports it)\n"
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
           "  --nca FILE      writes the non-compartmental analysis of every subject to FILE: one CSV\n"
           "                  row per subject with Cmax, Tmax, Tlast, Clast, Lambda_z and its points,\n"
           "                  Rsq, HL_Lambda_z, the AUCs and AUMCs, MRT, Cl_obs, Vz_obs, Vss_obs, Tlag,\n"
           "                  C0, Lambda_z_intercept and Span, each column named with its unit, as\n"
           "                  \"AUClast (mkg*min/ml)\"; an empty cell where a figure has no value, and\n"
           "                  why in the last column. Lambda_z by the best fit of the last 3 or more\n"
           "                  positive points; the dose at time 0. Without --model only the analysis\n"
           "                  is made, and --route is needed\n"
           "  --route R       the route for --nca: iv (an IV bolus) or ev (extravascular); by default\n"
           "                  that of the model: iv without absorption, ev with it\n"
           "  --auc-method A  the areas for --nca: linear (the linear trapezoid, the default) or\n"
           "                  linear-log (linear where the concentration rises or stays, logarithmic\n"
           "                  where it falls)\n"
           "  --max-cv P      when comparing: an estimate is identifiable when its |CV%| is below P\n"
           "                  (default 100)\n"
           "  --choose-by F   when comparing: the figure a model is chosen by, aic (default), aicc or sc\n"
           "  --plots FILE    writes the study's pictures to FILE as a PDF of A4 pages: every subject's\n"
           "                  points and curve on one semilogarithmic picture and observed against\n"
           "                  predicted for all (for each model and criterion); then a page per fit\n"
           "                  with its curve on linear and semilogarithmic axes, its residuals against\n"
           "                  time, its coefficients with their SE and CV%, its status, and with --nca\n"
           "                  the λz points and line; last, the summary's main columns\n"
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
           "sorted by time, and needs " + std::to_string(MinFittedPoints) + " measured points after the dose; its rows may be\n"
           "scattered. DATA.csv given as - is read from standard input.\n"
           "Outputs are in the program's units (min, mkg/ml, mkg), and the summary's header names\n"
           "them: \"half_life_elimination (min)\".\n"
           "Without --report, --summary and --plots the summary goes to standard output. Outputs keep the\n"
           "order in which the subjects first appear, whatever the number of jobs. One output given as -\n"
           "goes to standard output. The files are written all or none: each takes its place only once\n"
           "every one is complete, so a file that cannot be written leaves the earlier ones as they were;\n"
           "no output may name the data file or another output's file.\n"
           "\n"
           "Exit status: 0 when every subject was fitted, 1 when any ended in an advice or a fault,\n"
           "2 for bad usage, a file that cannot be read or written, or running out of memory (then no\n"
           "output is changed).\n"
           "\n"
           "Comparing models: with several models or criteria the summary has one row per subject,\n"
           "model and criterion, in that order, with the columns model and criterion after subject and\n"
           "every column any of the models has (empty where a model has no such quantity); aicc (AIC\n"
           "corrected for few points) after aic; then largest_cv_percent; for the larger model of a\n"
           "nested pair (0 in 2, 1 in 3) the extra-sum-of-squares F test against the smaller one:\n"
           "f_against_model, f, f_df1, f_df2 and its p value f_p, meaningful only for least-squares\n"
           "fits (criterion 1); and chosen: yes for the model of lowest AIC (or --choose-by) among\n"
           "the subject's fits under that criterion whose status is ok and whose estimates are all\n"
           "identifiable, choice_note saying why a fit was not a candidate. The report names the\n"
           "subject, model and criterion above each fit's report, and a subject counts as fitted for\n"
           "the exit status when at least one of its fits is ok.\n"
           "\n"
           "Examples:\n"
           "  kinora-fit --model 3 --criterion 1 --report study.txt --summary summary.csv study.csv\n"
           "  kinora-fit --model 1 --criterion 1 --time-unit h --dose-unit mg theoph.csv\n"
           "  kinora-fit --model all --criterion 1 --summary models.csv study.csv\n"
           "  kinora-fit --nca nca.csv --route ev --auc-method linear-log study.csv\n";
}

// The command line after its checks. Once ParseArguments has run to its end, one of two states
// holds: models and criteria both have entries, or models is empty and both ncaPath and route are
// set. With help or version set it returned early, and everything else still has its default.
struct Arguments {
    std::vector<ModelKind> models;        // in model order, each once
    std::vector<FitCriterion> criteria;   // in criterion order, each once
    ChoiceRule rule;
    // The dose and the mean residence time stay texts, because StudyOptions takes them as texts.
    // Parsing them in ParseArguments serves to check them, and StudyRun reads the dose once more
    // as a number for the analysis.
    std::string doseText = StudyOptions{}.doseText;
    std::string mrtText = StudyOptions{}.mrtStartText;
    ReadingUnits units;
    unsigned jobs = AllCores();
    // An empty optional means that the output was not asked for. A path of "-" is a value like the
    // others here and stands for standard output.
    std::optional<QString> reportPath;
    std::optional<QString> summaryPath;
    std::optional<QString> ncaPath;
    // Left empty unless --route is given, so that StudyRun can tell a chosen route from none and
    // then take the route of the first model.
    std::optional<NcaRoute> route;
    AucMethod aucMethod = AucMethod::Linear;
    std::optional<QString> plotsPath;
    QString dataPath;  // "-" for standard input
    bool help = false;
    bool version = false;
};

// Thrown by the checks of the arguments and by Run when two outputs conflict. It is no
// std::exception, so main catches it by its own type, prints the message with a hint to --help and
// ends with status 2.
struct UsageError {
    std::string message;
};

// A whole number from `low` to `high`, or the usage error naming the option.
long WholeNumber(const std::string& option, const std::string& text, long low, long high)
{
    // Callers pass the option's name with its dashes, since it opens the message. An optional
    // without a value covers text that is no integer, and the bounds are tested only when there is
    // a value.
    const std::optional<std::int32_t> value = TryParseInteger(text);
    // A leading blank is refused here, whatever the parser makes of it. The test for an empty text
    // stands before front(), which may not be called on an empty string.
    if (!value || *value < low || *value > high || text.empty() || text.front() == ' ')
        throw UsageError{option + " wants a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'"};
    return *value;
}

// One of the names of a choice, or the usage error naming the option and the names.
template <std::size_t N>
std::size_t NamedChoice(const std::string& option, const std::string& text, const std::array<std::string_view, N>& names)
{
    // The result is the place of the name in the array, and the callers cast it straight to an
    // enum. The names must therefore stand in the order of the enum's values, counted from 0. The
    // comparison is exact, so "AIC" is not "aic".
    const auto at = std::find(names.begin(), names.end(), text);
    if (at != names.end())
        return static_cast<std::size_t>(at - names.begin());
    std::string list;
    // Sets ", " between the names and " or " before the last: for aic, aicc and sc, i = 1 gives ",
    // " and i = 2, where i + 1 == N, gives " or ", so the text reads "aic, aicc or sc".
    for (std::size_t i = 0; i < N; ++i)
        list.append(i == 0 ? "" : i + 1 == N ? " or " : ", ").append(names[i]);
    throw UsageError{option + " wants " + list + ", not '" + text + "'"};
}

// "all", or whole numbers from 0 to count − 1 separated by commas; in their order, each once.
template <typename Kind>
std::vector<Kind> Choices(const std::string& option, const std::string& text, int count)
{
    // One flag per value, so that repeats fall together and the order typed does not matter:
    // "3,1,3" sets flags 1 and 3 and gives 1, 3. The enum's values must run from 0 to count − 1,
    // since a flag's index is cast to Kind.
    std::vector<bool> given(static_cast<std::size_t>(count));
    if (text == "all")
        given.assign(given.size(), true);
    else
        for (std::size_t from = 0;;) {
            // Walks from comma to comma. For "1,3" the comma is at 1 and the item is "1"; then
            // from is 2, no comma is found, and the rest, "3", is the last item. An empty item, as
            // in "1,,3" or after a trailing comma, goes to WholeNumber and is refused there.
            const std::size_t comma = text.find(',', from);
            const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            given[static_cast<std::size_t>(WholeNumber(option, item, 0, count - 1))] = true;
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
    // Never empty for a count above 0: "all" sets every flag, and a list sets at least one or
    // throws. An empty list of models in Arguments therefore means that --model was not given.
    std::vector<Kind> kinds;
    for (int k = 0; k < count; ++k)
        if (given[static_cast<std::size_t>(k)])
            kinds.push_back(static_cast<Kind>(k));
    return kinds;
}

// The toolkit's parser reads the words, so a bad option is told in the same words as by `kinora`; the
// values are then checked here, since their ranges are the program's.
Arguments ParseArguments(int argc, char** argv)
{
    // The program's name stays in as the first word, because the parser takes the first word for
    // it and skips it.
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    // The value name is what makes the toolkit treat the option as one that takes a value. Without
    // it the option would be a bare switch and its value would count as a data file.
    const auto valued = [](const char* name) {
        return QCommandLineOption(QLatin1String(name), {}, QStringLiteral("value"));
    };
    const QCommandLineOption model = valued("model"), criterion = valued("criterion"), dose = valued("dose"),
                             mrt = valued("mrt"), jobs = valued("jobs"), report = valued("report"),
                             summary = valued("summary"), maxCv = valued("max-cv"), chooseBy = valued("choose-by"),
                             nca = valued("nca"), route = valued("route"), aucMethod = valued("auc-method"),
                             plots = valued("plots"), timeUnit = valued("time-unit"), concUnit = valued("conc-unit"),
                             doseUnit = valued("dose-unit");
    QCommandLineParser parser;
    parser.addOptions({help, version, model, criterion, dose, mrt, jobs, report, summary, maxCv, chooseBy, nca, route,
                       aucMethod, plots, timeUnit, concUnit, doseUnit});
    // parse() only reports a failure, where process() would print it and end the program itself.
    // So a bad option leaves by UsageError like the other usage faults, with the same hint and
    // status.
    if (!parser.parse(words))
        throw UsageError{parser.errorText().toStdString()};

    Arguments args;
    args.help = parser.isSet(help);
    args.version = parser.isSet(version);
    // Returns before the checks for missing options, so --help and --version work without a model
    // or a data file. An unknown option beside them is still an error, since the parse came first.
    if (args.help || args.version)
        return args;
    const auto text = [&parser](const QCommandLineOption& option) { return parser.value(option).toStdString(); };
    if (parser.isSet(model))
        args.models = Choices<ModelKind>("--model", text(model), ModelKindCount);
    if (parser.isSet(criterion))
        args.criteria = Choices<FitCriterion>("--criterion", text(criterion), FitCriterionCount);
    if (parser.isSet(maxCv)) {
        const std::string cv = text(maxCv);
        // from_chars reads a point whatever the locale. The end must be the end of the text, so
        // "50%" is refused. Written as !(value > 0), the test also turns away a NaN, for which
        // every such comparison is false, and isfinite turns away an infinity.
        double value = 0;
        const auto [end, ec] = std::from_chars(cv.data(), cv.data() + cv.size(), value);
        if (ec != std::errc() || end != cv.data() + cv.size() || !(value > 0) || !std::isfinite(value))
            throw UsageError{"--max-cv wants a percentage above 0, not '" + cv + "'"};
        args.rule.maxCvPercent = value;
    }
    if (parser.isSet(chooseBy)) {
        // In the order of ChoiceFigure, since the index found is cast to it. ChoiceFigureCount
        // fixes the array's size, so a figure added there without a word here would leave an empty
        // name at the end.
        static constexpr std::array<std::string_view, ChoiceFigureCount> Words = {"aic", "aicc", "sc"};
        args.rule.figure = static_cast<ChoiceFigure>(NamedChoice("--choose-by", text(chooseBy), Words));
    }
    if (parser.isSet(dose)) {
        // A dose of none or less would print volumes and clearances of none or of the wrong sign.
        args.doseText = text(dose);
        // The upper bound in the message needs no test of its own: a 32-bit integer can hold no
        // more than 2147483647.
        const std::optional<std::int32_t> mkg = TryParseInteger(args.doseText);
        if (!mkg || *mkg < 1 || args.doseText.front() == ' ')
            throw UsageError{"--dose wants a whole number of mkg from 1 to 2147483647, not '" + args.doseText + "'"};
    }
    if (parser.isSet(mrt)) {
        args.mrtText = text(mrt);
        // Called for its check alone. The number is dropped and the text is kept, because the
        // options of a fit take the text.
        WholeNumber("--mrt", args.mrtText, 0, MaxWholeMinutes);
    }
    // The pairs hold the addresses of the options, so no option is copied into the list. Each pair
    // ties an option to the quantity whose unit it names.
    for (const auto& [option, quantity] : {std::pair{&timeUnit, Quantity::Time},
                                           std::pair{&concUnit, Quantity::Concentration},
                                           std::pair{&doseUnit, Quantity::Dose}}) {
        if (!parser.isSet(*option))
            continue;
        const std::string name = text(*option);
        // The unit is stored before it is tested. A name that is not found throws at once, so args
        // with an empty unit for an option that was given never reaches the caller.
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
    if (parser.isSet(nca))
        args.ncaPath = parser.value(nca);
    if (parser.isSet(route))
        args.route = static_cast<NcaRoute>(NamedChoice("--route", text(route), NcaRouteNames));
    if (parser.isSet(aucMethod))
        args.aucMethod = static_cast<AucMethod>(NamedChoice("--auc-method", text(aucMethod), AucMethodNames));
    // The parser is asked whether --auc-method was given, since args.aucMethod has a default and
    // cannot tell. When both options stand without --nca, the message names --route.
    if (!args.ncaPath && (args.route || parser.isSet(aucMethod)))
        throw UsageError{std::string(args.route ? "--route" : "--auc-method") + " is for --nca"};
    if (parser.isSet(plots))
        args.plotsPath = parser.value(plots);
    const QStringList data = parser.positionalArguments();
    if (data.size() > 1)
        throw UsageError{"one data file only: " + data[0].toStdString() + " and " + data[1].toStdString()};
    // The analysis alone needs no model, but then the route; with models of both routes, the route too.
    if (args.models.empty() && args.ncaPath && !args.route)
        throw UsageError{"--nca without --model needs --route"};
    // Comparing each model with the first is enough: if none differs from it, they all share one
    // route, which StudyRun then takes from the first model. Models of both routes leave no single
    // route to take.
    if (args.ncaPath && !args.route && !args.models.empty() &&
        std::any_of(args.models.begin(), args.models.end(),
                    [&](ModelKind m) { return NcaRouteOf(m) != NcaRouteOf(args.models.front()); }))
        throw UsageError{"--nca with models of both routes needs --route"};
    // An analysis without models passes here, its route having been checked above. From here on,
    // having no models means that only the analysis is made.
    if (args.models.empty() && !args.ncaPath)
        throw UsageError{"--model is missing"};
    if (args.plotsPath && args.models.empty())
        throw UsageError{"--plots needs --model"};
    // Criteria are needed only with models. StudyRun multiplies the two counts, and an empty list
    // of criteria would make it zero and drop the fits silently.
    if (!args.models.empty() && args.criteria.empty())
        throw UsageError{"--criterion is missing"};
    if (data.isEmpty())
        throw UsageError{"the data file is missing"};
    args.dataPath = data[0];
    return args;
}

// Standard input read to its end: a pipe, so read here and not by the files' reading, which refuses one.
WholeFileReading ReadStandardInput()
{
    // Gives the same variant as TryReadWholeFile, so that Run treats both sources alike. A read
    // may bring fewer bytes than the buffer holds, and only 0 means the end. A read broken off by
    // a signal is tried again; any other failure discards what was read so far and returns the
    // system's words.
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

// A progress line on a terminal, once the work has taken a second: "kinora-fit: 5 of 20 subjects fitted".
class Progress {
public:
    // Shown only when standard error is a terminal, so a log to which it is redirected gets no
    // progress lines. The text behind `what` is not copied and must outlive the object; the
    // callers pass literals.
    Progress(std::size_t total, const char* what) : total_(total), what_(what), shown_(isatty(STDERR_FILENO) == 1) {}
    ~Progress()
    {
        // Wipes the line: back to its start, blanks over the widest line written, and back again,
        // so that the next message starts on a clear line. Nothing is sent when no line was shown.
        if (written_)
            std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void operator()(std::size_t done)
    {
        // The steady clock does not jump when the system's time is set. A run that ends within its
        // first second shows no line.
        if (!shown_ || std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1))
            return;
        const int n = std::fprintf(stderr, "\rkinora-fit: %zu of %zu %s", done, total_, what_);
        // fprintf gives the number of characters sent, the carriage return included: "kinora-fit:
        // 5 of 20 subjects fitted" is 35 and counts as 36, so the wiping covers one column more
        // than needed. A negative result, a failed write, counts as 0.
        width_ = std::max<std::size_t>(width_, n > 0 ? static_cast<std::size_t>(n) : 0);
        written_ = true;
    }

private:
    std::size_t total_;
    const char* what_;
    bool shown_;
    bool written_ = false;
    std::size_t width_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The study's PDF. Its pictures need the toolkit's painting and typefaces, and no display: they are
// drawn on the offscreen platform whatever the environment names, since kinora-fit shows no window.
QByteArray PlotsPdf(const std::vector<StudyPlotFit>& fits, const std::vector<std::vector<std::string>>& summary)
{
    // Must come before the QGuiApplication below, which reads the variable while it is being
    // built. Set later it would have no effect, and the program would try the platform of the
    // environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The toolkit keeps a reference to argc and uses argv for as long as it lives. Both are
    // declared before it, so they are destroyed after it.
    int argc = 1;
    char name[] = "kinora-fit";
    char* argv[] = {name, nullptr};
    // Made only when a PDF is drawn and gone when the function returns, so that a run without
    // --plots never starts the toolkit's graphics.
    const QGuiApplication toolkit(argc, argv);
    StudyPlotsOptions plots;
    Progress progress(fits.size(), "pages drawn");
    // The total handed over is not used, since Progress already knows it from the number of fits.
    // The lambda refers to the local progress, so plots may not outlive this function.
    plots.progress = [&progress](std::size_t done, std::size_t) { progress(done); };
    return StudyPlotsPdf(fits, summary, plots);
}

// What the PDF's pages keep of a fit: what they draw and what their tables show; not the report, which
// is written, the derived quantities, which the pages' summary does not show, the search or the
// residuals, which the pictures compute again from the points and coefficients.
// Each is let go with its room (assigning {} would keep the room).
void KeepForPages(SubjectFit& fit)
{
    // Work calls this only after the report and the summary row are made from the fit: both would
    // lack their content afterwards. A field that the pages come to need must not be cleared here.
    fit.reportLines = std::vector<std::string>();
    fit.quantities = std::vector<std::optional<double>>();
    fit.fit.search.reset();
    if (fit.statistics)
        fit.statistics->residuals = std::vector<ResidualRow>();
}

// A study's work, subject by subject as the reading hands them over: each subject fitted (under every
// model and criterion given) and analysed on the threads, its reports and rows written in the subjects'
// order as soon as it and those before it are done, so only the subjects in flight are held. The PDF,
// which draws every subject on its first pages, keeps what its pages show of each fit until the end.
class StudyRun {
public:
    // Holds references to args and outputs, so both must outlive the run. The members are built in
    // the order of their declaration, which is why PerTask() can read fitsPerSubject_ while
    // stream_ is being built. Two models under three criteria make 6 fits for a subject and so a
    // comparison; no models make 0, the analysis alone. The bolus named for a run without models
    // stands in for a route that ParseArguments has already made sure of.
    StudyRun(const Arguments& args, RunOutputs& outputs, std::size_t subjectCount)
        : args_(args), outputs_(outputs), fitsPerSubject_(args.models.size() * args.criteria.size()),
          comparing_(fitsPerSubject_ > 1),
          route_(args.route.value_or(args.models.empty() ? NcaRoute::IvBolus : NcaRouteOf(args.models.front()))),
          stream_(InOrderJobs(args.jobs, subjectCount, PerTask()), PerTask(),
                  [this](StudySubject&& subject) { return Work(std::move(subject)); },
                  [this](Done&& done) { Take(std::move(done)); },
                  [this](std::size_t subjects) {
                      // The stream counts subjects and the progress line counts fits: 5 subjects
                      // done at 6 fits each show as 30. Without fits there is no progress object,
                      // hence the test.
                      if (progress_)
                          (*progress_)(subjects * fitsPerSubject_);
                  })
    {
        // All that Work reads from the threads is set in this body and not changed later. Work
        // gets its subjects through Add, so these settings must be complete before the first Add.
        options_.doseText = args.doseText;
        options_.mrtStartText = args.mrtText;
        // Taken once for the run, so that the reports of all subjects carry the same date line
        // even if the run takes long.
        options_.dateLine = ReportDateLine(QDateTime::currentDateTime()).toStdString();
        if (const std::optional<std::int32_t> dose = TryParseInteger(args.doseText))
            dose_ = *dose;
        // The options must be filled before the table is made from them, and the header written
        // before the first row. For a comparison, the models and criteria travel in comparison_,
        // and options_ carries only the texts and the date.
        if (comparing_) {
            comparison_.models = args.models;
            comparison_.criteria = args.criteria;
            comparison_.rule = args.rule;
            comparisonSummary_.emplace(comparison_);
            outputs.WriteText(OutputKind::Summary, comparisonSummary_->Header());
        } else if (fitsPerSubject_ == 1) {
            options_.model = args.models.front();
            options_.criterion = args.criteria.front();
            summary_.emplace(options_.model, options_.criterion);
            outputs.WriteText(OutputKind::Summary, summary_->Header());
        }
        if (outputs.Has(OutputKind::Nca))
            outputs.WriteBytes(OutputKind::Nca, StudyNcaHeader());
        // The room is taken at once, since each subject leaves one entry in the list used. The
        // entries of keptNca_ stand in the same order as the kept fits or comparisons, so that
        // equal places belong to the same subject.
        if (outputs.Has(OutputKind::Plots)) {
            if (comparing_)
                keptComparisons_.reserve(subjectCount);
            else
                keptFits_.reserve(subjectCount);
            if (args.ncaPath)
                keptNca_.reserve(subjectCount);
        }
        // The total must be counted in fits, as the stream's callback above counts them. An
        // analysis alone gets no progress line.
        if (fitsPerSubject_ > 0)
            progress_.emplace(subjectCount * fitsPerSubject_, comparing_ ? "fits done" : "subjects fitted");
    }

    void Add(StudySubject&& subject) { stream_.Add(std::move(subject)); }

    // The subjects still in flight written, then the PDF; whether every subject was fitted.
    bool Finish()
    {
        // First of all, since the last subjects reach Take only through it: before it returns,
        // allFitted_ and the kept lists may still lack some of them.
        stream_.Finish();
        // Destroying the progress wipes its line, so that it does not mix with the one PlotsPdf
        // shows for its pages.
        progress_.reset();
        if (!outputs_.Has(OutputKind::Plots))
            return allFitted_;
        // A null pointer tells the pages that there is no analysis to draw, which is something
        // other than an empty list.
        const std::vector<NcaResult>* nca = args_.ncaPath ? &keptNca_ : nullptr;
        // Only the branch taken is evaluated. Both end in PlotsPdf with the fits to draw and the
        // cells of the summary's main columns, one from the kept comparisons, the other from the
        // kept fits.
        const QByteArray pdf =
            comparing_ ? PlotsPdf(StudyPlotFits(keptComparisons_, nca),
                                  ComparisonSummaryCells(keptComparisons_, comparison_,
                                                         ComparisonSummaryMainColumns(args_.models)))
                       : PlotsPdf(StudyPlotFits(keptFits_, options_, nca),
                                  StudySummaryCells(keptFits_, options_.model, options_.criterion,
                                                    StudySummaryMainColumns(options_.model)));
        // An empty PDF could not be drawn.
        if (pdf.isEmpty())
            throw CannotCreateFault(*args_.plotsPath, "The pictures could not be drawn");
        outputs_.WriteBytes(OutputKind::Plots, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
        return allFitted_;
    }

private:
    // What one subject leaves: the bytes of each output, made on the thread that did its work, and what
    // the pages keep of it.
    struct Done {
        // Stays true when there is nothing to fit, so that a run of the analysis alone ends with
        // status 0.
        bool fitted = true;
        std::string report, summary, nca;
        std::optional<SubjectFit> fit;              // under the one model and criterion
        std::optional<SubjectComparison> compared;  // under several
        std::optional<NcaResult> analysis;
    };

    // A fit is short beside the threads' meeting, an analysis shorter still: a task takes a few
    // neighbouring fits, or a run of analyses.
    std::size_t PerTask() const
    {
        // Aims at about 8 fits in a task: with one fit for a subject it takes 8 subjects, with 3
        // it takes 2, and with 12 the division gives 0, which the max raises to 1. The case of no
        // fits must be told apart first, as it would divide by zero.
        return fitsPerSubject_ == 0 ? NcaSubjectsPerTask : std::max<std::size_t>(1, 8 / fitsPerSubject_);
    }

    // On one of the threads.
    Done Work(StudySubject&& subject) const
    {
        // Several threads run this at once on the same object, so it changes no member and puts
        // its results into Done. Being const does not guard what the reference outputs_ leads to:
        // only Has and TextBytes are called on it here, and the writing is left to Take.
        Done done;
        const bool pages = outputs_.Has(OutputKind::Plots);
        if (comparing_) {
            // The subject is passed on without being moved, because the analysis further down
            // needs it again.
            SubjectComparison compared = CompareSubject(subject, options_, comparison_);
            done.fitted = compared.Succeeded();
            if (outputs_.Has(OutputKind::Report))
                done.report = outputs_.TextBytes(OutputKind::Report, ComparisonReport(compared));
            if (outputs_.Has(OutputKind::Summary))
                done.summary = outputs_.TextBytes(OutputKind::Summary, comparisonSummary_->Rows(compared));
            // Comes after the report and the rows, since KeepForPages empties parts they are made
            // from and the move then takes the rest.
            if (pages) {
                for (ComparedFit& fit : compared.fits)
                    KeepForPages(fit.fit);
                done.compared = std::move(compared);
            }
        } else if (summary_) {
            // The presence of summary_ is the sign of a run with one model and one criterion. When
            // neither branch is taken, no fit is made and only the analysis follows.
            SubjectFit fit = FitSubject(subject, options_);
            done.fitted = fit.Succeeded();
            if (outputs_.Has(OutputKind::Report))
                done.report = outputs_.TextBytes(OutputKind::Report, StudyReport(fit));
            if (outputs_.Has(OutputKind::Summary))
                done.summary = outputs_.TextBytes(OutputKind::Summary, summary_->Row(fit));
            if (pages) {
                KeepForPages(fit);
                done.fit = std::move(fit);
            }
        }
        if (args_.ncaPath) {
            // The analysis takes the route of the models (they share one) unless --route names it; the
            // pages show the same analysis.
            NcaResult analysis = SubjectNca(subject, route_, args_.aucMethod, dose_);
            // The analysis is made whenever --nca is given, its row first and the move after it,
            // because the move leaves nothing to write from.
            if (outputs_.Has(OutputKind::Nca))
                done.nca = StudyNcaRow(subject, analysis);
            if (pages)
                done.analysis = std::move(analysis);
        }
        return done;
    }

    // On the calling thread, in the subjects' order.
    void Take(Done&& done)
    {
        // One failed subject settles it for the whole run. In a comparison a subject's own result
        // is Succeeded() of the comparison, not of its single fits.
        allFitted_ = allFitted_ && done.fitted;
        outputs_.WriteBytes(OutputKind::Report, done.report);
        outputs_.WriteBytes(OutputKind::Summary, done.summary);
        outputs_.WriteBytes(OutputKind::Nca, done.nca);
        // At most one of fit and compared is set, and neither without --plots, so that the kept
        // lists stay empty and memory does not grow with the study.
        if (done.fit)
            keptFits_.push_back(std::move(*done.fit));
        if (done.compared)
            keptComparisons_.push_back(std::move(*done.compared));
        if (done.analysis)
            keptNca_.push_back(std::move(*done.analysis));
    }

    const Arguments& args_;
    RunOutputs& outputs_;
    std::size_t fitsPerSubject_;
    bool comparing_;
    NcaRoute route_;
    // The dose in mkg as a number, for the analysis; the fits take it as text from options_.
    std::optional<double> dose_;
    StudyOptions options_;
    ComparisonOptions comparison_;
    // At most one of the two tables is there: summary_ for a single fit per subject,
    // comparisonSummary_ for several, neither for the analysis alone. Work chooses its way by
    // comparing_ and then by summary_.
    std::optional<SummaryTable> summary_;
    std::optional<ComparisonSummaryTable> comparisonSummary_;
    bool allFitted_ = true;
    std::vector<SubjectFit> keptFits_;
    std::vector<SubjectComparison> keptComparisons_;
    std::vector<NcaResult> keptNca_;
    std::optional<Progress> progress_;
    InOrderStream<StudySubject, Done> stream_;  // last, so that its threads end before what they use
};

// The outputs the arguments name; without a report, a summary or a PDF, a fit's summary goes to
// standard output, unless the analysis does.
std::vector<NamedOutput> NamedOutputs(const Arguments& args)
{
    std::vector<NamedOutput> outputs;
    // The pairs hold pointers to the optionals, so *path asks whether a path was given and **path
    // is the path itself.
    for (const auto& [kind, path] : {std::pair{OutputKind::Report, &args.reportPath},
                                     std::pair{OutputKind::Summary, &args.summaryPath},
                                     std::pair{OutputKind::Nca, &args.ncaPath},
                                     std::pair{OutputKind::Plots, &args.plotsPath}})
        if (*path)
            outputs.push_back({kind, **path});
    // An empty optional also differs from "-", so the summary goes to standard output both without
    // --nca and with --nca to a file. With --nca - the analysis has standard output for itself,
    // and with the fit's other outputs absent no summary is written at all.
    if (!args.models.empty() && !args.reportPath && !args.summaryPath && !args.plotsPath &&
        args.ncaPath != QStringLiteral("-"))
        outputs.push_back({OutputKind::Summary, QStringLiteral("-")});
    return outputs;
}

// The course of a run: the arguments are checked, the data read whole, the subjects handed by
// ReadStudyFile to a StudyRun, which fits and writes them, and the outputs committed at the end.
// Faults of the files and the fits are told here; usage errors, lack of memory and system errors
// go up to main.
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
    const std::vector<NamedOutput> named = NamedOutputs(args);
    // Tested before the data is read and long before an output is made, so that a conflict costs
    // no work and touches no file.
    if (const std::optional<std::string> conflict = OutputsConflict(named, args.dataPath))
        throw UsageError{*conflict};

    const bool standardInput = args.dataPath == QLatin1String("-");
    // Used for the messages alone; the reading goes by args.dataPath.
    const std::string path = standardInput ? "standard input" : args.dataPath.toStdString();
    // The file's bytes stay while its subjects are handed over one by one.
    const WholeFileReading content = standardInput ? ReadStandardInput() : TryReadWholeFile(args.dataPath);
    if (const auto* unreadable = std::get_if<UnreadableFile>(&content)) {
        std::cerr << "kinora-fit: cannot read " << path << ": " << unreadable->reason << "\n";
        return ExitBadUsage;
    }
    // A reference into content and no copy. content is declared outside the try block and so
    // outlives the reader and the run, which work on views of these bytes.
    const QByteArray& bytes = std::get<QByteArray>(content);

    try {
        // The whole file is checked before the notes and the first subject, so that a file with an
        // error changes no output; the outputs are made once it is known to be sound.
        std::optional<RunOutputs> outputs;
        // Declared after outputs so that it is destroyed before it, also when an exception leaves
        // the block: the run holds a reference to the outputs, and its threads use them.
        std::optional<StudyRun> run;
        const StudyReceiver receiver{
            [&](const StudyNotes& notes) {
                // The notes come before the first subject, and the run must exist by then, since
                // the second function uses it without a test.
                if (!notes.ignoredColumns.empty()) {
                    std::string names;
                    for (const std::string& name : notes.ignoredColumns)
                        names += (names.empty() ? "" : ", ") + QuotedCell(name);
                    std::cerr << "kinora-fit: note: " << path << ": columns not read: " << names << "\n";
                }
                if (!notes.sortedSubjects.empty())
                    std::cerr << "kinora-fit: note: " << path << ": "
                              << SortedSubjectsNote(notes.sortedSubjects, Language::English) << "\n";
                // The outputs first, because the run takes a reference to them and writes its
                // headers while it is being built.
                outputs.emplace(named);
                run.emplace(args, *outputs, notes.subjectCount);
            },
            [&run](StudySubject&& subject) { run->Add(std::move(subject)); }};
        if (const std::optional<TableError> error =
                ReadStudyFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), StudySeparator,
                              args.units, receiver)) {
            // The place as compilers give it, as far as it is known: a whole-file problem has none.
            std::cerr << "kinora-fit: " << path;
            // A line of 0 means that the place is not known, and a column is added only to a known
            // line. A full place reads "study.csv:12:3: " before the message, a problem of the
            // whole file just "study.csv: ".
            if (error->line > 0)
                std::cerr << ":" << error->line << (error->column > 0 ? ":" + std::to_string(error->column) : "");
            std::cerr << ": " << error->Message(Language::English) << "\n";
            return ExitBadUsage;
        }
        // The order matters: Finish writes the last subjects and the PDF, the reset ends the run
        // and lets go of what it kept, and only then does Commit complete the outputs. A commit
        // made earlier would miss the last rows.
        const bool allFitted = run->Finish();
        run.reset();
        if (!outputs->Commit()) {
            std::cerr << "kinora-fit: cannot write to standard output\n";
            return ExitBadUsage;
        }
        // Subjects that were not fitted do not hold back the outputs, which are committed by now.
        // The status alone tells the caller.
        return allFitted ? ExitFitted : ExitNotAllFitted;
    } catch (const CannotCreateFault& fault) {
        // This handler must stand before the one for Fault, its base class, which would otherwise
        // catch the exception first and print the words without the reason.
        std::cerr << "kinora-fit: " << fault.Explained() << "\n";
    } catch (const Fault& fault) {
        std::cerr << "kinora-fit: " << fault.message() << "\n";
    }
    // Reached only after one of the two handlers above has printed its message.
    return ExitBadUsage;
}

}  // namespace

// The last place where an exception is caught, so that a failure ends with a message and status 2
// and not in std::terminate. The handlers share the return at the end.
int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "kinora-fit: " << error.message << "\nTry 'kinora-fit --help' for more.\n";
    } catch (const std::bad_alloc&) {
        // Only literal text is printed, so that telling of the shortage asks for no new string.
        std::cerr << "kinora-fit: out of memory: no output was changed\n";
    } catch (const std::system_error& error) {
        // no thread could be started, for one
        std::cerr << "kinora-fit: " << error.what() << ": no output was changed\n";
    }
    return ExitBadUsage;
}
