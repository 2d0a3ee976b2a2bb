#include "fit/study.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>

#include "core/fault.h"
#include "report/report.h"

namespace kinora {

namespace {

// The decimal separator kinora-fit writes the points with; any would read the same numbers.
constexpr char StudySeparator = '.';

class ReportLines final : public ReportLineSink {
public:
    explicit ReportLines(std::vector<std::string>& lines) : lines_(lines) {}
    void AppendLine(std::string_view line) override { lines_.emplace_back(line); }

private:
    std::vector<std::string>& lines_;
};

// The derived quantities as the report composes them, each in its place in the model's report order.
class QuantityValues final : public PkParameterSink {
public:
    QuantityValues(ModelKind model, std::vector<std::optional<double>>& values)
        : order_(PkQuantities(model)), values_(values)
    {
    }
    void Receive(PkQuantity quantity, double value) override
    {
        const auto at = std::find(order_.begin(), order_.end(), quantity);
        if (at != order_.end())
            values_[static_cast<std::size_t>(at - order_.begin())] = value;
    }

private:
    std::span<const PkQuantity> order_;
    std::vector<std::optional<double>>& values_;
};

std::string StatusOf(const ExperimentFit& fit)
{
    switch (fit.status) {
    case FitStatus::Fitted: return "ok";
    case FitStatus::Advice: return "advice";
    case FitStatus::TooFewPoints: return "fewer than " + std::to_string(MinFittedPoints) + " measured points";
    case FitStatus::RowsIncomplete:
    case FitStatus::Fault: break;
    }
    return fit.message;
}

// The report of a complete fit, as "Отчет..." composes it, and the derived quantities of its lines; a
// fault ends it and becomes the status.
void Report(SubjectFit& result, const StudyOptions& options, const std::string& doseText)
{
    const ReportInput input{options.model, options.dateLine, doseText, options.mrtStartText};
    ReportLines lines(result.reportLines);
    QuantityValues values(options.model, result.quantities);
    try {
        ComposeReport(input, result.fit.state, lines, &values);
    } catch (const Fault& fault) {
        result.status = fault.message();
    }
}

// The shortest text that reads back as the same number, with a point: scripts read the summary's cells
// exactly as computed.
std::string RoundTripText(double value)
{
    std::array<char, 32> text{};
    const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() ? std::string(text.data(), end) : std::string();
}

// A CSV cell, in quotes when it holds a separator, a quote, a line break or blanks at its ends.
std::string CsvCell(std::string_view text)
{
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote)
        return std::string(text);
    std::string cell = "\"";
    for (char c : text) {
        if (c == '"')
            cell.push_back('"');
        cell.push_back(c);
    }
    return cell + "\"";
}

// The summary's columns: a name and what a subject's row holds there. Empty where the fit did not
// get that far.
struct SummaryColumn {
    std::string name;
    std::function<std::string(const SubjectFit&)> cell;
};

bool Fitted(const SubjectFit& s) { return s.fit.status == FitStatus::Fitted; }

std::function<std::string(const SubjectFit&)> ParameterCell(Parameter p)
{
    return [p](const SubjectFit& s) { return Fitted(s) ? RoundTripText(s.fit.state.params[p]) : std::string(); };
}

// The parameters' column names, by Parameter.
constexpr std::array<const char*, ParameterCount> ParameterNames = {"A", "alpha", "B", "beta", "k"};

std::string OptionalRoundTripText(const std::optional<double>& value)
{
    return value ? RoundTripText(*value) : std::string();
}

std::function<std::string(const SubjectFit&)> StatisticCell(std::optional<double> FitStatistics::*figure)
{
    return [figure](const SubjectFit& s) {
        return s.statistics ? OptionalRoundTripText(*s.statistics.*figure) : std::string();
    };
}

// The standard error or the CV% of one estimated parameter.
std::function<std::string(const SubjectFit&)> EstimateCell(Parameter p, std::optional<double> ParameterEstimate::*figure)
{
    return [p, figure](const SubjectFit& s) {
        if (s.statistics)
            for (const ParameterEstimate& estimate : s.statistics->estimates)
                if (estimate.parameter == p)
                    return OptionalRoundTripText(estimate.*figure);
        return std::string();
    };
}

// The column names of the derived quantities, by PkQuantity.
constexpr std::array<const char*, 18> QuantityNames = {
    "half_life_absorption", "half_life_distribution", "half_life_elimination", "absorption_rate",
    "elimination_rate",     "k21",                    "k12",                   "time_of_maximum",
    "maximum_concentration", "distribution_volume",   "central_volume",        "kinetic_volume",
    "stationary_volume",    "clearance",              "clearance2",            "auc",
    "mrt",                  "mrt_from",
};
static_assert(QuantityNames.size() == static_cast<std::size_t>(PkQuantity::MeanResidenceTimeFrom) + 1);

// The units of the program's figures, as the summary's header names them after each column's name.
constexpr std::string_view Concentration = "mkg/ml", PerMinute = "1/min", Minutes = "min", Millilitres = "ml",
                           MillilitresPerMinute = "ml/min", Squares = "(mkg/ml)^2";
// By PkQuantity.
constexpr std::array<std::string_view, 18> QuantityUnits = {
    Minutes, Minutes, Minutes, PerMinute, PerMinute, PerMinute, PerMinute, Minutes, Concentration, Millilitres,
    Millilitres, Millilitres, Millilitres, MillilitresPerMinute, MillilitresPerMinute, "mkg*min/ml", Minutes, Minutes,
};

std::string_view ParameterUnit(Parameter p) { return IsRate(p) ? PerMinute : Concentration; }

// The error's unit is its criterion's: none for the relative error, the squares for least squares.
std::string_view ErrorUnit(FitCriterion criterion)
{
    switch (criterion) {
    case FitCriterion::RelativeError: break;
    case FitCriterion::LeastSquares: return Squares;
    case FitCriterion::Chebyshev: return Concentration;
    }
    return {};
}

// A column's name as the header writes it: today's name, then its unit in parentheses when it has one.
std::string WithUnit(std::string name, std::string_view unit)
{
    return unit.empty() ? name : name + " (" + std::string(unit) + ")";
}

std::vector<SummaryColumn> SummaryColumns(ModelKind model, FitCriterion criterion)
{
    std::vector<SummaryColumn> columns = {
        {"subject", [](const SubjectFit& s) { return s.id; }},
        {"status", [](const SubjectFit& s) { return s.status; }},
    };
    for (Parameter p : AllParameters)
        columns.push_back({WithUnit(ParameterNames[static_cast<std::size_t>(p)], ParameterUnit(p)), ParameterCell(p)});
    columns.insert(columns.end(), {
        {WithUnit("error_x100", ErrorUnit(criterion)),
         [](const SubjectFit& s) { return Fitted(s) ? s.fit.errorText : std::string(); }},
        {"trials", [](const SubjectFit& s) { return Fitted(s) ? std::to_string(s.fit.trials) : std::string(); }},
    });
    const std::span<const PkQuantity> quantities = PkQuantities(model);
    for (std::size_t q = 0; q < quantities.size(); ++q)
        columns.push_back({WithUnit(QuantityNames[static_cast<std::size_t>(quantities[q])],
                                    QuantityUnits[static_cast<std::size_t>(quantities[q])]),
                           [q](const SubjectFit& s) {
                               return q < s.quantities.size() && s.quantities[q] ? RoundTripText(*s.quantities[q])
                                                                                 : std::string();
                           }});
    columns.insert(columns.end(), {
        {WithUnit("wrss", Squares), StatisticCell(&FitStatistics::wrss)},
        {WithUnit("s", Concentration), StatisticCell(&FitStatistics::residualStandardError)},
        {"r_squared", StatisticCell(&FitStatistics::rSquared)},
        {"aic", StatisticCell(&FitStatistics::aic)},
        {"sc", StatisticCell(&FitStatistics::schwarzCriterion)},
    });
    for (Parameter p : ModelParameters(model)) {
        const std::string name = ParameterNames[static_cast<std::size_t>(p)];
        columns.push_back({WithUnit("se_" + name, ParameterUnit(p)), EstimateCell(p, &ParameterEstimate::standardError)});
        columns.push_back({"cv_percent_" + name, EstimateCell(p, &ParameterEstimate::cvPercent)});
    }
    return columns;
}

}  // namespace

SubjectFit FitSubject(const StudySubject& subject, const StudyOptions& options)
{
    SubjectFit result;
    result.id = subject.id;
    result.quantities.resize(PkQuantities(options.model).size());
    try {
        result.fit = FitOnFreshPanel(subject.table, StudySeparator, options.model, options.criterion);
        result.status = StatusOf(result.fit);
        if (result.fit.status == FitStatus::Fitted) {
            // The weights are those the search read; the statistics come first, since the report may fail.
            result.statistics = ComputeFitStatistics(options.model, result.fit.state.experiment, result.fit.state.params);
            Report(result, options, subject.doseText.value_or(options.doseText));
        }
    } catch (const std::exception& failure) {
        // not a fault of the computation (memory, most likely): this subject fails, the others go on
        result.fit.status = FitStatus::Fault;
        result.status = failure.what();
    }
    return result;
}

std::vector<SubjectFit> FitStudy(const std::vector<StudySubject>& subjects, const StudyOptions& options,
                                 unsigned jobs, const std::function<void(std::size_t)>& progress)
{
    std::vector<SubjectFit> fits(subjects.size());
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::mutex mutex;
    std::condition_variable finished;
    const auto work = [&] {
        for (std::size_t i; (i = next++) < subjects.size();) {
            fits[i] = FitSubject(subjects[i], options);
            const std::lock_guard lock(mutex);
            if (++done == subjects.size())
                finished.notify_all();
        }
    };
    const unsigned threads = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(subjects.size(), 1));
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(work);
    {
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(200), [&] { return done == subjects.size(); }))
            if (progress) {
                const std::size_t now = done;
                lock.unlock();
                progress(now);
                lock.lock();
            }
    }
    workers.clear();  // joins
    return fits;
}

std::string StudyReports(const std::vector<SubjectFit>& fits)
{
    std::string text;
    for (const SubjectFit& s : fits) {
        text += "Subject: " + s.id + "\n";
        if (s.reportLines.empty())
            text += (s.fit.message.empty() ? s.status : s.fit.message) + "\n";
        for (const std::string& line : s.reportLines)
            text += line + "\n";
    }
    return text;
}

std::string StudySummary(const std::vector<SubjectFit>& fits, ModelKind model, FitCriterion criterion)
{
    const std::vector<SummaryColumn> columns = SummaryColumns(model, criterion);
    const auto row = [&columns](const auto& cellOf) {
        std::string line;
        for (std::size_t c = 0; c < columns.size(); ++c)
            line += (c ? "," : "") + CsvCell(cellOf(columns[c]));
        return line + "\n";
    };
    std::string text = row([](const SummaryColumn& column) { return column.name; });
    for (const SubjectFit& s : fits)
        text += row([&s](const SummaryColumn& column) { return column.cell(s); });
    return text;
}

}  // namespace kinora
