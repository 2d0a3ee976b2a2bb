#include "second_approximation.h"

#include <array>

#include "checked.h"
#include "model.h"

namespace kinora {

namespace {

constexpr std::array<Parameter, 2> OneCompartmentSearch = {Parameter::A, Parameter::Alpha};
constexpr std::array<Parameter, 3> OneCompartmentAbsorptionSearch = {Parameter::A, Parameter::Alpha,
                                                                     Parameter::Beta};
constexpr std::array<Parameter, 4> TwoCompartmentSearch = {Parameter::A, Parameter::Alpha, Parameter::B,
                                                           Parameter::Beta};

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

std::span<const Parameter> SearchedParameters(ModelKind model)
{
    switch (model) {
    case ModelKind::OneCompartment: return OneCompartmentSearch;
    case ModelKind::OneCompartmentAbsorption: return OneCompartmentAbsorptionSearch;
    case ModelKind::TwoCompartment: return TwoCompartmentSearch;
    case ModelKind::TwoCompartmentAbsorption: break;
    }
    return AllParameters;
}

SearchResult RunSearch(const SearchInput& input, const std::function<SearchControl()>& onEvents)
{
    const std::span<const Parameter> searched = SearchedParameters(input.model);
    SearchResult result;
    ParameterSet& v = result.values;
    for (Parameter p : searched)
        v[p] = input.start[p];

    // Directions persist across sweeps and step factors; true means multiply.
    std::array<bool, ParameterCount> multiply{};
    multiply.fill(true);

    double best = input.startError;
    double f = SearchStepFactors.front();
    bool improved = false;
    while (f != 0) {
        for (std::size_t j = 0; j < searched.size(); ++j) {
            const Parameter p = searched[j];
            bool reversed = false;
            for (;;) {
                if (j == 0 && onEvents && onEvents() == SearchControl::Abandon) {
                    result.abandoned = true;
                    return result;
                }
                ++result.trials;
                v[p] = multiply[j] ? (Real(v[p]) * f).value() : (Real(v[p]) / f).value();
                const double err = WeightedError(input.model, input.criterion, input.points, v);
                if (err < best) {
                    best = err;
                    improved = true;
                    continue;
                }
                // Undo by the opposite operation, not from a copy.
                v[p] = multiply[j] ? (Real(v[p]) / f).value() : (Real(v[p]) * f).value();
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
    return result;
}

}  // namespace kinora
