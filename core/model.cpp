/*
 * Looks up the weighted scoring loop instantiated for a model and criterion.
 */
#include "core/model.h"

namespace kinora {

WeightedErrorFunction WeightedErrorFor(ModelKind model, FitCriterion criterion)
{
    // An out-of-range model or criterion yields NoScore, which returns 0, not a null pointer.
    return ChooseByModelAndCriterion<WeightedErrorEntry, WeightedErrorFunction>(
        model, criterion, &NoScore<const Experiment&, const ParameterSet&>);
}

}  // namespace kinora
