#pragma once
// The first approximation: a closed-form estimate of the model's coefficients from the points.

#include <optional>
#include <span>

#include "core/experiment.h"

namespace kinora {

enum class ShapeAdvice {
    UseAbsorptionModel,    // the curve rises between the first two points, as with absorption
    UseNoAbsorptionModel,  // the curve falls from the first point, as without absorption
};

// Models without absorption need c(1) >= c(2), models with absorption c(1) <= c(2).
std::optional<ShapeAdvice> CheckShape(ModelKind model, const Experiment& experiment);
const char* AdviceMessage(ShapeAdvice advice);

// The parameters a model estimates and publishes, in the order it publishes them: its description's.
std::span<const Parameter> EstimatedParameters(ModelKind model);

// Estimates the coefficients of `model` from points 1..PointCount (at least 4), writing each into
// `params` as soon as it is computed; the unused ones are set to 0 at the end. An arithmetic fault
// throws and leaves the parameters written before it.
void EstimateParameters(ModelKind model, const Experiment& experiment, ParameterSet& params);

}  // namespace kinora
