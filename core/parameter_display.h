#pragma once
// The spin editors' fixed-point display of the parameters: each shows its parameter times a scale,
// as a whole number, and gives the shown number back divided by it.

#include <cstdint>
#include <string_view>

#include "core/model_kind.h"

namespace kinora {

// The shown number of a parameter is its value times this: a thousand for an amplitude, a million for a rate.
constexpr double DisplayScale(Parameter p) { return IsRate(p) ? 1000000.0 : 1000.0; }

inline constexpr std::int32_t SpinMinimum = 0;
inline constexpr std::int32_t SpinMaximum = 100000000;

// TakeParameter: the value a spin editor's text gives its parameter (a text that is not a whole number
// counts as 0).
double TakenValue(std::string_view spinText, Parameter p);

// PublishParameter: the whole number a spin editor shows for a parameter value, rounded halves to even
// and clamped to the editor's range. Beyond signed 32 bits "Range check error", beyond 64 bits the
// rounding itself fails with "Invalid floating point operation".
std::int32_t PublishedValue(double value, Parameter p);

}  // namespace kinora
