// The program's state at start-up.

#include <gtest/gtest.h>

#include "core/experiment.h"

namespace kinora {
namespace {

// Exact comparison is used because these are constants, not computed results. PointCount 0 alone
// says nothing about the unused slots.
TEST(DefaultStateTest, HoldsTheStartUpValues)
{
    const KinoraState s = DefaultState();
    EXPECT_EQ(s.params.ParamA, 10);
    EXPECT_EQ(s.params.ParamAlpha, 0.01);
    EXPECT_EQ(s.params.ParamB, 10);
    EXPECT_EQ(s.params.ParamBeta, 0.01);
    EXPECT_EQ(s.params.ParamK, 0.005);
    EXPECT_EQ(s.experiment.MaxTime, 240);
    EXPECT_EQ(s.experiment.MaxConc, 10);
    EXPECT_EQ(s.experiment.PointCount, 0);
    EXPECT_EQ(s.CurveModel, ModelKind::OneCompartment);
    // Reads each of the PanelRows slots, so a leftover time or concentration beyond PointCount
    // fails the test too.
    for (int i = 0; i < PanelRows; ++i) {
        EXPECT_EQ(s.experiment.PointTime[i], 0);
        EXPECT_EQ(s.experiment.PointConc[i], 0);
    }
}

}  // namespace
}  // namespace kinora
