#pragma once
// The fits a comparison of one experiment is made of: each as "1-е приближение" then "2-е
// приближение" fit it on a freshly started panel holding the experiment, with its least-squares
// statistics and its derived quantities. The panel's own state is never touched, so the fits can run
// off the user-interface thread.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/fit_statistics.h"
#include "core/fitting_sequence.h"
#include "core/model_comparison.h"

namespace kinora {

// What the comparison fits: the point table, weights included, as the panel holds it, and the texts
// the derived quantities read.
struct ComparisonRequest {
    PointTableText table;
    char decimalSeparator = '.';
    std::optional<ModelKind> model;  // the panel's model, whose criteria are compared
    FitCriterion criterion = FitCriterion::RelativeError;  // the panel's criterion, under which the models are
    std::string doseText;
    std::string mrtStartText;
};

struct ComparisonFit {
    ModelKind model = ModelKind::OneCompartment;
    FitCriterion criterion = FitCriterion::RelativeError;
    ExperimentFit fit;
    std::optional<FitStatistics> statistics;              // of a fit that ran to its end
    std::vector<std::pair<PkQuantity, double>> quantities;  // as far as they could be computed
    bool Ok() const { return fit.status == FitStatus::Fitted; }
};

// The fits a comparison needs, in the order they run: every model under the panel's criterion, then
// the panel's model under each other criterion.
std::vector<std::pair<ModelKind, FitCriterion>> ComparisonPlan(const ComparisonRequest& request);

// One fit of the plan. `events` is asked before the search's trials whether to go on; told to stop,
// the fit ends as Abandoned.
ComparisonFit FitForComparison(const ComparisonRequest& request, ModelKind model, FitCriterion criterion,
                               const std::function<SearchControl()>& events = {});

// The figures of a fit that the choice and the F test read.
FitFigures FiguresOf(const ComparisonFit& fit);

// The estimates of a fit, as the spread across criteria reads them.
CriterionEstimates EstimatesOf(const ComparisonFit& fit);

}  // namespace kinora
