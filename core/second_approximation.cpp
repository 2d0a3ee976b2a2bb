/*
 * Searches for model parameters that lower the weighted error, changing one parameter at a time by
 * a step factor and keeping a trial only if the error falls. RunSearch chooses how trials are
 * scored and passes that scorer to Search, which keeps its state in the caller's SearchProgress.
 * The search takes input.startError as the error to beat without computing it, so it must already
 * belong to input.start; StartingError gives that value. OrderPhases is a separate step that the
 * search does not call.
 */
#include "core/second_approximation.h"

#include <array>
#include <utility>

#include "core/checked.h"
#include "core/incremental_error.h"
#include "core/model.h"

namespace kinora {

std::span<const Parameter> SearchedParameters(ModelKind model) { return ModelParameters(model); }

double StartingError(const SearchInput& input)
{
    return WeightedErrorFor(input.model, input.criterion)(input.points, input.start);
}

SearchResult RunSearch(const SearchInput& input, const std::function<SearchControl()>& onEvents)
{
    SearchProgress progress;
    RunSearch(input, onEvents, progress);
    return progress.result;
}

namespace {

// The search itself, `score` giving the weighted error of the working values after each trial step.
template <typename Score>
void Search(const SearchInput& input, const std::function<SearchControl()>& onEvents, SearchProgress& progress,
            Score&& score)
{
    const std::span<const Parameter> searched = SearchedParameters(input.model);
    // A reused progress object must not carry over its trial count or abandoned flag.
    progress = SearchProgress{};
    SearchResult& result = progress.result;
    ParameterSet& v = result.values;

    // The working values of the searched parameters, in search order, and their directions, which
    // persist across sweeps and step factors (true means multiply).
    std::array<double*, ParameterCount> value{};
    std::array<bool, ParameterCount> multiply{};
    for (std::size_t j = 0; j < searched.size(); ++j) {
        value[j] = &v[searched[j]];
        *value[j] = input.start[searched[j]];
        multiply[j] = true;
    }

    double& best = progress.best;
    best = input.startError;
    // Each step factor in turn, for as long as a sweep with it improves the error.
    for (const double f : SearchStepFactors) {
        bool improved = true;
        while (improved) {
            improved = false;
            for (std::size_t j = 0; j < searched.size(); ++j) {
                double& x = *value[j];
                // One turn allows a single reversal. With f = 2 and x = 10, if 20 improves and 40
                // does not, x returns to 20, the direction flips, 10 is tried and fails, and the
                // turn ends at 20, with division tried first next time.
                bool reversed = false;
                for (;;) {
                    // Asked before x changes, so abandoning leaves no half-tried step in the
                    // values.
                    if (j == 0 && onEvents && onEvents() == SearchControl::Abandon) {
                        result.abandoned = true;
                        return;
                    }
                    ++result.trials;
                    x = multiply[j] ? (Real(x) * f).value() : (Real(x) / f).value();
                    const double err = score(v);
                    // Strictly less: an equal or NaN error counts as a failure, so a flat error
                    // cannot keep the loop running.
                    if (err < best) {
                        best = err;
                        improved = true;
                        continue;
                    }
                    // Undo by the opposite operation, not from a copy.
                    x = multiply[j] ? (Real(x) / f).value() : (Real(x) * f).value();
                    if (reversed)
                        break;
                    reversed = true;
                    multiply[j] = !multiply[j];
                }
            }
        }
    }
}

}  // namespace

void RunSearch(const SearchInput& input, const std::function<SearchControl()>& onEvents, SearchProgress& progress,
               TrialScoring scoring)
{
    if (scoring == TrialScoring::Incremental) {
        IncrementalError incremental(input.model, input.criterion, input.points);
        Search(input, onEvents, progress, [&](const ParameterSet& trial) { return incremental(trial); });
    } else {
        const WeightedErrorFunction weightedError = WeightedErrorFor(input.model, input.criterion);
        Search(input, onEvents, progress,
               [&](const ParameterSet& trial) { return weightedError(input.points, trial); });
    }
}

// Each coefficient moves with its exponent: A = 3, alpha = 0.1, B = 7, beta = 0.5 become A = 7,
// alpha = 0.5, B = 3, beta = 0.1. Equal exponents stay as they are.
void OrderPhases(ModelKind model, ParameterSet& values)
{
    if (model != ModelKind::TwoCompartment && model != ModelKind::TwoCompartmentAbsorption)
        return;
    if (values.ParamAlpha < values.ParamBeta) {
        std::swap(values.ParamA, values.ParamB);
        std::swap(values.ParamAlpha, values.ParamBeta);
    }
}

}  // namespace kinora
