/*
 * Plans the fits of a comparison, runs them one at a time and reduces each result to what the
 * comparison reads. ComparisonPlan gives model and criterion pairs; FitForComparison turns one
 * pair into a ComparisonFit; FiguresOf and EstimatesOf then extract from it. The functions share
 * no state, and a fit that fails stays in the results, marked by its status.
 */
#include "core/comparison_fits.h"

#include "core/fault.h"
#include "core/number_text.h"
#include "core/pk_parameters.h"

namespace kinora {

std::vector<std::pair<ModelKind, FitCriterion>> ComparisonPlan(const ComparisonRequest& request)
{
    std::vector<std::pair<ModelKind, FitCriterion>> plan;
    for (int m = 0; m < ModelKindCount; ++m)
        plan.emplace_back(static_cast<ModelKind>(m), request.criterion);
    // The panel's criterion is skipped here because the first loop already paired it with every
    // model; no pair occurs twice.
    if (request.model)
        for (int c = 0; c < FitCriterionCount; ++c)
            if (static_cast<FitCriterion>(c) != request.criterion)
                plan.emplace_back(*request.model, static_cast<FitCriterion>(c));
    return plan;
}

ComparisonFit FitForComparison(const ComparisonRequest& request, ModelKind model, FitCriterion criterion,
                               const std::function<SearchControl()>& events)
{
    ComparisonFit result;
    result.model = model;
    result.criterion = criterion;
    result.fit = FitOnFreshPanel(request.table, request.decimalSeparator, model, criterion, events);
    // An unfinished fit keeps its status but has neither statistics nor quantities.
    if (!result.Ok())
        return result;
    const Experiment& points = result.fit.state.experiment;
    result.statistics = ComputeFitStatistics(model, points, result.fit.state.params);
    // The quantities as the report computes them, as far as the dose and the MRT start allow.
    const std::optional<std::int32_t> dose = TryParseInteger(request.doseText);
    // Without a whole-number dose the statistics still stand; the point check also guards the
    // PointCount - 1 index below.
    if (!dose || points.PointCount == 0)
        return result;
    // Appends each value to the result as it arrives, so a later Fault cannot take back those
    // already received.
    struct Collected final : PkParameterSink {
        explicit Collected(std::vector<std::pair<PkQuantity, double>>& values) : values(values) {}
        void Receive(PkQuantity quantity, double value) override { values.emplace_back(quantity, value); }
        std::vector<std::pair<PkQuantity, double>>& values;
    } collected(result.quantities);
    try {
        ComputePkParameters(model, result.fit.state.params, points.PointTime[points.PointCount - 1], *dose,
                            [&request] { return ParseMrtStartTime(request.mrtStartText); }, collected);
    } catch (const Fault&) {
        // the quantities computed before the fault stand
    }
    return result;
}

FitFigures FiguresOf(const ComparisonFit& fit)
{
    // Only the model is filled in, so the fit can still be told apart.
    if (!fit.statistics) {
        FitFigures none;
        none.model = fit.model;
        return none;
    }
    return FiguresOf(fit.Ok(), *fit.statistics);
}

CriterionEstimates EstimatesOf(const ComparisonFit& fit)
{
    CriterionEstimates estimates;
    estimates.criterion = fit.criterion;
    if (!fit.Ok())
        return estimates;
    // Coefficients are indexed by Parameter; those the model does not use keep their default.
    for (Parameter p : ModelParameters(fit.model))
        estimates.coefficients[static_cast<std::size_t>(p)] = fit.fit.state.params[p];
    estimates.quantities = fit.quantities;
    return estimates;
}

}  // namespace kinora
