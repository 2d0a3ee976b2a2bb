#include "core/parameter_display.h"

#include <limits>

#include "core/checked.h"
#include "core/number_text.h"

namespace kinora {

double TakenValue(std::string_view spinText, Parameter p)
{
    const std::int32_t value = TryParseInteger(spinText).value_or(SpinMinimum);
    return value / DisplayScale(p);
}

std::int32_t PublishedValue(double value, Parameter p)
{
    // The rounding is decided on the exact product, so only a whole number beyond the range can fail.
    const std::int64_t rounded = RoundProductToInt64(value, DisplayScale(p));
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        ThrowFault(FaultKind::RangeCheck);
    const auto n = static_cast<std::int32_t>(rounded);
    return n < SpinMinimum ? SpinMinimum : (n > SpinMaximum ? SpinMaximum : n);
}

}  // namespace kinora
