#pragma once
// The pictures of a whole study in one PDF of A4 pages: all profiles over each other and observed
// against predicted for every subject; a page for each fit with its curve on linear and semilogarithmic
// axes, its residuals against time, its coefficients with their standard errors and its status; and
// the summary's main columns as a table. The pictures are the graph window's own drawings, so a
// subject's page shows what the panel shows for that subject.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "core/nca.h"
#include "fit/study.h"
#include "fit/study_comparison.h"
#include "windows/graph_drawing.h"

namespace kinora {

// One fit of one subject, as its page shows it.
struct StudyPlotFit {
    const SubjectFit* fit = nullptr;
    ModelKind model = ModelKind::OneCompartment;
    FitCriterion criterion = FitCriterion::RelativeError;
    // The subject's non-compartmental analysis, when one was asked for: the page then shows its λz
    // figures beside the coefficients, and the λz points and line on the semilogarithmic picture.
    const NcaResult* nca = nullptr;
};

// The view of a fit's semilogarithmic picture: with the λz points and line of its analysis, when it has
// one, marked as the graph window marks them while the analysis's window is open.
GraphOptions SemilogOptions(const StudyPlotFit& plot);

struct StudyPlotsOptions {
    // Hears the number of pages drawn, from the calling thread, now and then while they are drawn.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// The fits of a study run under one model and criterion, in the study's order. `nca`, when given, holds
// the analysis of each subject, in the same order.
std::vector<StudyPlotFit> StudyPlotFits(const std::vector<SubjectFit>& fits, const StudyOptions& options,
                                        const std::vector<NcaResult>* nca = nullptr);
// The fits of a study compared under several models or criteria: subject by subject, each subject's in
// the comparison's order; every fit of a subject shares its analysis.
std::vector<StudyPlotFit> StudyPlotFits(const std::vector<SubjectComparison>& subjects,
                                        const std::vector<NcaResult>* nca = nullptr);

// The whole PDF. `fits` gives the pages (a first page for each model and criterion among them);
// `summary` is the study's summary cells, header first (the
// main columns of StudySummaryCells or ComparisonSummaryCells), set out as a table on the last pages.
QByteArray StudyPlotsPdf(const std::vector<StudyPlotFit>& fits, const std::vector<std::vector<std::string>>& summary,
                         const StudyPlotsOptions& options = {});

}  // namespace kinora
