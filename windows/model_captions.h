#pragma once
// The items of the panel's model and criterion groups, by model kind and criterion; the models' come
// from their descriptions.

#include <array>

#include "core/model_kind.h"

namespace kinora {

inline constexpr std::array<const char*, ModelKindCount> ModelCaptions = [] {
    std::array<const char*, ModelKindCount> captions{};
    for (int m = 0; m < ModelKindCount; ++m)
        captions[static_cast<std::size_t>(m)] = Describe(static_cast<ModelKind>(m)).caption;
    return captions;
}();
inline constexpr std::array<const char*, FitCriterionCount> CriterionCaptions = {"Наим.отн. погреш.",
                                                                               "Наим. квадраты", "Чебышева"};

}  // namespace kinora
