/*
 * Turns text into numbers by scanning characters by hand, so the accepted syntax is fixed here and
 * not by a library. Reals are split into sign, integer, fraction and exponent parts, then rebuilt
 * with a point for std::from_chars; the parts also settle the cases it reports as out of range.
 * Integers are accumulated digit by digit in a wider type. Bad input ends in a Fault carrying the
 * whole text, except in the optional-returning integer parser, which the throwing one wraps.
 */
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/fault.h"

namespace kinora {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal exponent of the leading significant digit of a mantissa "ddd.ddd" (the power of ten it
// stands for), or nullopt when every digit is zero.
std::optional<long long> LeadingExponent(std::string_view intPart, std::string_view fracPart)
{
    const auto firstInt = intPart.find_first_not_of('0');
    // "007.5" has its first nonzero digit at index 2 of 3, giving 0; "0.0025" falls through to the
    // fraction, index 2, giving -3.
    if (firstInt != std::string_view::npos)
        return static_cast<long long>(intPart.size() - firstInt) - 1;
    const auto firstFrac = fracPart.find_first_not_of('0');
    if (firstFrac != std::string_view::npos)
        return -static_cast<long long>(firstFrac) - 1;
    return std::nullopt;
}

}  // namespace

// Blanks are allowed at both ends but not inside, and only decimalSeparator is taken as the
// separator. Digits may be absent on one side of it, and a lone separator reads as 0.
double ParseReal(std::string_view text, char decimalSeparator)
{
    const auto fail = [&]() -> double { throw Fault(FaultKind::NotAFloat, text); };

    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    const std::size_t intStart = i;
    while (i < n && IsDigit(text[i]))
        ++i;
    const std::string_view intPart = text.substr(intStart, i - intStart);
    std::string_view fracPart;
    bool separator = false;
    if (i < n && text[i] == decimalSeparator) {
        separator = true;
        const std::size_t fracStart = ++i;
        while (i < n && IsDigit(text[i]))
            ++i;
        fracPart = text.substr(fracStart, i - fracStart);
    }
    if (intPart.empty() && fracPart.empty() && !separator)
        return fail();  // no mantissa at all: an empty text, blanks or a sign alone

    bool expNegative = false;
    std::string_view expPart;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        const std::size_t expStart = i;
        while (i < n && IsDigit(text[i]))
            ++i;
        expPart = text.substr(expStart, i - expStart);
        if (expPart.empty())
            return fail();
    }
    while (i < n && text[i] == ' ')
        ++i;
    // Whatever the scan could not use, such as the x in "1.5x", is still ahead of i here.
    if (i != n)
        return fail();

    const auto leading = LeadingExponent(intPart, fracPart);
    if (!leading)
        return 0.0;  // a zero reads as plain 0, whatever its sign

    // Rebuild the number in the one form from_chars reads, whatever the separator was.
    std::string normal;
    // The 4 spare characters are the point, the e, the minus and one filler 0; a nonzero digit
    // exists by now, so at most one part is empty.
    normal.reserve(intPart.size() + fracPart.size() + expPart.size() + 4);
    normal.append(intPart.empty() ? "0" : intPart);
    normal.push_back('.');
    normal.append(fracPart.empty() ? "0" : fracPart);
    if (!expPart.empty()) {
        normal.push_back('e');
        if (expNegative)
            normal.push_back('-');
        normal.append(expPart);
    }

    double value = 0;
    const auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // The error code is the same for both directions and value stays unset, so the sign of the
    // total decimal exponent decides: "1e400" gives 400 and fails, "1e-400" gives -400 and returns
    // 0.
    if (ec == std::errc::result_out_of_range) {
        // Out of range either way: far too large fails, far too small underflows to 0.
        const auto firstExpDigit = expPart.find_first_not_of('0');
        // Leading zeros don't count. Over 6 digits the exponent is replaced by 10000000, which
        // keeps the conversion below from overflowing.
        const bool hugeExponent = firstExpDigit != std::string_view::npos && expPart.size() - firstExpDigit > 6;
        long long exponent = hugeExponent ? 10000000 : 0;
        if (!hugeExponent && !expPart.empty())
            std::from_chars(expPart.data(), expPart.data() + expPart.size(), exponent);
        if (expNegative)
            exponent = -exponent;
        if (exponent + *leading > 0)
            return fail();
        return 0.0;
    } else if (ec != std::errc() || !std::isfinite(value)) {
        return fail();
    }
    return negative ? -value : value;
}

// Leading blanks and one sign are accepted; a blank after the digits gives nullopt.
std::optional<std::int32_t> TryParseInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // The limit is 2147483648, one above the maximum, so that "-2147483648" gets through;
        // without a minus the range check below rejects it. Stopping here also keeps the 64-bit
        // value from overflowing on long input.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t ParseInteger(std::string_view text)
{
    if (const auto value = TryParseInteger(text))
        return *value;
    throw Fault(FaultKind::NotAnInteger, text);
}

}  // namespace kinora
