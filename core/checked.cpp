#include "core/checked.h"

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
    // The exact product is p + e: p is the rounded double product and e, from a fused multiply-add, what
    // that rounding lost. nearbyint(p) is the answer unless e decides: when p is a half, e tells on which
    // side of it the product lies; when p is whole, e may still carry the product past a half of its own.
    const double p = value * factor;
    const double e = std::fma(value, factor, -p);
    const double r = std::nearbyint(p);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        ThrowFault(FaultKind::InvalidOperation);
    const double d = p - r;  // exact: r is the whole number nearest p
    std::int64_t step = 0;
    if (e != 0.0 && std::fabs(d) == 0.5) {
        // p lies halfway between r and r + 2d; a product beyond p goes to the far side.
        if (std::signbit(e) == std::signbit(d))
            step = d > 0 ? 1 : -1;
    } else if (d == 0.0 && std::fabs(e) >= 0.5) {
        // Only from 2^52 on, where every double is whole and e may exceed a half.
        const double whole = std::floor(e);
        const double fraction = e - whole;  // exact: e has no more bits than its whole part allows
        step = static_cast<std::int64_t>(whole);
        const bool odd = (static_cast<std::int64_t>(r) + step) % 2 != 0;
        if (fraction > 0.5 || (fraction == 0.5 && odd))
            ++step;
    }
    std::int64_t rounded = 0;
    if (__builtin_add_overflow(static_cast<std::int64_t>(r), step, &rounded))
        ThrowFault(FaultKind::InvalidOperation);
    return rounded;
}

std::int32_t RoundToInt32(double x)
{
    const std::int64_t n = RoundToInt64(x);
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        ThrowFault(FaultKind::RangeCheck);
    return static_cast<std::int32_t>(n);
}

}  // namespace kinora
