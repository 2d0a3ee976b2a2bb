/*
 * Checks a few fields of the state that DefaultState returns, among them that it starts with no
 * points counted.
 */
#include <gtest/gtest.h>

#include "experiment.h"

namespace kinora {
namespace {

TEST(DefaultStateTest, HoldsTheStartUpValues)
{
    const KinoraState s = DefaultState();
    EXPECT_EQ(s.params.ParamA, 10);
    EXPECT_EQ(s.params.ParamK, 0.005);
    EXPECT_EQ(s.experiment.MaxTime, 240);
    EXPECT_EQ(s.experiment.MaxConc, 10);
    EXPECT_EQ(s.experiment.PointCount, 0);
}

}  // namespace
}  // namespace kinora
