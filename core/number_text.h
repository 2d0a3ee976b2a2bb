#pragma once
// Numbers typed by the user: reals with the locale's decimal separator and signed whole numbers.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kinora {

// A real number typed by the user: blanks, an optional sign, digits with at most one `decimalSeparator`
// (either side of it may be empty, so a lone separator reads as 0), an optional exponent, blanks.
// Anything else, and a value beyond double's range, throws "'%s' is not a valid floating point value".
double ParseReal(std::string_view text, char decimalSeparator);

// A signed 32-bit whole number with optional leading blanks and sign, nothing after the digits.
// Anything else throws "'%s' is not a valid integer value".
std::int32_t ParseInteger(std::string_view text);
std::optional<std::int32_t> TryParseInteger(std::string_view text);

}  // namespace kinora
