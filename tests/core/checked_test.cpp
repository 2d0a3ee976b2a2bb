// Rounding to whole numbers: halves to even, and large products on their exact value.

#include <gtest/gtest.h>

#include "core/checked.h"
#include "tests/core/core_test_support.h"

namespace kinora {
namespace {

using test::FaultsWith;

// Products from 2^52 on are whole in doubles, but the exact product may still lie a half or more away.
TEST(RoundingTest, LargeProductsRoundTheExactValue)
{
    EXPECT_EQ(RoundProductToInt64(205790607158465.12, 100), 20579060715846512);   // ...12.5, a tie
    EXPECT_EQ(RoundProductToInt64(412684576710752.3, 100), 41268457671075231);
    EXPECT_EQ(RoundProductToInt64(294955488805162.9, 100), 29495548880516288);    // ...87.5, a tie
    EXPECT_EQ(RoundProductToInt64(45300810539121.445, 1000), 45300810539121445);  // 2.6875 below the double
    EXPECT_EQ(RoundProductToInt64(46773505553658.28, 1000), 46773505553658281);
    EXPECT_EQ(RoundProductToInt64(22023999261.64036, 1000000), 22023999261640362);
    EXPECT_EQ(RoundProductToInt64(-22023999261.64036, 1000000), -22023999261640362);
    EXPECT_EQ(RoundProductToInt64(36271777986.03108, 1000000), 36271777986031082);
}

TEST(RoundingTest, HalvesGoToEven)
{
    EXPECT_EQ(RoundToInt64(0.5), 0);
    EXPECT_EQ(RoundToInt64(1.5), 2);
    EXPECT_EQ(RoundToInt64(2.5), 2);
    EXPECT_EQ(RoundToInt64(-2.5), -2);
    EXPECT_EQ(RoundToInt32(2147483647.4), 2147483647);
    EXPECT_TRUE(FaultsWith([] { RoundToInt32(2147483647.5); }, FaultKind::RangeCheck));
    EXPECT_TRUE(FaultsWith([] { RoundToInt64(1e19); }, FaultKind::InvalidOperation));
}

}  // namespace
}  // namespace kinora
