// The report's number format against a slow reference built on the exact decimal expansion of the
// double: 18 significant digits (correctly rounded, ties to even), then the cut after the d-th
// decimal with half away from zero on those digits, the minus sign, the padding, and the exponent
// form from 10^36 up.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "report/report.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// A non-negative whole number as decimal digits, least significant first.
using Digits = std::vector<int>;

void MultiplySmall(Digits& n, int factor)
{
    int carry = 0;
    for (int& d : n) {
        const int v = d * factor + carry;
        d = v % 10;
        carry = v / 10;
    }
    while (carry) {
        n.push_back(carry % 10);
        carry /= 10;
    }
}

// The exact value of a finite, positive double as significant digits (most significant first) and
// the power of ten of the first digit.
struct Exact {
    std::string digits;
    int exponent;
};

Exact ExactDecimal(double x)
{
    int e2 = 0;
    const double fraction = std::frexp(x, &e2);  // x = fraction * 2^e2, fraction in [0.5, 1)
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));  // exact: 53 bits at most
    int shift = e2 - 64;
    while (mantissa && (mantissa & 1) == 0) {
        mantissa >>= 1;
        ++shift;
    }
    Digits n;
    for (std::uint64_t m = mantissa; m; m /= 10)
        n.push_back(static_cast<int>(m % 10));
    int decimalPlaces = 0;  // the value is n / 10^decimalPlaces
    if (shift >= 0) {
        for (int i = 0; i < shift; ++i)
            MultiplySmall(n, 2);
    } else {
        for (int i = 0; i < -shift; ++i)
            MultiplySmall(n, 5);  // m / 2^k = m * 5^k / 10^k
        decimalPlaces = -shift;
    }
    Exact exact;
    for (auto it = n.rbegin(); it != n.rend(); ++it)
        exact.digits.push_back(static_cast<char>('0' + *it));
    exact.exponent = static_cast<int>(n.size()) - 1 - decimalPlaces;
    return exact;
}

// Adds one at the last digit; returns whether the number grew a digit in front.
bool Increment(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// Rounds the exact digits to `count` significant ones, ties to even.
Exact RoundSignificant(Exact x, std::size_t count)
{
    if (x.digits.size() <= count) {
        x.digits.append(count - x.digits.size(), '0');
        return x;
    }
    const std::string rest = x.digits.substr(count);
    x.digits.resize(count);
    const bool above = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool tie = rest[0] == '5' && !above;
    if (above || (tie && (x.digits.back() - '0') % 2 == 1)) {
        if (Increment(x.digits)) {
            x.digits.pop_back();
            ++x.exponent;
        }
    }
    return x;
}

std::string Reference(double value, int width, int decimals)
{
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    std::string text;
    if (magnitude == 0) {
        text = decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
    } else {
        const Exact exact = ExactDecimal(magnitude);
        const Exact e18 = RoundSignificant(exact, 18);
        if (exact.exponent >= 36) {
            std::string two = e18.digits.substr(0, 2);
            int exponent = e18.exponent;
            if (e18.digits[2] >= '5' && Increment(two)) {
                two.pop_back();
                ++exponent;
            }
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%c%c.%cE%c%04d", negative ? '-' : ' ', two[0], two[1],
                          exponent < 0 ? '-' : '+', std::abs(exponent));
            text = buffer;
        } else {
            // Digits at or above 10^-decimals, then half away from zero on the next one.
            std::string all = e18.digits;
            int first = e18.exponent;  // power of ten of all[0]
            if (first < 0) {
                all.insert(0, static_cast<std::size_t>(-first), '0');
                first = 0;
            }
            const std::size_t keep = static_cast<std::size_t>(first + 1 + decimals);
            if (all.size() < keep + 1)
                all.append(keep + 1 - all.size(), '0');
            std::string kept = all.substr(0, keep);
            if (all[keep] >= '5' && Increment(kept))
                ++first;
            const std::size_t intDigits = kept.size() - static_cast<std::size_t>(decimals);
            std::string whole = kept.substr(0, intDigits);
            const auto firstNonZero = whole.find_first_not_of('0');
            whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
            text = whole;
            if (decimals > 0)
                text += "." + kept.substr(intDigits);
            if (negative)
                text.insert(0, 1, '-');
        }
    }
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kinora::fuzz::FuzzInput input(data, size);
    const int width = input.Byte() % 24;
    const int decimals = input.Byte() % 9;
    const std::uint8_t how = input.Byte();
    double value = 0;
    if (how < 128) {
        value = input.Raw<double>();
    } else {
        // Decimal-looking values, where the rounding ties and near-ties live.
        const auto whole = input.Raw<std::int64_t>();
        value = static_cast<double>(whole) / std::pow(10.0, how % 24);
    }
    if (!std::isfinite(value))
        return 0;
    const std::string got = kinora::FormatFixed(value, width, decimals);
    const std::string want = Reference(value, width, decimals);
    if (got != want) {
        char shown[64];
        std::snprintf(shown, sizeof shown, "%.17g", value);
        kinora::fuzz::Fail("FormatFixed(" + std::string(shown) + ", " + std::to_string(width) + ", " +
                           std::to_string(decimals) + ") gave '" + got + "', the exact reference '" + want + "'");
    }
    return 0;
}
