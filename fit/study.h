#pragma once
// A whole study fitted subject by subject, each as a freshly started panel fits it, on several threads;
// its reports and its summary table. No windows: the command-line fitter is a thin shell over this.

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

// The reports one after another, each after a line naming its subject; lines end with "\n".
std::string StudyReports(const std::vector<SubjectFit>& fits);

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
void ForEachInParallel(std::size_t count, unsigned jobs, const std::function<void(std::size_t i)>& task,
                       const std::function<void(std::size_t done)>& progress);

// The summary: a header line, then one CSV row per subject: the fit, the derived quantities, and the
// least-squares statistics (WRSS, s, R², AIC, SC, and the SE and CV% of each estimated parameter). The
// header names each column's unit, the program's own, in parentheses after its name: "A (mkg/ml)".
std::string StudySummary(const std::vector<SubjectFit>& fits, ModelKind model, FitCriterion criterion);

// The summary's main columns: the subject, its status, the model's coefficients, the error shown and
// the main least-squares figures.
std::vector<std::string> StudySummaryMainColumns(ModelKind model);

// The summary's cells of the columns named (by their names without the unit), header first, in the
// summary's own words; a name the summary does not have for `model` is left out.
std::vector<std::vector<std::string>> StudySummaryCells(const std::vector<SubjectFit>& fits, ModelKind model,
                                                        FitCriterion criterion,
                                                        const std::vector<std::string>& columnNames);

}  // namespace kinora
