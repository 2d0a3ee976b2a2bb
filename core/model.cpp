#include "core/model.h"

#include <array>

namespace kinora {

namespace {

template <ModelKind Kind>
constexpr std::array<WeightedErrorFunction, FitCriterionCount> CriteriaOf = {
    &WeightedErrorOf<Kind, FitCriterion::RelativeError>,
    &WeightedErrorOf<Kind, FitCriterion::LeastSquares>,
    &WeightedErrorOf<Kind, FitCriterion::Chebyshev>,
};

// Every model and criterion has its own loop, so the choice is made once per score, not per point.
constexpr std::array<std::array<WeightedErrorFunction, FitCriterionCount>, ModelKindCount> WeightedErrors = {
    CriteriaOf<ModelKind::OneCompartment>,
    CriteriaOf<ModelKind::OneCompartmentAbsorption>,
    CriteriaOf<ModelKind::TwoCompartment>,
    CriteriaOf<ModelKind::TwoCompartmentAbsorption>,
};

double NoScore(const Experiment&, const ParameterSet&) { return 0.0; }

}  // namespace

WeightedErrorFunction WeightedErrorFor(ModelKind model, FitCriterion criterion)
{
    const auto m = static_cast<std::size_t>(model);
    const auto c = static_cast<std::size_t>(criterion);
    return m < WeightedErrors.size() && c < FitCriterionCount ? WeightedErrors[m][c] : &NoScore;
}

}  // namespace kinora
