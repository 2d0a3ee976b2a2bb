#pragma once
// The items of the panel's model and criterion groups, by model kind and criterion; the fit statistics
// name the model by the same words.

#include <array>

#include "core/model_kind.h"

namespace kinora {

inline constexpr std::array<const char*, ModelKindCount> ModelCaptions = {
    "1 Vol, No adsorption", "1 Vol, with adsorption", "2 Vol, No adsorption", "2 Vol, with adsorption"};
inline constexpr std::array<const char*, FitCriterionCount> CriterionCaptions = {"Наим.отн. погреш.",
                                                                               "Наим. квадраты", "Чебышева"};

}  // namespace kinora
