#include "fit/study.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <new>
#include <mutex>
#include <span>
#include <thread>

#include "core/fault.h"
#include "core/fit_messages.h"
#include "core/units.h"
#include "fit/csv_text.h"
#include "report/report.h"

namespace kinora {

namespace {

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
    case FitStatus::Abandoned: return "abandoned";
    case FitStatus::TooFewPoints:
    case FitStatus::RowsIncomplete:
    case FitStatus::Fault: break;
    }
    return std::string(EnglishWords(fit.message));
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


bool Fitted(const SubjectFit& s) { return s.fit.status == FitStatus::Fitted; }

std::function<std::string(const SubjectFit&)> ParameterCell(Parameter p)
{
    return [p](const SubjectFit& s) { return Fitted(s) ? RoundTripText(s.fit.state.params[p]) : std::string(); };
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

// The error's unit is its criterion's: none for the relative error, the squares for least squares.
std::string_view ErrorUnit(FitCriterion criterion)
{
    switch (criterion) {
    case FitCriterion::RelativeError: break;
    case FitCriterion::LeastSquares: return unit_names::SquaredConcentration;
    case FitCriterion::Chebyshev: return unit_names::Concentration;
    }
    return {};
}

// A column's name as the header writes it: today's name, then its unit in parentheses when it has one.
std::string WithUnit(std::string name, std::string_view unit)
{
    return unit.empty() ? name : name + " (" + std::string(unit) + ")";
}

}  // namespace

std::string ColumnNameWithoutUnit(const std::string& name) { return name.substr(0, name.find(" (")); }

std::string QuantityColumnName(PkQuantity quantity)
{
    return WithUnit(std::string(QuantityName(quantity)), QuantityUnit(quantity));
}

std::vector<SummaryColumn> SummaryColumns(ModelKind model, FitCriterion criterion)
{
    std::vector<SummaryColumn> columns = {
        {"subject", [](const SubjectFit& s) { return s.id; }},
        {"status", [](const SubjectFit& s) { return s.status; }},
    };
    for (Parameter p : AllParameters)
        columns.push_back({WithUnit(std::string(Describe(p).name), ParameterUnit(p)), ParameterCell(p)});
    columns.insert(columns.end(), {
        {WithUnit("error_x100", ErrorUnit(criterion)),
         [](const SubjectFit& s) { return Fitted(s) ? s.fit.errorText : std::string(); }},
        {"trials", [](const SubjectFit& s) { return Fitted(s) ? std::to_string(s.fit.trials) : std::string(); }},
    });
    const std::span<const PkQuantity> quantities = PkQuantities(model);
    for (std::size_t q = 0; q < quantities.size(); ++q)
        columns.push_back({QuantityColumnName(quantities[q]), [q](const SubjectFit& s) {
                               return q < s.quantities.size() ? OptionalRoundTripText(s.quantities[q]) : std::string();
                           }});
    columns.insert(columns.end(), {
        {WithUnit("wrss", unit_names::SquaredConcentration), StatisticCell(&FitStatistics::wrss)},
        {WithUnit("s", unit_names::Concentration), StatisticCell(&FitStatistics::residualStandardError)},
        {"r_squared", StatisticCell(&FitStatistics::rSquared)},
        {"aic", StatisticCell(&FitStatistics::aic)},
        {"sc", StatisticCell(&FitStatistics::schwarzCriterion)},
    });
    for (Parameter p : ModelParameters(model)) {
        const std::string name(Describe(p).name);
        columns.push_back({WithUnit("se_" + name, ParameterUnit(p)), EstimateCell(p, &ParameterEstimate::standardError)});
        columns.push_back({"cv_percent_" + name, EstimateCell(p, &ParameterEstimate::cvPercent)});
    }
    return columns;
}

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
            if (!result.Succeeded())
                result.statistics.reset();  // a fit whose report fails has no statistics to stand by
        }
    } catch (const std::bad_alloc&) {
        throw;  // the run stops and says so: a study short of memory is no study with one failed subject
    } catch (const std::exception& failure) {
        // not a fault of the computation: this subject fails, the others go on
        result.fit.status = FitStatus::Fault;
        result.status = failure.what();
    }
    return result;
}

struct InOrderThreads::State {
    std::size_t window;
    std::function<void(std::size_t)> work, take;
    std::function<void()> progress;
    std::mutex mutex;
    // Each wakes only whom it concerns: the calling thread when the task it waits for is through, a
    // waiting worker when a task is queued.
    std::condition_variable through, queued;
    std::vector<char> finished;  // by slot
    std::size_t added = 0, started = 0, taken = 0;  // tasks queued, begun by a worker, taken
    unsigned idle = 0;                               // workers waiting for a task
    bool stopping = false;                           // a work failed, or the threads are to end
    std::exception_ptr failure;  // the first work's that failed, thrown again on the calling thread
    std::chrono::steady_clock::time_point heard = std::chrono::steady_clock::now();  // progress last told
    std::vector<std::thread> workers;

    ~State()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        queued.notify_all();
        for (std::thread& worker : workers)
            worker.join();
    }

    void Work()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            queued.wait(lock, [&] { return stopping || started < added; });
            --idle;
            if (stopping)
                return;
            const std::size_t slot = started++ % window;
            lock.unlock();
            try {
                work(slot);
            } catch (...) {
                lock.lock();
                if (!failure)
                    failure = std::current_exception();
                stopping = true;
                queued.notify_all();
                through.notify_one();
                return;
            }
            lock.lock();
            finished[slot] = 1;
            if (slot == taken % window)
                through.notify_one();
        }
    }

    void Tell(std::unique_lock<std::mutex>& lock)
    {
        if (!progress || std::chrono::steady_clock::now() - heard < std::chrono::milliseconds(200))
            return;
        heard = std::chrono::steady_clock::now();
        lock.unlock();
        progress();
        lock.lock();
    }

    // Waits for the oldest task and takes it.
    void TakeOldest()
    {
        std::unique_lock lock(mutex);
        char& isThrough = finished[taken % window];
        while (!through.wait_for(lock, std::chrono::milliseconds(200), [&] { return failure || isThrough; }))
            Tell(lock);
        if (failure)
            std::rethrow_exception(failure);
        isThrough = 0;
        lock.unlock();
        take(taken % window);
        lock.lock();
        ++taken;
        Tell(lock);
    }
};

InOrderThreads::InOrderThreads(unsigned jobs, std::size_t window, std::function<void(std::size_t)> work,
                               std::function<void(std::size_t)> take, std::function<void()> progress)
    : state_(std::make_unique<State>())
{
    state_->window = std::max<std::size_t>(window, 1);
    state_->work = std::move(work);
    state_->take = std::move(take);
    state_->progress = std::move(progress);
    state_->finished.resize(state_->window);
    const unsigned threads = std::max(jobs, 1u);
    state_->workers.reserve(threads);
    // A thread that cannot be started leaves those started to end with the state.
    for (unsigned t = 0; t < threads; ++t)
        state_->workers.emplace_back([state = state_.get()] { state->Work(); });
}

InOrderThreads::~InOrderThreads() = default;

std::size_t InOrderThreads::FreeSlot()
{
    while (state_->added - state_->taken >= state_->window)
        state_->TakeOldest();
    return state_->added % state_->window;
}

void InOrderThreads::Queue()
{
    bool waiting = false;
    {
        const std::lock_guard lock(state_->mutex);
        ++state_->added;
        waiting = state_->idle > 0;
    }
    if (waiting)
        state_->queued.notify_one();
}

void InOrderThreads::Finish()
{
    while (state_->taken < state_->added)
        state_->TakeOldest();
}

std::vector<SubjectFit> FitStudy(const std::vector<StudySubject>& subjects, const StudyOptions& options,
                                 unsigned jobs, const std::function<void(std::size_t)>& progress)
{
    // Every fit is kept in its place, so every subject may be in flight at once, in a slot of its own:
    // no thread waits for a slow one.
    std::vector<SubjectFit> fits(subjects.size());
    std::size_t taken = 0;
    InOrderThreads threads(
        InOrderJobs(jobs, subjects.size(), 1),
        std::max<std::size_t>(subjects.size(), 1),
        [&](std::size_t i) { fits[i] = FitSubject(subjects[i], options); }, [&](std::size_t) { ++taken; },
        [&] {
            if (progress)
                progress(taken);
        });
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        threads.FreeSlot();
        threads.Queue();
    }
    threads.Finish();
    return fits;
}

std::string ReportSection(const std::string& heading, const SubjectFit& s)
{
    std::string text = heading + "\n";
    if (s.reportLines.empty())
        text += (s.fit.message.empty() ? s.status : std::string(EnglishWords(s.fit.message))) + "\n";
    for (const std::string& line : s.reportLines)
        text += line + "\n";
    return text;
}

std::string StudyReport(const SubjectFit& fit) { return ReportSection("Subject: " + fit.id, fit); }

std::string SummaryLine(const std::vector<std::string>& cells)
{
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c)
        line += (c ? "," : "") + CsvCell(cells[c]);
    return line + "\n";
}

SummaryTable::SummaryTable(ModelKind model, FitCriterion criterion) : columns_(SummaryColumns(model, criterion)) {}

std::string SummaryTable::Header() const
{
    std::vector<std::string> cells;
    for (const SummaryColumn& column : columns_)
        cells.push_back(column.name);
    return SummaryLine(cells);
}

std::string SummaryTable::Row(const SubjectFit& fit) const
{
    std::vector<std::string> cells;
    for (const SummaryColumn& column : columns_)
        cells.push_back(column.cell(fit));
    return SummaryLine(cells);
}

std::vector<std::string> StudySummaryMainColumns(ModelKind model)
{
    std::vector<std::string> columns = {"subject", "status"};
    for (const Parameter p : ModelParameters(model))
        columns.emplace_back(Describe(p).name);
    for (const char* name : {"error_x100", "wrss", "r_squared", "aic"})
        columns.emplace_back(name);
    return columns;
}

std::vector<std::vector<std::string>> StudySummaryCells(const std::vector<SubjectFit>& fits, ModelKind model,
                                                        FitCriterion criterion,
                                                        const std::vector<std::string>& columnNames)
{
    // A column is asked for by its name without its unit.
    std::vector<SummaryColumn> chosen;
    const std::vector<SummaryColumn> columns = SummaryColumns(model, criterion);
    for (const std::string& name : columnNames)
        for (const SummaryColumn& column : columns)
            if (ColumnNameWithoutUnit(column.name) == name)
                chosen.push_back(column);
    std::vector<std::vector<std::string>> cells(1);
    for (const SummaryColumn& column : chosen)
        cells.front().push_back(column.name);
    for (const SubjectFit& s : fits) {
        std::vector<std::string>& row = cells.emplace_back();
        for (const SummaryColumn& column : chosen)
            row.push_back(column.cell(s));
    }
    return cells;
}

}  // namespace kinora
