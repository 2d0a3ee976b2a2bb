#pragma once
// A whole study fitted subject by subject, each as a freshly started panel fits it, on several threads;
// its reports and its summary table. No windows: the command-line fitter is a thin shell over this.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/fit_statistics.h"
#include "core/fitting_sequence.h"
#include "core/pk_parameters.h"
#include "core/point_table_text.h"

namespace kinora {

struct StudyOptions {
    ModelKind model = ModelKind::OneCompartment;
    FitCriterion criterion = FitCriterion::RelativeError;
    std::string doseText = "100000";  // as the panel's dose field holds it at start-up
    std::string mrtStartText = "480";  // as the MRT field holds it at start-up
    std::string dateLine;              // the first line of every report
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

// The summary: a header line, then one CSV row per subject: the fit, the derived quantities, and the
// least-squares statistics (WRSS, s, R², AIC, SC, and the SE and CV% of each estimated parameter). The
// header names each column's unit, the program's own, in parentheses after its name: "A (mkg/ml)".
std::string StudySummary(const std::vector<SubjectFit>& fits, ModelKind model, FitCriterion criterion);

}  // namespace kinora
