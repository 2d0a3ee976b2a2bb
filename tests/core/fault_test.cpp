// The words of the faults, as the error box shows them.

#include <gtest/gtest.h>

#include "core/fault.h"

namespace kinora {
namespace {

// FaultsWith takes its expected words from FaultMessage itself, so a changed wording would pass
// there; the literals here catch it. The first four kinds are called without a subject, the number
// faults put it in quotes, and the file faults append the path bare.
TEST(FaultWordsTest, AreTheProgramsOwn)
{
    EXPECT_EQ(FaultMessage(FaultKind::DivisionByZero), "Floating point division by zero");
    EXPECT_EQ(FaultMessage(FaultKind::InvalidOperation), "Invalid floating point operation");
    EXPECT_EQ(FaultMessage(FaultKind::Overflow), "Floating point overflow");
    EXPECT_EQ(FaultMessage(FaultKind::RangeCheck), "Range check error");
    EXPECT_EQ(FaultMessage(FaultKind::NotAnInteger, "4x0"), "'4x0' is not a valid integer value");
    EXPECT_EQ(FaultMessage(FaultKind::NotAFloat, "1,5"), "'1,5' is not a valid floating point value");
    EXPECT_EQ(FaultMessage(FaultKind::CannotCreateFile, "/r/a.txt"), "Cannot create file /r/a.txt");
    EXPECT_EQ(FaultMessage(FaultKind::CannotOpenFile, "/r/a.txt"), "Cannot open file /r/a.txt");
}

}  // namespace
}  // namespace kinora
