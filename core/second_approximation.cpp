#include "core/second_approximation.h"

#include <array>
#include <utility>

#include "core/checked.h"
#include "core/incremental_error.h"
#include "core/model.h"

namespace kinora {

namespace {

// The next, smaller step factor after a sweep without improvement, or 0 when the schedule is done.
// The thresholds lie between the factors.
double NextStepFactor(double f)
{
    if (f > 1.05)
        return 1.01;
    if (f > 1.005)
        return 1.001;
    if (f > 1.0005)
        return 1.00001;
    return 0;
}

}  // namespace

std::span<const Parameter> SearchedParameters(ModelKind model) { return ModelParameters(model); }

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
    double f = SearchStepFactors.front();
    bool improved = false;
    while (f != 0) {
        for (std::size_t j = 0; j < searched.size(); ++j) {
            double& x = *value[j];
            bool reversed = false;
            for (;;) {
                if (j == 0 && onEvents && onEvents() == SearchControl::Abandon) {
                    result.abandoned = true;
                    return;
                }
                ++result.trials;
                x = multiply[j] ? (Real(x) * f).value() : (Real(x) / f).value();
                const double err = score(v);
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
        if (improved)
            improved = false;
        else
            f = NextStepFactor(f);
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
