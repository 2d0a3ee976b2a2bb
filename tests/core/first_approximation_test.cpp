// The first approximation: the shape check, the closed-form estimates and what a fault leaves written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/first_approximation.h"
#include "core/parameter_display.h"
#include "core/second_approximation.h"
#include "tests/core/core_test_support.h"

namespace kinora {
namespace {

using test::FallingPoints;
using test::FaultsWith;
using test::Points;
using test::SamplePoints;
using ::testing::ElementsAreArray;

// A parameter set that no estimate produces, so a test sees which parameters an estimate wrote.
constexpr ParameterSet Untouched{-11, -12, -13, -14, -15};

// ---- the shape check ------------------------------------------------------------------------------

struct ShapeCase {
    ModelKind model;
    double c1, c2;
    std::optional<ShapeAdvice> advice;
};

class CheckShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(CheckShapeTest, AdvisesTheOtherKindOfModel)
{
    const ShapeCase& c = GetParam();
    EXPECT_EQ(CheckShape(c.model, Points({{15, c.c1}, {30, c.c2}, {60, 1}, {90, 1}})), c.advice);
}

constexpr auto M0 = ModelKind::OneCompartment;
constexpr auto M1 = ModelKind::OneCompartmentAbsorption;
constexpr auto M2 = ModelKind::TwoCompartment;
constexpr auto M3 = ModelKind::TwoCompartmentAbsorption;

INSTANTIATE_TEST_SUITE_P(Shapes, CheckShapeTest,
                         ::testing::Values(ShapeCase{M0, 2, 4, ShapeAdvice::UseAbsorptionModel},
                                           ShapeCase{M2, 2, 4, ShapeAdvice::UseAbsorptionModel},
                                           ShapeCase{M1, 2, 4, std::nullopt}, ShapeCase{M3, 2, 4, std::nullopt},
                                           ShapeCase{M0, 4, 2, std::nullopt}, ShapeCase{M2, 4, 2, std::nullopt},
                                           ShapeCase{M1, 4, 2, ShapeAdvice::UseNoAbsorptionModel},
                                           ShapeCase{M3, 4, 2, ShapeAdvice::UseNoAbsorptionModel},
                                           ShapeCase{M0, 3, 3, std::nullopt}, ShapeCase{M1, 3, 3, std::nullopt},
                                           ShapeCase{M2, 3, 3, std::nullopt}, ShapeCase{M3, 3, 3, std::nullopt}),
                         [](const auto& info) {
                             return test::ModelName(static_cast<int>(info.param.model)) + "_" +
                                    test::SpelledNumber(info.param.c1) + "Then" + test::SpelledNumber(info.param.c2);
                         });

TEST(CheckShapeTest, TheSampleRisesSoModelsWithoutAbsorptionGetTheAdvice)
{
    ASSERT_EQ(CheckShape(M0, SamplePoints()), ShapeAdvice::UseAbsorptionModel);
    EXPECT_STREQ(AdviceMessage(ShapeAdvice::UseAbsorptionModel), "Лучше воспользоваться моделью СО ВСАСЫВАНИЕМ");
    EXPECT_STREQ(AdviceMessage(ShapeAdvice::UseNoAbsorptionModel), "Лучше воспользоваться моделью БЕЗ ВСАСЫВАНИЯ");
}

// ---- the estimates, as the spin editors show them ----------------------------------------------------

struct EstimateCase {
    const char* name;
    ModelKind model;
    Experiment points;
    std::vector<std::int32_t> shown;  // the published parameters, in publishing order
};

void PrintTo(const EstimateCase& c, std::ostream* os) { *os << c.name; }

class EstimateTest : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(EstimateTest, PublishesTheWorkedValues)
{
    const EstimateCase& c = GetParam();
    ParameterSet p = Untouched;
    EstimateParameters(c.model, c.points, p);
    std::vector<std::int32_t> shown;
    for (Parameter parameter : EstimatedParameters(c.model))
        shown.push_back(PublishedValue(p[parameter], parameter));
    EXPECT_THAT(shown, ElementsAreArray(c.shown));
    for (Parameter parameter : AllParameters) {
        const auto used = EstimatedParameters(c.model);
        if (std::find(used.begin(), used.end(), parameter) == used.end()) {
            EXPECT_EQ(p[parameter], 0) << "a parameter the model does not use is set to 0";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, EstimateTest,
    ::testing::Values(
        EstimateCase{"Model1Sample", M1, SamplePoints(), {10800, 11552, 34657}},
        EstimateCase{"Model3Sample", M3, SamplePoints(), {12000, 13516, 16000, 11552, 20794}},
        EstimateCase{"Model2FallingPoints", M2, FallingPoints(), {16554, 67202, 6554, 7833}},
        // A = 10 + 15 * (10 - 6) / 30 = 12, alpha = ln(1.2) / 15
        EstimateCase{"Model0Falling", M0, Points({{15, 10}, {30, 8}, {45, 6}, {60, 5}}), {12000, 12155}},
        // c(3) above c(1): A below c(1) and a negative alpha, shown as 0
        EstimateCase{"Model0RisingThird", M0, Points({{15, 4}, {30, 4}, {45, 6}, {60, 5}}), {3000, 0}},
        // never falling: alpha 0; c(1) below 1: a negative k, shown as 0
        EstimateCase{"Model3NeverFalling", M3, Points({{10, 0.5}, {20, 1}, {30, 2}, {40, 4}}),
                     {3500, 0, 64000, 69315, 0}},
        // the last point above the one before: the rates still come out positive
        EstimateCase{"Model1RisingEnd", M1, Points({{10, 1}, {20, 2}, {30, 2}, {40, 4}}), {4500, 69315, 207944}}),
    [](const auto& info) { return std::string(info.param.name); });

// The coefficients of each model, in the order of the spin editors: the first approximation estimates
// and publishes them, and the search steps them, in this order.
TEST(EstimateTest, EstimatesAndSearchesEachModelsCoefficientsInPanelOrder)
{
    using P = Parameter;
    const std::vector<std::vector<Parameter>> coefficients = {{P::A, P::Alpha},
                                                              {P::A, P::Alpha, P::Beta},
                                                              {P::A, P::Alpha, P::B, P::Beta},
                                                              {P::A, P::Alpha, P::B, P::Beta, P::K}};
    for (int m = 0; m < ModelKindCount; ++m) {
        const auto model = static_cast<ModelKind>(m);
        EXPECT_THAT(EstimatedParameters(model), ElementsAreArray(coefficients[static_cast<std::size_t>(m)]))
            << test::ModelName(m);
        EXPECT_THAT(SearchedParameters(model), ElementsAreArray(coefficients[static_cast<std::size_t>(m)]))
            << test::ModelName(m);
    }
}

TEST(EstimateTest, Model3KeepsTheSteepestFallBetweenNeighbours)
{
    ParameterSet p = Untouched;
    EstimateParameters(M3, Points({{10, 1}, {20, 4}, {30, 2}, {40, 1.5}, {60, 0.5}}), p);
    EXPECT_DOUBLE_EQ(p.ParamAlpha, std::log(2.0) / 10);
    EXPECT_DOUBLE_EQ(p.ParamBeta, std::log(3.0) / 20);
    EXPECT_EQ(p.ParamK, 0) << "ln 1 is 0";
}

// ---- faults, and what they leave written -------------------------------------------------------------

struct EstimateFaultCase {
    const char* name;
    ModelKind model;
    Experiment points;
    FaultKind fault;
    ParameterSet written;  // the parameters after the fault; Untouched where nothing was written
};

void PrintTo(const EstimateFaultCase& c, std::ostream* os) { *os << c.name; }

class EstimateFaultTest : public ::testing::TestWithParam<EstimateFaultCase> {};

TEST_P(EstimateFaultTest, LeavesTheEarlierParametersWritten)
{
    const EstimateFaultCase& c = GetParam();
    ParameterSet p = Untouched;
    EXPECT_TRUE(FaultsWith([&] { EstimateParameters(c.model, c.points, p); }, c.fault));
    for (Parameter parameter : AllParameters)
        EXPECT_DOUBLE_EQ(p[parameter], c.written[parameter]) << "parameter " << static_cast<int>(parameter);
}

const double Ln2 = std::log(2.0);

INSTANTIATE_TEST_SUITE_P(
    Faults, EstimateFaultTest,
    ::testing::Values(
        // t(3) = t(1): the line through points 1 and 3 divides by zero
        EstimateFaultCase{"Model0SameTimes", M0, Points({{15, 4}, {30, 3}, {15, 2}, {60, 1}}),
                          FaultKind::DivisionByZero, Untouched},
        EstimateFaultCase{"Model0ZeroFirstTime", M0, Points({{0, 4}, {30, 3}, {60, 2}, {90, 1}}),
                          FaultKind::InvalidOperation, {4, -12, -13, -14, -15}},  // ln 4 - ln 4 over 0
        // A = 2 + 15 * (2 - 6) / 15 < 0: its logarithm fails after A is written
        EstimateFaultCase{"Model0NegativeA", M0, Points({{15, 2}, {30, 1}, {30, 6}, {60, 1}}),
                          FaultKind::InvalidOperation, {-2, -12, -13, -14, -15}},
        // A = 0 and c(1) < 0: ln A comes first, so the fault is the division by zero
        EstimateFaultCase{"Model0LogarithmsInOrder", M0, Points({{15, -1}, {30, -5}, {30, -2}, {60, 1}}),
                          FaultKind::DivisionByZero, {0, -12, -13, -14, -15}},
        EstimateFaultCase{"Model1ZeroLastConcentration", M1, Points({{15, 1}, {30, 2}, {60, 1}, {90, 0}}),
                          FaultKind::DivisionByZero, Untouched},
        // c(n-1) < 0 and c(n) = 0: ln c(n-1) is met first
        EstimateFaultCase{"Model1SlopeLogarithmsInOrder", M1, Points({{15, 1}, {30, 2}, {60, -1}, {90, 0}}),
                          FaultKind::InvalidOperation, Untouched},
        EstimateFaultCase{"Model1SameLastTimes", M1, Points({{15, 1}, {30, 2}, {60, 2}, {60, 1}}),
                          FaultKind::DivisionByZero, Untouched},
        // beta = |(ln B - ln c(n)) / t(n)| with t(n) = 0: 0 / 0 after B, A and alpha are written
        EstimateFaultCase{"Model2ZeroLastTime", M2, Points({{15, 8}, {30, 4}, {60, 2}, {0, 1}}),
                          FaultKind::InvalidOperation, {9, 2 * (std::log(9.0) - std::log(8.0)) / 15, 1, -14, -15}},
        // the fall from point 2 to 3 meets ln 0 after beta, B and the first fall are written
        EstimateFaultCase{"Model3ZeroInTheMiddle", M3, Points({{15, 2}, {30, 1}, {45, 0}, {60, 2}, {90, 1}}),
                          FaultKind::DivisionByZero, {-11, Ln2 / 15, 8, Ln2 / 30, -15}},
        EstimateFaultCase{"Model3ZeroFirstTime", M3, Points({{0, 2}, {30, 2}, {60, 2}, {90, 1}}),
                          FaultKind::DivisionByZero, {6, Ln2 / 30, 8, Ln2 / 30, -15}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kinora
