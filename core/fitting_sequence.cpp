/*
 * Runs the two fitting steps against a view that supplies the table and field texts and shows the
 * results. The first step puts closed-form estimates into the shared state and the view's fields;
 * the second reads its start back from those fields, searches, and publishes what it found. Fields
 * and state are kept in step through PublishParameter and ParameterChanged. FitOnFreshPanel runs
 * the same steps on a FreshPanel, which holds its table and field values in memory, and turns
 * their outcomes into a status.
 */
#include "core/fitting_sequence.h"

#include <functional>

#include "core/fault.h"
#include "core/model.h"
#include "core/parameter_display.h"

namespace kinora {

namespace {

// Ends the search's surroundings however the search ends.
class SearchSurroundings {
public:
    // If SearchStarting throws, the object was never built and SearchEnded is not called; after
    // that, it is called even when the search throws.
    SearchSurroundings(FittingView& view, ModelKind model) : view_(view) { view_.SearchStarting(model); }
    ~SearchSurroundings() { view_.SearchEnded(); }
    // A copy would call SearchEnded a second time.
    SearchSurroundings(const SearchSurroundings&) = delete;
    SearchSurroundings& operator=(const SearchSurroundings&) = delete;

private:
    FittingView& view_;
};

}  // namespace

FirstApproximationResult FittingSteps::FirstApproximation()
{
    FirstApproximationResult result;
    Experiment& experiment = state_.experiment;
    const ReadOutcome read = ReadPointTable(view_.TableTexts(), decimalSeparator_, experiment);
    if (read != ReadOutcome::Read) {
        result.outcome = read == ReadOutcome::RowsIncomplete ? FirstApproximationOutcome::RowsIncomplete
                                                             : FirstApproximationOutcome::TooFewPoints;
        ReportRowsIncomplete(read);
    } else if (model_) {
        // The assignment is intended: advice is stored and, when there is any, the step stops
        // before the coefficients and CurveModel are touched.
        if ((result.advice = CheckShape(*model_, experiment))) {
            result.outcome = FirstApproximationOutcome::Advice;
            view_.Inform(AdviceMessage(*result.advice));
        } else {
            EstimateParameters(*model_, experiment, state_.params);
            for (Parameter p : EstimatedParameters(*model_))
                PublishParameter(p);
            // Set only once the estimates are computed and published. A fault on the way leaves
            // the former model here, although some coefficients may already be overwritten.
            state_.CurveModel = *model_;
            result.outcome = FirstApproximationOutcome::Estimated;
            view_.FirstApproximationDone();
        }
    }
    view_.Redraw();
    return result;
}

SecondApproximationResult FittingSteps::SecondApproximation()
{
    SecondApproximationResult result;
    // Has to come before the table is taken, since the weights are read from that copy of the
    // texts.
    view_.ShowEmptyWeightsAsOne();
    const PointTableText table = view_.TableTexts();
    Experiment& experiment = state_.experiment;
    if (const ReadOutcome read = CountRows(table, experiment); read != ReadOutcome::Read) {
        result.outcome = read == ReadOutcome::RowsIncomplete ? SecondApproximationOutcome::RowsIncomplete
                                                             : SecondApproximationOutcome::TooFewPoints;
        ReportRowsIncomplete(read);
        return result;
    }
    ReadPointWeights(table, decimalSeparator_, experiment);
    if (!model_)
        return result;

    SearchInput input;
    input.model = *model_;
    input.criterion = criterion_;
    input.points = experiment;
    // The search starts from what the fields show, not from state_.params, which may hold more
    // digits than a field does.
    for (Parameter p : SearchedParameters(*model_))
        input.start[p] = TakenValue(view_.SpinText(p), p);
    SearchResult found;
    // The start's own weighted error, not the rounded unweighted one the error box shows: the search
    // takes every trial better than where it starts, whatever the weights and however small the error.
    input.startError = StartingError(input);
    // The start's error is part of the input, so it has to be set before this comparison. An equal
    // input reuses the earlier result with its trial count, and the view is told of no search.
    if (known_ && input == known_->input) {
        found = known_->result;
    } else {
        // Lives only for this block, so SearchEnded comes before any result is published.
        const SearchSurroundings surroundings(view_, *model_);
        found = RunSearch(input, [this] { return view_.SearchEvents(); });
    }
    result.trials = found.trials;
    if (found.abandoned) {
        result.outcome = SecondApproximationOutcome::Abandoned;  // the program is ending
        return result;
    }
    // Stored before OrderPhases changes found.values, so a reused result goes through the same
    // ordering as a fresh one.
    result.search = KnownSearch{input, found};
    OrderPhases(*model_, found.values);

    state_.params = found.values;  // the model's parameters; every other one is 0
    // Goes over all the parameters, not just the model's, so that fields left from another model
    // are set to 0 too.
    for (Parameter p : AllParameters)
        PublishParameter(p);
    result.outcome = SecondApproximationOutcome::Searched;
    return result;
}

void FittingSteps::CriterionChosen()
{
    // Takes every field first, so the error is computed for the coefficients the view shows.
    for (Parameter p : AllParameters)
        TakeParameter(p);
    ShowFitError();
}

void FittingSteps::ParameterChanged(Parameter parameter)
{
    // The state has to hold the new value before the view is told and before the error is computed
    // from it.
    TakeParameter(parameter);
    view_.ParameterTaken();
    ShowFitError();
    view_.Redraw();
}

void FittingSteps::TakeParameter(Parameter parameter)
{
    state_.params[parameter] = TakenValue(view_.SpinText(parameter), parameter);
}

void FittingSteps::PublishParameter(Parameter parameter)
{
    // True makes the value come back from the field, so the state then holds the field's rounded
    // value and the error is shown anew. On false the state keeps its full precision.
    if (view_.ShowSpinValue(parameter, PublishedValue(state_.params[parameter], parameter)))
        ParameterChanged(parameter);
}

// Rows 1..4 must be filled for either approximation, and enough of the rows must be points of the fit;
// without them the fit and its report are locked.
void FittingSteps::ReportRowsIncomplete(ReadOutcome outcome)
{
    view_.Inform(outcome == ReadOutcome::TooFewPoints ? TooFewPointsMessage : RowsIncompleteMessage);
    view_.RowsIncomplete();
}

// The unweighted error of the fit, x 100, in the error field; the running value shows after every point.
void FittingSteps::ShowFitError()
{
    // Without a chosen model there is no curve to compare with the points, and the error field
    // stays as it was.
    if (!model_)
        return;
    kinora::ComputeError(*model_, criterion_, state_.experiment, state_.params,
                         [this](std::int64_t shown) { view_.ShowError(shown); });
}

void FreshPanel::ShowEmptyWeightsAsOne() { kinora::FillEmptyWeights(table_); }

std::string FreshPanel::SpinText(Parameter parameter) const
{
    return std::to_string(spinValues_[static_cast<std::size_t>(parameter)]);
}

bool FreshPanel::ShowSpinValue(Parameter parameter, std::int32_t value)
{
    std::int32_t& shown = spinValues_[static_cast<std::size_t>(parameter)];
    // Compared before the overwrite. The result tells PublishParameter whether the value has to be
    // taken back, so publishing the same value twice triggers nothing the second time.
    const bool changed = shown != value;
    shown = value;
    return changed;
}

SearchInput SearchAsThePanelStarts(ModelKind model, FitCriterion criterion, const Experiment& points)
{
    SearchInput in;
    in.model = model;
    in.criterion = criterion;
    in.points = points;
    ParameterSet shown = DefaultState().params;
    // When the shape speaks against the model no estimate is made, and the start comes from the
    // defaults, such as 10 for A. A fault in the estimate passes to the caller.
    if (!CheckShape(model, points))
        EstimateParameters(model, points, shown);
    for (Parameter p : SearchedParameters(model))  // published into the editor and taken back from it
        in.start[p] = PublishedValue(shown[p], p) / DisplayScale(p);
    // Computed last, because it depends on the model, criterion, points and start set above.
    in.startError = StartingError(in);
    return in;
}

ExperimentFit FitOnFreshPanel(const PointTableText& table, char decimalSeparator, ModelKind model,
                              FitCriterion criterion, const std::function<SearchControl()>& events)
{
    FreshPanel panel(table, events);
    ExperimentFit fit;
    fit.state = DefaultState();
    // Every way out goes through here, so the error text is read when the fit stops. fit is
    // captured by reference, so the returned copy has the state as the steps left it.
    const auto finish = [&](FitStatus status, std::string message) {
        fit.status = status;
        fit.message = std::move(message);
        fit.errorText = panel.ErrorText();
        return fit;
    };
    try {
        // The criterion group opens on its first item, and nothing can be chosen before the first
        // approximation.
        const FirstApproximationResult first =
            FittingSteps(panel, fit.state, model, FitCriterion::RelativeError, decimalSeparator).FirstApproximation();
        if (first.outcome == FirstApproximationOutcome::RowsIncomplete)
            return finish(FitStatus::RowsIncomplete, panel.LastMessage());
        if (first.outcome == FirstApproximationOutcome::TooFewPoints)
            return finish(FitStatus::TooFewPoints, panel.LastMessage());
        if (first.outcome == FirstApproximationOutcome::Advice)
            return finish(FitStatus::Advice, panel.LastMessage());

        // A new object for the wanted criterion; the estimates reach it through panel and
        // fit.state, which both objects use.
        FittingSteps steps(panel, fit.state, model, criterion, decimalSeparator);
        // Stands for the user's choice of another criterion: the fields are taken again and the
        // error is shown under it before the search.
        if (criterion != FitCriterion::RelativeError)
            steps.CriterionChosen();
        const SecondApproximationResult second = steps.SecondApproximation();
        // Copied before the outcomes are looked at, so an abandoned fit still reports its trials.
        fit.trials = second.trials;
        fit.search = second.search;
        if (second.outcome == SecondApproximationOutcome::RowsIncomplete)
            return finish(FitStatus::RowsIncomplete, panel.LastMessage());
        if (second.outcome == SecondApproximationOutcome::Abandoned)
            return finish(FitStatus::Abandoned, {});
        if (second.outcome == SecondApproximationOutcome::TooFewPoints)
            return finish(FitStatus::TooFewPoints, panel.LastMessage());
    } catch (const Fault& fault) {
        // Catches a fault from either step; coefficients written before it stay in fit.state.
        return finish(FitStatus::Fault, fault.message());
    }
    return finish(FitStatus::Fitted, {});
}

}  // namespace kinora
