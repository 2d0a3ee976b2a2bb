#include "checked.h"

#include <limits>

namespace kinora {

void ThrowFault(FaultKind kind) { throw Fault(kind); }

std::int64_t RoundToInt64(double x)
{
    // nearbyint rounds halves to even in the default rounding mode; std::round would not.
    const double r = std::nearbyint(x);
    // -2^63 is representable, 2^63 is the first value beyond the range.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        ThrowFault(FaultKind::InvalidOperation);
    return static_cast<std::int64_t>(r);
}

std::int64_t RoundProductToInt64(double value, double factor)
{
    const long double r = std::nearbyint(static_cast<long double>(value) * factor);
    if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L))
        ThrowFault(FaultKind::InvalidOperation);
    return static_cast<std::int64_t>(r);
}

std::int32_t RoundToInt32(double x)
{
    const std::int64_t n = RoundToInt64(x);
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        ThrowFault(FaultKind::RangeCheck);
    return static_cast<std::int32_t>(n);
}

}  // namespace kinora
