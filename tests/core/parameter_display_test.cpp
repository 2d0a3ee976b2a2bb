// The crossing of the parameters into and out of the spin editors.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/parameter_display.h"
#include "tests/core/core_test_support.h"

namespace kinora {
namespace {

using test::FaultsWith;

// The amplitudes A and B are shown in thousandths and the rates Alpha, Beta and K in millionths.
// The cases below rest on these factors: an A of 5 is shown as 5000, an Alpha of 0.01 as 10000.
TEST(DisplayScaleTest, ThousandForAmplitudesMillionForRates)
{
    EXPECT_EQ(DisplayScale(Parameter::A), 1000);
    EXPECT_EQ(DisplayScale(Parameter::B), 1000);
    EXPECT_EQ(DisplayScale(Parameter::Alpha), 1000000);
    EXPECT_EQ(DisplayScale(Parameter::Beta), 1000000);
    EXPECT_EQ(DisplayScale(Parameter::K), 1000000);
}

TEST(TakenValueTest, DividesTheShownNumberByTheScale)
{
    EXPECT_EQ(TakenValue("5000", Parameter::A), 5);
    // EXPECT_EQ compares doubles bit for bit, so the result has to be the double nearest to 62 /
    // 1000. Multiplying by an inexact 0.001 could miss it in the last place.
    EXPECT_EQ(TakenValue("62", Parameter::A), 0.062);
    EXPECT_EQ(TakenValue("10000", Parameter::Alpha), 0.01);
    EXPECT_EQ(TakenValue("100000000", Parameter::K), 100);
    EXPECT_EQ(TakenValue("", Parameter::B), 0) << "a text that is no whole number counts as 0";
    // The fraction is not cut off: 12.5 gives 0 and not 12 / 1000000.
    EXPECT_EQ(TakenValue("12.5", Parameter::Beta), 0);
}

struct PublishCase {
    Parameter parameter;
    double value;
    std::int32_t shown;  // meaningful when `fault` is empty
    std::optional<FaultKind> fault;
};

class PublishedValueTest : public ::testing::TestWithParam<PublishCase> {};

// The fault branch discards the result and checks the kind of fault; the other branch compares the
// integer exactly, since a difference of one is what the rounding cases are about.
TEST_P(PublishedValueTest, RoundsHalvesToEvenAndClamps)
{
    const PublishCase& c = GetParam();
    if (c.fault)
        EXPECT_TRUE(FaultsWith([&] { PublishedValue(c.value, c.parameter); }, *c.fault));
    else
        EXPECT_EQ(PublishedValue(c.value, c.parameter), c.shown);
}

// Ties go to the even neighbour: 0.0625 * 1000 = 62.5 gives 62, while 0.1875 * 1000 = 187.5 gives
// 188. The size is judged in steps. A product within 32 bits is clamped to 0..100000000, so
// 2147483647 becomes 100000000. One beyond 32 bits but within 64, such as 9.2e18, is a RangeCheck,
// and 1e19 no longer fits 64 bits and is an InvalidOperation.
INSTANTIATE_TEST_SUITE_P(
    Values, PublishedValueTest,
    ::testing::Values(PublishCase{Parameter::A, 0.0625, 62, {}},  // 62.5, a tie
                      PublishCase{Parameter::A, 0.1875, 188, {}},
                      PublishCase{Parameter::Alpha, 0.0078125, 7812, {}},
                      PublishCase{Parameter::A, 0.0005, 1, {}},  // just above a half, not a tie
                      // Near halves, decided on the exact product where the double product says otherwise.
                      PublishCase{Parameter::A, 0.0025, 3, {}},
                      PublishCase{Parameter::B, 0.0055, 5, {}},
                      PublishCase{Parameter::Alpha, 0.0154845, 15485, {}},  // 15484.50000000000011
                      PublishCase{Parameter::Beta, 0.0080935, 8093, {}},    // 8093.49999999999983
                      PublishCase{Parameter::K, 0.0225945, 22595, {}},
                      PublishCase{Parameter::Alpha, 2.5e-06, 3, {}},
                      PublishCase{Parameter::Beta, 3.5e-06, 3, {}},
                      PublishCase{Parameter::A, 5, 5000, {}},
                      PublishCase{Parameter::Alpha, 150, 100000000, {}},  // clamped to the editor
                      PublishCase{Parameter::A, -1, 0, {}},
                      PublishCase{Parameter::A, 2147483.647, 100000000, {}},
                      PublishCase{Parameter::A, -2147483.648, 0, {}},  // the lowest 32-bit value
                      PublishCase{Parameter::A, 2147483.6485, 0, FaultKind::RangeCheck},
                      PublishCase{Parameter::K, -2147.483649, 0, FaultKind::RangeCheck},
                      PublishCase{Parameter::A, 9.2e15, 0, FaultKind::RangeCheck},
                      PublishCase{Parameter::A, 1e16, 0, FaultKind::InvalidOperation},  // beyond 64 bits
                      PublishCase{Parameter::Beta, -1e300, 0, FaultKind::InvalidOperation}),
    [](const auto& info) {
        // The parameter's name is part of the test name because GoogleTest refuses duplicate names
        // within a suite.
        return std::string(Describe(info.param.parameter).name) + "_" + test::SpelledNumber(info.param.value);
    });

}  // namespace
}  // namespace kinora
