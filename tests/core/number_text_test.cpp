// The grammar of the numbers the user types: reals with either decimal separator and signed whole
// numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/number_text.h"
#include "tests/core/core_test_support.h"

namespace kinora {
namespace {

using test::FaultsWith;

// Two tables of typed texts drive ParseReal and ParseInteger, one test per row. A row holding a
// value must convert to exactly that value, and a row holding nullopt must fault with the kind
// that belongs to its parser and with the text itself. The two suites share no state, so a new
// grammar rule is covered by adding a row.
struct RealCase {
    const char* text;
    char separator;
    std::optional<double> value;  // nullopt: the text does not convert
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the row in a
// failure message, so it has to stay in the namespace of RealCase.
void PrintTo(const RealCase& c, std::ostream* os) { *os << '"' << c.text << "\" with '" << c.separator << '\''; }

class ParseRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(ParseRealTest, FollowsTheGrammar)
{
    const RealCase& c = GetParam();
    if (c.value) {
        const double v = ParseReal(c.text, c.separator);
        // The comparison is exact, with no tolerance: "0.1" has to give the same double as the
        // literal 0.1.
        EXPECT_EQ(v, *c.value);
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign bit is tested separately. Rows such
        // as "-0" and "-." would otherwise pass with a negative zero.
        EXPECT_FALSE(std::signbit(v) && v == 0) << "a zero reads as plain 0";
    } else {
        EXPECT_TRUE(FaultsWith([&] { ParseReal(c.text, c.separator); }, FaultKind::NotAFloat, c.text));
    }
}

// The two ends of the range differ: "0.000001e-320" is 1e-326, too small for a double, and reads
// as 0, while "1.8e308" lies above the largest double and faults. A lone separator counts as zero,
// but a lone sign is no number.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseRealTest,
    ::testing::Values(
        RealCase{"15", '.', 15}, RealCase{"  15  ", '.', 15}, RealCase{"+1.5", '.', 1.5},
        RealCase{"-1.5", '.', -1.5}, RealCase{"007", '.', 7}, RealCase{".5", '.', 0.5}, RealCase{"5.", '.', 5},
        RealCase{".", '.', 0}, RealCase{"-.", '.', 0}, RealCase{"-0", '.', 0}, RealCase{"1e3", '.', 1000},
        RealCase{"1E-3", '.', 0.001}, RealCase{"1.5e+2", '.', 150}, RealCase{" 2.5E2 ", '.', 250},
        RealCase{"0.1", '.', 0.1}, RealCase{"123456789012345678901234567890", '.', 1.2345678901234568e29},
        RealCase{"1e-400", '.', 0}, RealCase{"0.000001e-320", '.', 0}, RealCase{"1.7976931348623157e308", '.',
                                                                                std::numeric_limits<double>::max()},
        RealCase{"1,5", ',', 1.5}, RealCase{",", ',', 0}, RealCase{"-,25", ',', -0.25}, RealCase{"2,5e1", ',', 25},
        // not numbers
        RealCase{"", '.', std::nullopt}, RealCase{"   ", '.', std::nullopt}, RealCase{"+", '.', std::nullopt},
        RealCase{"-", '.', std::nullopt}, RealCase{"1,5", '.', std::nullopt}, RealCase{"1.5", ',', std::nullopt},
        RealCase{"1.2.3", '.', std::nullopt}, RealCase{"1,,5", ',', std::nullopt}, RealCase{"..", '.', std::nullopt},
        RealCase{"e5", '.', std::nullopt}, RealCase{"1e", '.', std::nullopt}, RealCase{"1e+", '.', std::nullopt},
        RealCase{"1e2.5", '.', std::nullopt}, RealCase{"1 5", '.', std::nullopt}, RealCase{"- 1", '.', std::nullopt},
        RealCase{"--1", '.', std::nullopt}, RealCase{"+-1", '.', std::nullopt}, RealCase{"1x", '.', std::nullopt},
        RealCase{"0x10", '.', std::nullopt}, RealCase{"inf", '.', std::nullopt}, RealCase{"nan", '.', std::nullopt},
        RealCase{"1e400", '.', std::nullopt}, RealCase{"-1e99999999999", '.', std::nullopt},
        RealCase{"1.8e308", '.', std::nullopt}),
    [](const auto& info) {
        // Test names must be unique within the suite. "1,5" is listed under both separators, and
        // the suffix keeps those two rows apart.
        return test::Spelled(info.param.text) + (info.param.separator == ',' ? "_CommaLocale" : "");
    });

struct IntegerCase {
    const char* text;
    // Empty when the text must fault, whether for its form or for leaving the 32-bit range.
    std::optional<std::int32_t> value;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIntegerTest, TakesBlanksSignAndDigits)
{
    const IntegerCase& c = GetParam();
    if (c.value)
        EXPECT_EQ(ParseInteger(c.text), *c.value);
    else
        EXPECT_TRUE(FaultsWith([&] { ParseInteger(c.text); }, FaultKind::NotAnInteger, c.text));
}

// Both limits are tested from each side: 2147483647 converts and 2147483648 faults, and likewise
// at the negative end. Blanks are accepted only in front, so "12 " faults here although ParseReal
// takes "  15  ".
INSTANTIATE_TEST_SUITE_P(Texts, ParseIntegerTest,
                         ::testing::Values(IntegerCase{"480", 480}, IntegerCase{"  -12", -12}, IntegerCase{"+7", 7},
                                           IntegerCase{"0000", 0}, IntegerCase{"2147483647", 2147483647},
                                           IntegerCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                                           IntegerCase{"2147483648", std::nullopt},
                                           IntegerCase{"-2147483649", std::nullopt},
                                           IntegerCase{"99999999999999999999", std::nullopt},
                                           IntegerCase{"", std::nullopt}, IntegerCase{" ", std::nullopt},
                                           IntegerCase{"+", std::nullopt}, IntegerCase{"1.0", std::nullopt},
                                           IntegerCase{"12 ", std::nullopt}, IntegerCase{"12a", std::nullopt},
                                           IntegerCase{"- 1", std::nullopt}),
                         [](const auto& info) { return test::Spelled(info.param.text); });

}  // namespace
}  // namespace kinora
