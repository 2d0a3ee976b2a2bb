// The derived pharmacokinetic quantities: their order, values, the sums behind the mean residence
// times, and where each fault stops the sequence.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/model.h"
#include "core/pk_parameters.h"
#include "tests/core/core_test_support.h"

namespace kinora {
namespace {

using test::FaultsWith;
using ::testing::ElementsAreArray;
using Q = PkQuantity;

constexpr auto M0 = ModelKind::OneCompartment;
constexpr auto M1 = ModelKind::OneCompartmentAbsorption;
constexpr auto M2 = ModelKind::TwoCompartment;
constexpr auto M3 = ModelKind::TwoCompartmentAbsorption;

// What the report would have written: every quantity in the order received.
class RecordingSink : public PkParameterSink {
public:
    // The pair is stored before failAt is looked at, so a quantity whose delivery throws still
    // counts as received. The finiteness check is non-fatal and runs for whichever test uses the
    // sink, so an infinity or NaN handed over fails that test even when its own expectations pass.
    void Receive(PkQuantity quantity, double value) override
    {
        EXPECT_TRUE(std::isfinite(value)) << "quantity " << static_cast<int>(quantity);
        received.emplace_back(quantity, value);
        if (static_cast<int>(received.size()) == failAt)
            throw Fault(FaultKind::CannotOpenFile, "report");
    }
    // Drops the values and keeps the order of arrival, which the tests compare with PkQuantities
    // or with its beginning.
    std::vector<PkQuantity> quantities() const
    {
        std::vector<PkQuantity> q;
        for (const auto& [quantity, value] : received)
            q.push_back(quantity);
        return q;
    }
    // Searches from the front and returns the first match. A quantity that never arrived is
    // reported as a failure and read as NaN, which compares equal to nothing, so the caller's own
    // comparison fails too.
    double operator[](PkQuantity q) const
    {
        for (const auto& [quantity, value] : received)
            if (quantity == q)
                return value;
        ADD_FAILURE() << "quantity " << static_cast<int>(q) << " not received";
        return NAN;
    }

    std::vector<std::pair<PkQuantity, double>> received;
    // Counts from one. The size is at least 1 when it is compared, so the default 0 never throws.
    int failAt = 0;
};

// A start-time source that counts its calls and notes how much the sink held when it was asked.
struct StartTime {
    // With a last point at 240 the sums run to 20 * 240 = 4800, so the default start of 480 lies
    // inside them.
    std::string text = "480";
    // May stay null where a test does not care when the source is asked; receivedBefore is then 0.
    const RecordingSink* sink = nullptr;
    int calls = 0;
    std::size_t receivedBefore = 0;
    // The returned function holds a pointer to this object, so the StartTime has to outlive the
    // call it is passed to and must not be moved meanwhile. The text is parsed when the source is
    // called, not when it is made. An unreadable start time therefore faults in the middle of the
    // sequence, after the call has been counted.
    MrtStartTimeSource source()
    {
        return [this] {
            ++calls;
            receivedBefore = sink ? sink->received.size() : 0;
            return ParseMrtStartTime(text);
        };
    }
};

// The members stand in the order A, alpha, B, beta, K. A model that does not use a member has 0
// there, as B, beta and K here.
constexpr ParameterSet Model0{5, 0.01, 0, 0, 0};
// In this model alpha is the elimination rate and beta the absorption rate; B and K are unused.
constexpr ParameterSet Model1{10, 0.01, 0, 0.03, 0};
constexpr ParameterSet Model2{8, 0.05, 2, 0.01, 0};
constexpr ParameterSet Model3{12, 0.013516, 16, 0.011552, 0.020794};  // the sample's first approximation
constexpr std::int32_t Dose = 100000;

TEST(ComputePkParametersTest, HandsOverEveryQuantityOfTheModelInOrder)
{
    // Indexed by the number of the model, so the sets must follow the order of the ModelKind
    // enumerators.
    const ParameterSet sets[] = {Model0, Model1, Model2, Model3};
    for (int m = 0; m < ModelKindCount; ++m) {
        const auto model = static_cast<ModelKind>(m);
        SCOPED_TRACE(m);
        RecordingSink sink;
        StartTime start{.sink = &sink};
        ComputePkParameters(model, sets[m], 240, Dose, start.source(), sink);
        EXPECT_THAT(sink.quantities(), ElementsAreArray(PkQuantities(model)));
        if (model == M3) {
            EXPECT_EQ(start.calls, 1) << "asked exactly once";
            // Asking later than the mean residence time matters for faults: a bad start time
            // leaves the 15 quantities before it already delivered.
            EXPECT_EQ(start.receivedBefore, 15u) << "asked after the mean residence time was handed over";
        } else {
            EXPECT_EQ(start.calls, 0);
        }
    }
}

TEST(ComputePkParametersTest, OneCompartment)
{
    RecordingSink sink;
    // A null source will do for this model, because it never asks for a start time.
    ComputePkParameters(M0, Model0, 240, Dose, nullptr, sink);
    // 0.693 / 0.01 = 69.3, whereas ln 2 would give about 69.31, far outside the few units in the
    // last place that EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(sink[Q::HalfLifeElimination], 69.3) << "0.693, not ln 2";
    EXPECT_DOUBLE_EQ(sink[Q::EliminationRate], 0.01);
    // Dose / A = 100000 / 5 = 20000. The clearance is this volume times the rate, 20000 * 0.01 =
    // 200, and the area is A / alpha = 5 / 0.01 = 500.
    EXPECT_DOUBLE_EQ(sink[Q::DistributionVolume], 20000);
    EXPECT_DOUBLE_EQ(sink[Q::Clearance], 200);
    EXPECT_DOUBLE_EQ(sink[Q::AreaUnderCurve], 500);
}

TEST(ComputePkParametersTest, OneCompartmentWithAbsorption)
{
    RecordingSink sink;
    ComputePkParameters(M1, Model1, 240, Dose, nullptr, sink);
    // The curve 10 * (e^(-0.01t) - e^(-0.03t)) peaks where its slope is 0, at ln(0.03 / 0.01) /
    // (0.03 - 0.01), about 54.9 min. Unlike in the two-compartment absorption model, the time is
    // not rounded to a whole minute.
    const double tm = std::log(3.0) / 0.02;
    EXPECT_DOUBLE_EQ(sink[Q::HalfLifeAbsorption], 23.1);
    EXPECT_DOUBLE_EQ(sink[Q::HalfLifeElimination], 69.3);
    EXPECT_DOUBLE_EQ(sink[Q::AbsorptionRate], 0.03);
    EXPECT_DOUBLE_EQ(sink[Q::EliminationRate], 0.01);
    EXPECT_DOUBLE_EQ(sink[Q::TimeOfMaximum], tm);
    EXPECT_DOUBLE_EQ(sink[Q::MaximumConcentration], 10 * (std::exp(-0.01 * tm) - std::exp(-0.03 * tm)));
    // Dose * beta / (A * (beta - alpha)) = 100000 * 0.03 / (10 * 0.02) = 15000, and times the
    // elimination rate 0.01 this gives the clearance of 150.
    EXPECT_DOUBLE_EQ(sink[Q::DistributionVolume], 15000);
    EXPECT_DOUBLE_EQ(sink[Q::Clearance], 150);
    EXPECT_DOUBLE_EQ(sink[Q::AreaUnderCurve], 10 * (1 / 0.01 - 1 / 0.03)) << "the curve's own area";
}

TEST(ComputePkParametersTest, OneCompartmentWithSlowAbsorptionAndNegativeDose)
{
    RecordingSink sink;
    ComputePkParameters(M1, ParameterSet{10, 0.03, 0, 0.01, 0}, 240, -Dose, nullptr, sink);
    // With the rates exchanged the logarithm and the difference both change sign, so ln(1/3) /
    // -0.02 is the same time as before.
    EXPECT_DOUBLE_EQ(sink[Q::TimeOfMaximum], std::log(3.0) / 0.02);
    EXPECT_DOUBLE_EQ(sink[Q::DistributionVolume], 5000) << "made positive";
    EXPECT_GT(sink[Q::Clearance], 0);
    // The area keeps its sign, unlike volume and clearance: 10 * (1 / 0.03 - 1 / 0.01) is about
    // -667.
    EXPECT_LT(sink[Q::AreaUnderCurve], 0);
}

TEST(ComputePkParametersTest, TwoCompartment)
{
    RecordingSink sink;
    ComputePkParameters(M2, Model2, 240, Dose, nullptr, sink);
    // (B * alpha + A * beta) / (A + B) = 0.18 / 10 = 0.018. From it follow an elimination rate of
    // 0.0005 / 0.018, about 0.0278, and a K12 of about 0.0142.
    const double k21 = (2 * 0.05 + 8 * 0.01) / 10;
    const double elimination = 0.05 * 0.01 / k21;
    EXPECT_DOUBLE_EQ(sink[Q::HalfLifeDistribution], 13.86);
    EXPECT_DOUBLE_EQ(sink[Q::HalfLifeElimination], 69.3);
    EXPECT_DOUBLE_EQ(sink[Q::K21], k21);
    EXPECT_DOUBLE_EQ(sink[Q::EliminationRate], elimination);
    EXPECT_DOUBLE_EQ(sink[Q::K12], 0.05 + 0.01 - elimination - k21);
    // Dose / (A + B) = 100000 / 10 = 10000; the other two volumes and the clearance are derived
    // from this one.
    EXPECT_DOUBLE_EQ(sink[Q::CentralVolume], 10000);
    EXPECT_DOUBLE_EQ(sink[Q::KineticVolume], 0.05 * 10000 / k21);
    EXPECT_DOUBLE_EQ(sink[Q::StationaryVolume], (0.05 + 0.01 - elimination) * 10000 / k21);
    EXPECT_DOUBLE_EQ(sink[Q::Clearance], 10000 * elimination);
    // A / alpha + B / beta = 8 / 0.05 + 2 / 0.01 = 160 + 200.
    EXPECT_DOUBLE_EQ(sink[Q::AreaUnderCurve], 360);
    // The whole-minute sum to 4800 min stands for the moment integral: MRT = AUMC / AUC with
    // AUMC = A / alpha^2 + B / beta^2 = 23200.
    EXPECT_NEAR(sink[Q::MeanResidenceTime], 23200.0 / 360, 0.01 * 23200 / 360);
}

TEST(ComputePkParametersTest, TwoCompartmentWithAbsorption)
{
    RecordingSink sink;
    StartTime start{.sink = &sink};
    ComputePkParameters(M3, Model3, 240, Dose, start.source(), sink);
    const double A = 12, alpha = 0.013516, B = 16, beta = 0.011552, k = 0.020794;
    // The weighted mean of alpha and beta with weights B * (k - beta) and A * (k - alpha). For
    // these rates it is about 0.01279, between beta and alpha as it must be when both weights are
    // positive.
    const double k21 = (B * alpha * (k - beta) + A * beta * (k - alpha)) / (B * (k - beta) + A * (k - alpha));
    const double elimination = alpha * beta / k21;
    const double kinetic = Dose / B / (A * beta / B / alpha + 1);

    // Taken from the sink instead of a formula, because the maximum is found by trying whole
    // minutes. The next lines check that result by its neighbours.
    const double tm = sink[Q::TimeOfMaximum];
    EXPECT_EQ(tm, std::trunc(tm)) << "a whole minute";
    EXPECT_EQ(sink[Q::MaximumConcentration], ModelValue(M3, tm, Model3));
    // The left neighbour must be strictly lower while the right one may be equal, so of two
    // equally high minutes the earlier is reported.
    EXPECT_LT(ModelValue(M3, tm - 1, Model3), sink[Q::MaximumConcentration]);
    EXPECT_LE(ModelValue(M3, tm + 1, Model3), sink[Q::MaximumConcentration]);
    EXPECT_DOUBLE_EQ(sink[Q::HalfLifeAbsorption], 0.693 / k);
    EXPECT_DOUBLE_EQ(sink[Q::K21], k21);
    EXPECT_DOUBLE_EQ(sink[Q::EliminationRate], elimination);
    EXPECT_DOUBLE_EQ(sink[Q::CentralVolume], (k21 - beta) * k * Dose / ((k - beta) * B * (alpha - beta)));
    EXPECT_DOUBLE_EQ(sink[Q::StationaryVolume], Dose / B);
    EXPECT_DOUBLE_EQ(sink[Q::KineticVolume], kinetic);
    EXPECT_DOUBLE_EQ(sink[Q::Clearance2], kinetic * beta);
    // The absorption term (A + B) * e^(-k * t) is subtracted in the curve, so its area comes off
    // as well: about 887.8 + 1385.0 - 1346.5 = 926.3.
    EXPECT_DOUBLE_EQ(sink[Q::AreaUnderCurve], A / alpha + B / beta - (A + B) / k);
    // The sum runs to 4800 = 20 * 240, the horizon that belongs to the last point. Starting it at
    // minute 1 loses nothing, since the term at minute 0 is multiplied by 0.
    EXPECT_DOUBLE_EQ(sink[Q::MeanResidenceTime], kinetic * beta * MomentSum(M3, Model3, 1, 4800) / Dose);
    EXPECT_DOUBLE_EQ(sink[Q::MeanResidenceTimeFrom], kinetic * beta * MomentSum(M3, Model3, 480, 4800) / Dose);
}

struct StartCase {
    const char* text;
    double lastPointTime;
    // States the outcome by comparison, so the cases need no computed residence times.
    enum { SameAsFromZero, Zero } expect;
};

// GoogleTest finds this by argument-dependent lookup and prints it in place of the raw bytes of
// the struct.
void PrintTo(const StartCase& c, std::ostream* os) { *os << "start \"" << c.text << '"'; }

class MrtFromTest : public ::testing::TestWithParam<StartCase> {};

// A start past the end of the sum is no fault: the range is empty and the result is exactly 0.
// Both comparisons are exact, because starting at 0 or at 1 adds up the same nonzero terms in the
// same order.
TEST_P(MrtFromTest, SumsFromTheStartTime)
{
    RecordingSink sink;
    StartTime start{.text = GetParam().text};
    ComputePkParameters(M3, Model3, GetParam().lastPointTime, Dose, start.source(), sink);
    if (GetParam().expect == StartCase::SameAsFromZero)
        EXPECT_EQ(sink[Q::MeanResidenceTimeFrom], sink[Q::MeanResidenceTime]) << "the term at t = 0 is 0";
    else
        EXPECT_EQ(sink[Q::MeanResidenceTimeFrom], 0);
}

// A last point at 240 puts the horizon at 4800, so 4801 is the first start with nothing left to
// sum, and 65535 is the largest start the parser accepts.
INSTANTIATE_TEST_SUITE_P(Starts, MrtFromTest,
                         ::testing::Values(StartCase{"0", 240, StartCase::SameAsFromZero},
                                           StartCase{"1", 240, StartCase::SameAsFromZero},
                                           StartCase{"4801", 240, StartCase::Zero},  // beyond the horizon
                                           StartCase{"65535", 240, StartCase::Zero}),
                         [](const auto& info) { return "Start" + test::Spelled(info.param.text); });

// ---- the maximum search of model 3 -----------------------------------------------------------------

struct MaximumCase {
    const char* name;
    ParameterSet params;
    // The search drops the fraction: with a last point at 10.7 the latest minute tried is 10.
    double lastPointTime;
    // -1 stands for a curve with no minute above zero; the maximum concentration is then 0.
    double timeOfMaximum;
};

void PrintTo(const MaximumCase& c, std::ostream* os) { *os << c.name; }

class MaximumSearchTest : public ::testing::TestWithParam<MaximumCase> {};

TEST_P(MaximumSearchTest, LooksAtWholeMinutesUpToTheLastPoint)
{
    const MaximumCase& c = GetParam();
    RecordingSink sink;
    // The source returns a number directly, so parsing plays no part in these cases.
    ComputePkParameters(M3, c.params, c.lastPointTime, Dose, [] { return std::uint16_t{480}; }, sink);
    EXPECT_EQ(sink[Q::TimeOfMaximum], c.timeOfMaximum);
    if (c.timeOfMaximum < 0)
        EXPECT_EQ(sink[Q::MaximumConcentration], 0);
    else
        EXPECT_EQ(sink[Q::MaximumConcentration], ModelValue(M3, c.timeOfMaximum, c.params));
}

// At minute 0 the curve is A + B - (A + B) = 0, which does not count as a maximum, so a last point
// below one minute gives -1. In NeverAboveZero the subtracted term has the smallest rate, 0.0005,
// and decays slowest, which keeps the curve negative after minute 0.
INSTANTIATE_TEST_SUITE_P(
    Curves, MaximumSearchTest,
    ::testing::Values(MaximumCase{"StillRisingAtTheLastPoint", Model3, 10.7, 10},
                      MaximumCase{"LastPointAtZero", Model3, 0, -1},
                      MaximumCase{"LastPointBelowAMinute", Model3, 0.9, -1},
                      MaximumCase{"NeverAboveZero", ParameterSet{1, 0.002, 1, 0.001, 0.0005}, 240, -1},
                      // A = 0, B = 1: C = e^(-t/100) - e^(-t/50) peaks at 100 ln 2 = 69.3 min
                      MaximumCase{"PeakBetweenMinutes", ParameterSet{0, 0.02, 1, 0.01, 0.02}, 240, 69}),
    [](const auto& info) { return std::string(info.param.name); });

// The horizon is 20 * 0 = 0, so at most the term at t = 0 is summed, and that is 0. The empty time
// range must not turn into a fault.
TEST(MaximumSearchTest, ALastPointAtZeroGivesAZeroMeanResidenceTime)
{
    RecordingSink sink;
    ComputePkParameters(M3, Model3, 0, Dose, [] { return std::uint16_t{0}; }, sink);
    EXPECT_EQ(sink[Q::MeanResidenceTime], 0);
    EXPECT_EQ(sink[Q::MeanResidenceTimeFrom], 0);
}

// ---- faults ------------------------------------------------------------------------------------------

struct PkFaultCase {
    const char* name;
    ModelKind model;
    ParameterSet params;
    // Reaches two range checks. The sums need 20 times this value to fit 16 bits, so 3276.8 fails
    // with 65536. The maximum search of model 3 needs the whole minutes themselves to fit, so
    // 65536 fails there, before anything is handed over.
    double lastPointTime;
    // A zero dose makes the volumes and clearance 0, so a mean residence time of clearance * sum /
    // dose becomes 0 / 0, an InvalidOperation and not a DivisionByZero.
    std::int32_t dose;
    const char* startText;
    FaultKind fault;
    std::size_t receivedBefore;  // how many quantities the sink holds when the fault stops the sequence
    // The text the fault is expected to carry, such as the start time that could not be read. The
    // default initialiser lets the other rows leave it out.
    std::string subject = {};
};

void PrintTo(const PkFaultCase& c, std::ostream* os) { *os << c.name; }

class PkFaultTest : public ::testing::TestWithParam<PkFaultCase> {};

// Besides the kind of fault this checks what had already been delivered. The received quantities
// must equal the beginning of the model's order, so none may be skipped, repeated or sent ahead of
// the one that fails.
TEST_P(PkFaultTest, StopsAtTheQuantityWhereItArises)
{
    const PkFaultCase& c = GetParam();
    RecordingSink sink;
    StartTime start{.text = c.startText};
    EXPECT_TRUE(FaultsWith([&] { ComputePkParameters(c.model, c.params, c.lastPointTime, c.dose, start.source(), sink); },
                           c.fault, c.subject));
    EXPECT_EQ(sink.received.size(), c.receivedBefore);
    const auto order = PkQuantities(c.model);
    EXPECT_THAT(sink.quantities(), ElementsAreArray(order.begin(), order.begin() + sink.received.size()));
}

// A nonzero number over 0 is a DivisionByZero, while 0 / 0 and the logarithm of a negative number
// are an InvalidOperation. M0ZeroA divides 100000 by 0 for the third quantity, after two were
// delivered; with a zero dose as well the same step is 0 / 0. M1EqualRates computes ln 1 / 0,
// again 0 / 0. M0AreaOverflows reaches 1e308 / 1e-10, beyond the range of a double.
// M2OppositeAmplitudes divides by A + B = 0 when it comes to K21.
INSTANTIATE_TEST_SUITE_P(
    Faults, PkFaultTest,
    ::testing::Values(
        PkFaultCase{"M0ZeroAlpha", M0, {5, 0}, 240, Dose, "480", FaultKind::DivisionByZero, 0},
        PkFaultCase{"M0ZeroA", M0, {0, 0.01}, 240, Dose, "480", FaultKind::DivisionByZero, 2},
        PkFaultCase{"M0ZeroAAndDose", M0, {0, 0.01}, 240, 0, "480", FaultKind::InvalidOperation, 2},
        PkFaultCase{"M0AreaOverflows", M0, {1e308, 1e-10}, 240, Dose, "480", FaultKind::Overflow, 4},
        PkFaultCase{"M1EqualRates", M1, {10, 0.02, 0, 0.02}, 240, Dose, "480", FaultKind::InvalidOperation, 4},
        PkFaultCase{"M1NegativeRatio", M1, {10, 0.01, 0, -0.03}, 240, Dose, "480", FaultKind::InvalidOperation, 4},
        // the logarithm comes before the difference that overflows
        PkFaultCase{"M1LogarithmFirst", M1, {10, -1e308, 0, 1e308}, 240, Dose, "480", FaultKind::InvalidOperation,
                    4},
        PkFaultCase{"M1ZeroDose", M1, Model1, 240, 0, "480", FaultKind::InvalidOperation, 8},
        PkFaultCase{"M2OppositeAmplitudes", M2, {1, 0.05, -1, 0.01}, 240, Dose, "480", FaultKind::DivisionByZero, 2},
        PkFaultCase{"M2ZeroDose", M2, Model2, 240, 0, "480", FaultKind::InvalidOperation, 10},
        PkFaultCase{"M2HorizonBeyondRange", M2, Model2, 3276.8, Dose, "480", FaultKind::RangeCheck, 10},
        PkFaultCase{"M2NegativeHorizon", M2, Model2, -1, Dose, "480", FaultKind::RangeCheck, 10},
        PkFaultCase{"M2GrowingCurveOverflowsTheSum", M2, {8, 0.05, 2, -0.2}, 240, Dose, "480", FaultKind::Overflow,
                    10},
        PkFaultCase{"M3LastMinuteBeyondRange", M3, Model3, 65536, Dose, "480", FaultKind::RangeCheck, 0},
        PkFaultCase{"M3ZeroK", M3, {12, 0.013516, 16, 0.011552, 0}, 240, Dose, "480", FaultKind::DivisionByZero, 2},
        PkFaultCase{"M3ZeroB", M3, {12, 0.013516, 0, 0.011552, 0.020794}, 240, Dose, "480",
                    FaultKind::InvalidOperation, 8},
        // alpha = beta makes K21 = beta (exactly, in these binary fractions): 0 / 0
        PkFaultCase{"M3EqualAlphaBeta", M3, {12, 0.0078125, 16, 0.0078125, 0.015625}, 240, Dose, "480",
                    FaultKind::InvalidOperation, 8},
        PkFaultCase{"M3ZeroDose", M3, Model3, 240, 0, "480", FaultKind::InvalidOperation, 14},
        PkFaultCase{"M3HorizonBeyondRange", M3, Model3, 3276.8, Dose, "480", FaultKind::RangeCheck, 14},
        PkFaultCase{"M3StartNotANumber", M3, Model3, 240, Dose, "4x0", FaultKind::NotAnInteger, 15, "4x0"},
        PkFaultCase{"M3StartEmpty", M3, Model3, 240, Dose, "", FaultKind::NotAnInteger, 15, ""},
        PkFaultCase{"M3StartBeyondRange", M3, Model3, 240, Dose, "65536", FaultKind::RangeCheck, 15}),
    [](const auto& info) { return std::string(info.param.name); });

// An exception from the sink has to pass through unchanged and end the run. The third quantity is
// recorded before the throw, hence 3 received, and the start time is never asked for.
TEST(ComputePkParametersTest, ASinkThatFailsStopsTheSequence)
{
    RecordingSink sink;
    sink.failAt = 3;
    StartTime start;
    EXPECT_TRUE(FaultsWith([&] { ComputePkParameters(M3, Model3, 240, Dose, start.source(), sink); },
                           FaultKind::CannotOpenFile, "report"));
    EXPECT_EQ(sink.received.size(), 3u);
    EXPECT_EQ(start.calls, 0);
}

// ---- the sums behind the mean residence times ---------------------------------------------------------

struct HorizonCase {
    double lastPointTime;
    std::optional<std::uint16_t> horizon;  // nullopt: out of range
};

class SumHorizonTest : public ::testing::TestWithParam<HorizonCase> {};

// The lambda in the fault branch captures nothing; it can still call GetParam because that is a
// static member.
TEST_P(SumHorizonTest, IsTheWholePartOfTwentyTimesTheLastPoint)
{
    if (GetParam().horizon)
        EXPECT_EQ(SumHorizon(GetParam().lastPointTime), *GetParam().horizon);
    else
        EXPECT_TRUE(FaultsWith([] { SumHorizon(GetParam().lastPointTime); }, FaultKind::RangeCheck));
}

// The product is cut, not rounded: 480.04 * 20 = 9600.8 gives 9600. The range is checked on the
// cut value, so -0.01 * 20 = -0.2 becomes 0 and passes, while -0.05 * 20 = -1 fails. At the top,
// 3276.75 * 20 = 65535 is the last value that fits.
INSTANTIATE_TEST_SUITE_P(Times, SumHorizonTest,
                         ::testing::Values(HorizonCase{0, 0}, HorizonCase{240, 4800}, HorizonCase{480, 9600},
                                           HorizonCase{480.04, 9600}, HorizonCase{3276.75, 65535},
                                           HorizonCase{-0.01, 0},  // toward zero
                                           HorizonCase{3276.8, std::nullopt}, HorizonCase{-0.05, std::nullopt},
                                           HorizonCase{1e308, std::nullopt}),
                         [](const auto& info) { return "LastPoint" + test::SpelledNumber(info.param.lastPointTime); });

TEST(ParseMrtStartTimeTest, TakesWholeMinutesUpTo65535)
{
    EXPECT_EQ(ParseMrtStartTime("480"), 480);
    EXPECT_EQ(ParseMrtStartTime("0"), 0);
    // A leading blank and a plus sign are accepted.
    EXPECT_EQ(ParseMrtStartTime(" +65535"), 65535);
    EXPECT_TRUE(FaultsWith([] { ParseMrtStartTime("65536"); }, FaultKind::RangeCheck));
    EXPECT_TRUE(FaultsWith([] { ParseMrtStartTime("-1"); }, FaultKind::RangeCheck));
    EXPECT_TRUE(FaultsWith([] { ParseMrtStartTime("48O"); }, FaultKind::NotAnInteger, "48O"));
    // Two limits apply. 65536 and -1 are read as integers and then fail the 16-bit range, but this
    // number is too large to be read as an integer at all, so it faults like text and carries that
    // text along.
    EXPECT_TRUE(FaultsWith([] { ParseMrtStartTime("99999999999"); }, FaultKind::NotAnInteger, "99999999999"));
}

// With C = 1 the sum is that of the minutes themselves, 1 + 2 + ... + 10 = 55. Both ends are
// included, so a range from 10 to 10 gives 10, and a start past the end gives 0.
TEST(MomentSumTest, SumsTimeTimesConcentrationOverWholeMinutes)
{
    const ParameterSet flat{1, 0, 0, 0, 0};  // C = 1
    EXPECT_EQ(MomentSum(M2, flat, 1, 10), 55);
    EXPECT_EQ(MomentSum(M2, flat, 0, 10), 55);
    EXPECT_EQ(MomentSum(M2, flat, 10, 10), 10);
    EXPECT_EQ(MomentSum(M2, flat, 11, 10), 0);
    // The ranges 1..479 and 480..4800 meet without overlap, so the difference must equal the tail.
    // The tolerance covers the different order in which the terms are rounded.
    EXPECT_NEAR(MomentSum(M3, Model3, 480, 4800), MomentSum(M3, Model3, 1, 4800) - MomentSum(M3, Model3, 1, 479),
                1e-6);
}

// e^(-100 * t) soon becomes too small for a double and has to turn into 0 without an underflow
// fault. What remains is the sum of t * e^(-0.01 * t), close to 1 / 0.01^2 = 10000; the tolerance
// of 100 is one percent of it.
TEST(MomentSumTest, LargeRatesUnderflowQuietly)
{
    const ParameterSet fast{1, 100, 1, 0.01, 100};
    const double sum = MomentSum(M3, fast, 0, 65535);
    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_NEAR(sum, 1 / (0.01 * 0.01), 100) << "only the slow term is left";
}

}  // namespace
}  // namespace kinora
