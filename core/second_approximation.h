#pragma once
// The second approximation: a cyclic coordinate search with multiplicative steps that minimises the
// weighted error of the model's parameters.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "core/experiment.h"

namespace kinora {

// The parameters a model's search steps, in the order it steps them: its description's.
std::span<const Parameter> SearchedParameters(ModelKind model);

// The step factors, largest first; a sweep without improvement moves to the next one.
inline constexpr std::array<double, 4> SearchStepFactors = {1.1, 1.01, 1.001, 1.00001};

struct SearchInput {
    ModelKind model = ModelKind::OneCompartment;
    FitCriterion criterion = FitCriterion::RelativeError;
    Experiment points;    // times, concentrations and weights of points 1..PointCount
    ParameterSet start;   // only the model's searched parameters are read
    double startError = 0;  // E0: the best error the search starts from, normally StartingError's
    friend bool operator==(const SearchInput&, const SearchInput&) = default;
};

// The weighted error of the starting values in full precision, scored as the search scores its trials:
// the E0 a search starts from, so that every trial better than the start is taken whatever the
// weights and however small the error. An arithmetic fault throws, as in the search.
double StartingError(const SearchInput& input);

enum class SearchControl { Continue, Abandon };

struct SearchResult {
    ParameterSet values;  // the searched parameters at the end; every other one is 0
    std::uint64_t trials = 0;
    bool abandoned = false;  // the event callback asked to stop; `values` then mean nothing
};

// A search that has run to its end, and what it started from. The search is deterministic, so the
// same input gives the same result.
struct KnownSearch {
    SearchInput input;
    SearchResult result;
};

// Runs the search to its end. `onEvents` is called before every trial step of the first parameter, so
// that the windows can process pending events; it may abandon the search. An arithmetic fault throws.
SearchResult RunSearch(const SearchInput& input, const std::function<SearchControl()>& onEvents);

// Where a search stands, kept up to date trial by trial. After a fault it holds the number and the
// values of the trial that failed, and the best error before it.
struct SearchProgress {
    SearchResult result;
    double best = 0;
};

// How the search scores its trials. Incremental keeps the exponentials of each rate from trial to trial
// and forms only those of a changed rate; Whole forms every one, as WeightedError does, and is the
// reference the incremental scoring is held to. Both give the same search bit for bit.
enum class TrialScoring { Incremental, Whole };

// The same search, its progress kept in `progress` whether it ends, is abandoned or throws.
void RunSearch(const SearchInput& input, const std::function<SearchControl()>& onEvents, SearchProgress& progress,
               TrialScoring scoring = TrialScoring::Incremental);

// For a pharmacologist alpha is the faster phase of a two-volume curve. A search may end with the phases
// the other way round, so models 2 and 3 exchange the pairs (A, alpha) and (B, beta) when alpha < beta,
// after the search and before its result is published. The curve and every error stay bit for bit as
// they were: the two terms are only added in the other order. Other models are left as they are.
void OrderPhases(ModelKind model, ParameterSet& values);

}  // namespace kinora
