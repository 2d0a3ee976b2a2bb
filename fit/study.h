#pragma once
// A whole study fitted subject by subject, each as a freshly started panel fits it, on several threads;
// its reports and its summary table. No windows: the command-line fitter is a thin shell over this.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/experiment.h"
#include "core/fit_statistics.h"
#include "core/fitting_sequence.h"
#include "core/pk_parameters.h"
#include "core/point_table_text.h"

namespace kinora {

// The decimal separator a study's numbers are read and written with; any would read the same numbers.
inline constexpr char StudySeparator = '.';

struct StudyOptions {
    ModelKind model = ModelKind::OneCompartment;
    FitCriterion criterion = FitCriterion::RelativeError;
    std::string doseText = StartFieldTexts.dose;          // as the panel's dose field holds it at start-up
    std::string mrtStartText = StartFieldTexts.mrtStart;  // as the MRT field holds it at start-up
    std::string dateLine;                                 // the first line of every report
};

struct SubjectFit {
    std::string id;
    ExperimentFit fit;
    std::string status;                   // "ok", "advice", or the words of what stopped it
    std::vector<std::string> reportLines;  // the report as far as it was composed; none without a fit
    std::vector<std::optional<double>> quantities;  // the model's derived quantities, in report order
    std::optional<FitStatistics> statistics;        // the least-squares statistics of a complete fit
    bool Succeeded() const { return status == "ok"; }
};

// What the panel gives for one subject: its fit and, after a complete fit, the report.
SubjectFit FitSubject(const StudySubject& subject, const StudyOptions& options);

// Every subject on `jobs` threads; the results keep the subjects' order. While the fit runs,
// `progress` (when given) hears the number of subjects done, from the calling thread, about five
// times a second.
std::vector<SubjectFit> FitStudy(const std::vector<StudySubject>& subjects, const StudyOptions& options,
                                 unsigned jobs, const std::function<void(std::size_t done)>& progress = {});

// One subject's report after a line naming its subject; lines end with "\n".
std::string StudyReport(const SubjectFit& fit);


// A subject's report as the report file holds it: `heading`, then the report's lines, or the words of
// what stopped the fit when there is no report; lines end with "\n".
std::string ReportSection(const std::string& heading, const SubjectFit& fit);

// The summary's columns: a name and what a subject's row holds there. Empty where the fit did not
// get that far.
struct SummaryColumn {
    std::string name;
    std::function<std::string(const SubjectFit&)> cell;
};
// The columns of the summary of a study fitted under `model`, in their order.
std::vector<SummaryColumn> SummaryColumns(ModelKind model, FitCriterion criterion);
// A derived quantity's column name, its unit in parentheses after it: "auc (mkg*min/ml)".
std::string QuantityColumnName(PkQuantity quantity);
// A column's name as it is asked for, without its unit: "auc" for "auc (mkg*min/ml)".
std::string ColumnNameWithoutUnit(const std::string& name);
// One line of the summary: the cells as CSV, ended with "\n".
std::string SummaryLine(const std::vector<std::string>& cells);

// The threads of an in-order run: work(slot) runs on one of `jobs` threads and take(slot) on the calling
// thread, task after task in the order they were queued, each as soon as it and those before it are
// through. At most `window` tasks are queued and not yet taken, each in a slot of its own (the nth task
// in slot n % window), so what a task holds need only be kept in its slot from its work to its take.
// While the calling thread waits, and at most as often between its takes, `progress` hears from it about
// five times a second. A work or a take that throws stops the rest, and the exception is thrown again on
// the calling thread; the threads end with the object.
class InOrderThreads {
public:
    InOrderThreads(unsigned jobs, std::size_t window, std::function<void(std::size_t slot)> work,
                   std::function<void(std::size_t slot)> take, std::function<void()> progress);
    ~InOrderThreads();
    InOrderThreads(const InOrderThreads&) = delete;
    InOrderThreads& operator=(const InOrderThreads&) = delete;

    // The slot of the next task, once one is free: while the window is full, the oldest is waited for
    // and taken. The caller fills the slot, then queues it.
    std::size_t FreeSlot();
    void Queue();
    // Every queued task taken.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How far tasks run ahead of the results taken in order: enough that no thread waits on a slow one.
constexpr std::size_t InOrderWindow(unsigned jobs) { return 4 * static_cast<std::size_t>(std::max(jobs, 1u)); }

// The threads for `items` items made `perTask` at a time: no more than `jobs`, nor than the tasks, and one
// at least.
constexpr unsigned InOrderJobs(unsigned jobs, std::size_t items, std::size_t perTask)
{
    perTask = std::max<std::size_t>(perTask, 1);
    const std::size_t tasks = std::max<std::size_t>((items + perTask - 1) / perTask, 1);
    return static_cast<unsigned>(std::min<std::size_t>(std::max(jobs, 1u), tasks));
}

// Items handed in one by one on the calling thread, made on `jobs` threads `perTask` neighbours at a
// time, and what each made taken on the calling thread in the order they were handed in, as soon as it
// and those before it are ready. Handing one in waits, taking what is ready, while a window of tasks is
// held (`window` tasks, InOrderWindow(jobs) when none is given), so only a few items are held at a time
// however many come. `progress` hears how many have been taken. A make or a take that throws stops the
// rest, and Add or Finish throws it.
template <typename Item, typename Made>
class InOrderStream {
public:
    InOrderStream(unsigned jobs, std::size_t perTask, std::function<Made(Item&&)> make,
                  std::function<void(Made&&)> take, std::function<void(std::size_t taken)> progress = {},
                  std::size_t window = 0)
        : perTask_(std::max<std::size_t>(perTask, 1)), make_(std::move(make)), take_(std::move(take)),
          progress_(std::move(progress)), slots_(window > 0 ? window : InOrderWindow(jobs)),
          threads_(jobs, slots_.size(), [this](std::size_t slot) { Work(slot); },
                   [this](std::size_t slot) { Take(slot); }, [this] {
                       if (progress_)
                           progress_(taken_);
                   })
    {
    }

    void Add(Item item)
    {
        if (!filling_) {
            filling_ = &slots_[threads_.FreeSlot()];
            filling_->items.reserve(perTask_);
        }
        filling_->items.push_back(std::move(item));
        if (filling_->items.size() == perTask_)
            QueueFilled();
    }

    void Finish()
    {
        if (filling_)
            QueueFilled();
        threads_.Finish();
    }

private:
    struct Slot {
        std::vector<Item> items;
        std::vector<Made> made;
    };

    void QueueFilled()
    {
        filling_ = nullptr;
        threads_.Queue();
    }
    void Work(std::size_t slot)
    {
        Slot& s = slots_[slot];
        s.made.reserve(s.items.size());
        for (Item& item : s.items)
            s.made.push_back(make_(std::move(item)));
        s.items = {};
    }
    void Take(std::size_t slot)
    {
        Slot& s = slots_[slot];
        for (Made& made : s.made) {
            take_(std::move(made));
            ++taken_;
        }
        s.made = {};
    }

    std::size_t perTask_;
    std::function<Made(Item&&)> make_;
    std::function<void(Made&&)> take_;
    std::function<void(std::size_t)> progress_;
    std::vector<Slot> slots_;
    Slot* filling_ = nullptr;  // the slot being filled, not yet queued
    std::size_t taken_ = 0;
    InOrderThreads threads_;  // last, so that the threads end before what they use
};

// make(i) for every i below `count` on `jobs` threads, `perTask` neighbours at a time, and take(i, what
// make(i) made) on the calling thread in the order of i, as InOrderStream takes them.
template <typename Made>
void MakeInOrder(std::size_t count, std::size_t perTask, unsigned jobs, const std::function<Made(std::size_t)>& make,
                 const std::function<void(std::size_t, Made&&)>& take,
                 const std::function<void(std::size_t done)>& progress = {})
{
    std::size_t taken = 0;
    InOrderStream<std::size_t, Made> stream(
        InOrderJobs(jobs, count, perTask), perTask, make,
        [&](Made&& made) { take(taken++, std::move(made)); }, progress);
    for (std::size_t i = 0; i < count; ++i)
        stream.Add(i);
    stream.Finish();
}

// The summary, line by line as the fits come: a header line, then one CSV row per subject: the fit, the
// derived quantities, and the least-squares statistics (WRSS, s, R², AIC, SC, and the SE and CV% of each
// estimated parameter). The header names each column's unit, the program's own, in parentheses after
// its name: "A (mkg/ml)".
class SummaryTable {
public:
    SummaryTable(ModelKind model, FitCriterion criterion);
    std::string Header() const;
    std::string Row(const SubjectFit& fit) const;

private:
    std::vector<SummaryColumn> columns_;
};

// The summary's main columns: the subject, its status, the model's coefficients, the error shown and
// the main least-squares figures.
std::vector<std::string> StudySummaryMainColumns(ModelKind model);

// The summary's cells of the columns named (by their names without the unit), header first, in the
// summary's own words; a name the summary does not have for `model` is left out.
std::vector<std::vector<std::string>> StudySummaryCells(const std::vector<SubjectFit>& fits, ModelKind model,
                                                        FitCriterion criterion,
                                                        const std::vector<std::string>& columnNames);

}  // namespace kinora
