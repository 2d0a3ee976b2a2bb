#pragma once
// A whole study fitted subject by subject, each as a freshly started panel fits it, on several threads;
// its reports and its summary table. No windows: the command-line fitter is a thin shell over this.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/experiment.h"
#include "core/fit_statistics.h"
#include "core/fitting_sequence.h"
#include "core/pk_parameters.h"
#include "core/point_table_text.h"

namespace kinora {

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
// One line of the summary: the cells as CSV, ended with "\n".
std::string SummaryLine(const std::vector<std::string>& cells);

// task(i) for every i below `count`, on `jobs` threads; while they run, `progress` (when given) hears
// how many are done, from the calling thread, about five times a second.
// A task that throws stops the others from starting; the exception is thrown again here, once the
// threads have ended.
void ForEachInParallel(std::size_t count, unsigned jobs, const std::function<void(std::size_t i)>& task,
                       const std::function<void(std::size_t done)>& progress);

// task(i) for every i below `count` on `jobs` threads, and done(i) on the calling thread in the order
// of i, each as soon as its task and every one before it are through. No task starts `ahead` or more
// places after the first not yet done, so a task's result need only be kept from its task to its
// done(i), in a slot i % ahead. `progress` hears how many are done, as above; an exception thrown by
// a task or by done(i) stops the rest and is thrown again here.
void ForEachInOrder(std::size_t count, unsigned jobs, std::size_t ahead, const std::function<void(std::size_t i)>& task,
                    const std::function<void(std::size_t i)>& done,
                    const std::function<void(std::size_t done)>& progress);

// How far tasks run ahead of the results taken in order: enough that no thread waits on a slow one.
constexpr std::size_t InOrderWindow(unsigned jobs) { return 4 * static_cast<std::size_t>(std::max(jobs, 1u)); }

// make(i) for every i below `count` on `jobs` threads, `perTask` neighbours at a time, and take(i, what
// make(i) made) on the calling thread in the order of i as soon as it and those before it are ready:
// only a few are held at a time whatever the count. `progress` hears how many have been taken.
template <typename Made>
void MakeInOrder(std::size_t count, std::size_t perTask, unsigned jobs, const std::function<Made(std::size_t)>& make,
                 const std::function<void(std::size_t, Made&&)>& take,
                 const std::function<void(std::size_t done)>& progress = {})
{
    perTask = std::max<std::size_t>(perTask, 1);
    std::vector<std::vector<Made>> held(InOrderWindow(jobs));
    ForEachInOrder(
        (count + perTask - 1) / perTask, jobs, held.size(),
        [&](std::size_t t) {
            std::vector<Made>& made = held[t % held.size()];
            for (std::size_t i = t * perTask; i < std::min(count, (t + 1) * perTask); ++i)
                made.push_back(make(i));
        },
        [&](std::size_t t) {
            std::vector<Made>& made = held[t % held.size()];
            for (std::size_t i = 0; i < made.size(); ++i)
                take(t * perTask + i, std::move(made[i]));
            made.clear();
        },
        [&](std::size_t done) {
            if (progress)
                progress(std::min(count, done * perTask));
        });
}

// Every subject fitted on `jobs` threads; `make` turns each fit into what is kept of it (the lines to
// write, say) on the thread that fitted it, and `take` is given that on the calling thread in the
// subjects' order, as MakeInOrder gives it. `progress` hears the number of subjects taken.
template <typename Made>
void FitStudyInOrder(const std::vector<StudySubject>& subjects, const StudyOptions& options, unsigned jobs,
                     const std::function<Made(SubjectFit&&)>& make, const std::function<void(Made&&)>& take,
                     const std::function<void(std::size_t done)>& progress = {})
{
    // A few neighbouring subjects a task: a subject's fit is short beside the threads' meeting.
    MakeInOrder<Made>(
        subjects.size(), 8, jobs, [&](std::size_t i) { return make(FitSubject(subjects[i], options)); },
        [&](std::size_t, Made&& made) { take(std::move(made)); }, progress);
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
