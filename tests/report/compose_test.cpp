// The report text: the number format and the four model templates, with values worked out by hand
// from the model formulas.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "core/fault.h"
#include "report/report.h"
#include "tests/support/sample_experiment.h"

namespace kinora {
namespace {

using ::testing::ElementsAreArray;

// Checks number formatting first, then whole reports, by collecting the lines that ComposeReport
// writes and comparing them with lines worked out by hand. InputFor and StateWith build the input
// and the fitted state, Compose returns the lines of a complete report, and ComposeFailing returns
// those written before an expected fault. The shared heading blocks have fixed lengths, which is
// why later tests can address single lines by index: the table rows start at index 16 in every
// model's report. A second sink receives the derived quantities as numbers, beside the text.
struct FormatCase {
    double value;
    int width;
    int decimals;
    const char* expected;
};

TEST(FormatFixedTest, WritesTheReportNumbers)
{
    // Results are padded with blanks on the left up to the width: 0.01 with five decimals takes
    // seven characters, so a width of 8 adds one blank.
    const FormatCase cases[] = {
        {69.3, 6, 3, "69.300"},
        {0.01, 8, 5, " 0.01000"},
        {0.0, 4, 2, "0.00"},
        {120, 4, 0, " 120"},
        {7.5, 4, 0, "   8"},
        // Halves go away from zero on the decimal digits, not to even.
        {8.5, 4, 0, "   9"},
        {0.5, 4, 0, "   1"},
        {0.125, 4, 2, "0.13"},
        {-0.125, 4, 2, "-0.13"},
        {99.995, 6, 2, "100.00"},  // 99.99500000000000454...: the carry adds a digit
        {999.9996, 6, 3, "1000.000"},
        // The stored double decides: 2.675 is 2.67499999999999982..., the largest double below 1/2 is
        // 0.49999999999999994...
        {2.675, 4, 2, "2.67"},
        {0.49999999999999994, 4, 0, "   0"},
        // Only 18 significant digits are looked at: 12345678901234.56640625 prints its 19th digit as 0.
        {12345678901234.567, 8, 5, "12345678901234.56640"},
        {1180591620717411303424.0, 8, 1, "1180591620717411300000.0"},  // 2^70
        // A negative value keeps its sign when every printed digit is 0.
        {-0.001, 4, 2, "-0.00"},
        {-0.0004, 6, 3, "-0.000"},
        {-1e-300, 4, 0, "  -0"},
        {-2.5, 4, 0, "  -3"},
        // Padding never cuts a wider number.
        {12345.678, 4, 2, "12345.68"},
        {-12.5, 3, 1, "-12.5"},
        // From 10^36 up: sign or blank, two digits, a four-digit exponent.
        {1.234e40, 8, 1, " 1.2E+0040"},
        {-1.25e40, 6, 3, "-1.3E+0040"},
        {9.96e40, 4, 2, " 1.0E+0041"},
        {1e36, 4, 0, " 1.0E+0036"},
        {1.7976931348623157e308, 8, 5, " 1.8E+0308"},
        {1.234e40, 12, 0, "   1.2E+0040"},
        // The last double below 10^36 (999999999999999894976...) is still written out.
        {999999999999999894976488436497219584.0, 4, 0, "999999999999999895000000000000000000"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " (" << c.width << ", " << c.decimals << ")");
        EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.expected);
    }
}

TEST(FormatFixedTest, ANumberThatIsNotFiniteIsAFault)
{
    // FAIL returns from the test, so the infinity below is tried only if the NaN did throw. An
    // exception of another type is not caught here and fails the test as well.
    try {
        FormatFixed(std::numeric_limits<double>::quiet_NaN(), 4, 2);
        FAIL() << "no fault";
    } catch (const Fault& fault) {
        EXPECT_EQ(fault.kind(), FaultKind::InvalidOperation);
    }
    try {
        FormatFixed(-std::numeric_limits<double>::infinity(), 4, 2);
        FAIL() << "no fault";
    } catch (const Fault& fault) {
        EXPECT_EQ(fault.kind(), FaultKind::Overflow);
    }
}

class LineList final : public ReportLineSink {
public:
    // The line is copied into a string of its own, because a string_view does not keep the
    // characters it points to alive after the call.
    void AppendLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// Six lines, indexes 0 to 5. Each model adds six more: title, blank, dose at index 8, blank, the
// equation, and the fitted values at index 11. The first line is the date text that InputFor
// passes in, so the reports do not depend on the clock.
const std::vector<std::string> ReportHead = {
    "01.02.2024 10:20:30",
    "",
    "                                 REPORT",
    "                    about pharmacoconetical research",
    "                   of ...............................",
    "",
};

// Indexes 12 to 15, directly before the first table row.
const std::vector<std::string> TableHead = {"", "             PARAMETERS", "", "   TIME       EXPERIMENT     EQUATION"};
const std::vector<std::string> ParametersHead = {"", "", "      PHARMAKOKINETIC`S PARAMETERS", ""};
// These two closing lines put the last derived quantity of a complete report at size() - 3, the
// one before it at size() - 4, and so on.
const std::vector<std::string> ReportEnd = {"", "========================================================="};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

KinoraState StateWith(const ParameterSet& params, std::initializer_list<std::pair<double, double>> points)
{
    KinoraState state;
    state.params = params;
    state.experiment = test::Points(points);
    return state;
}

// Dose and MRT start are passed as text, since the report both prints them as typed and converts
// them to numbers. The defaults are the texts the fields start with.
ReportInput InputFor(ModelKind model, std::string dose = StartFieldTexts.dose,
                     std::string mrt = StartFieldTexts.mrtStart)
{
    return {model, "01.02.2024 10:20:30", std::move(dose), std::move(mrt)};
}

// A fault is not caught here, so it fails the calling test; use ComposeFailing where one is
// expected.
std::vector<std::string> Compose(const ReportInput& input, const KinoraState& state)
{
    LineList sink;
    ComposeReport(input, state, sink);
    return sink.lines;
}

// Composes and expects a fault of `kind`; returns the lines written before it.
std::vector<std::string> ComposeFailing(const ReportInput& input, const KinoraState& state, FaultKind kind,
                                        const std::string& words)
{
    // The sink lives outside the try block, so the lines written before the fault survive it.
    LineList sink;
    try {
        ComposeReport(input, state, sink);
        // ADD_FAILURE is used instead of FAIL because FAIL returns without a value, which does not
        // compile in a function that returns the lines.
        ADD_FAILURE() << "the report did not fail";
    } catch (const Fault& fault) {
        EXPECT_EQ(fault.kind(), kind);
        EXPECT_EQ(fault.what(), words);
    }
    return sink.lines;
}

// A = 10, alpha = 0.01, dose 100000: half-life 0.693 / 0.01 = 69.3, volume 100000 / 10 = 10000,
// clearance 10000 * 0.01 = 100, area 10 / 0.01 = 1000; C(t) = 10 e^(-0.01 t): 9.048, 7.408, 5.488,
// 3.012, 0.907.
const KinoraState OneCompartmentState = {test::OneVolumePoints(), {.ParamA = 10, .ParamAlpha = 0.01}};

TEST(ComposeReportTest, OneCompartment)
{
    const auto expected = Join({
        ReportHead,
        {"1-part model WITHOUT resorption", "", "Doza      100000 mkg", "",
         "Corelation parameters of equation C=A*exp(-at)", "       A = 10.000   a =  0.01000"},
        TableHead,
        {"  10           9.10           9.05",
         "  30           7.40           7.41",
         "  60           5.50           5.49",
         " 120           3.00           3.01",
         " 240           0.90           0.91"},
        ParametersHead,
        {"Half-elimination period, min     69.300",
         "Elimination constanta             0.01000",
         "Distribution volume, ml          10000.000",
         "Clirens, ml/min                  100.000",
         "Area under curve                   1000.0"},
        ReportEnd,
    });
    // The match covers the number of lines and their order as well as their text. The half-life
    // rests on the constant 0.693: ln 2 itself would print 69.315 instead of 69.300.
    EXPECT_THAT(Compose(InputFor(ModelKind::OneCompartment), OneCompartmentState), ElementsAreArray(expected));
}

TEST(ComposeReportTest, OneCompartmentWithAbsorption)
{
    // A = 20, alpha = 0.01, beta = 0.05: half-lives 0.693 / 0.05 = 13.86 and 69.3; peak at
    // ln(5) / 0.04 = 40.2359 min of 20 (e^-0.402359 - e^-2.011797) = 10.6998; volume
    // 100000 * 0.05 / 20 / 0.04 = 6250, clearance 62.5, area 100000 / 62.5 = 1600. C(30) = 10.35 and
    // C(60) = 9.98 are wider than the column and push the row.
    const KinoraState state = StateWith({.ParamA = 20, .ParamAlpha = 0.01, .ParamBeta = 0.05},
                                        {{5, 3.5}, {15, 7.9}, {30, 10.1}, {60, 9.6}, {120, 5.8}, {240, 1.8}});
    // The rates have different roles from one model to the next: here alpha belongs to elimination
    // and beta to resorption. The first row follows from C(5) = 20 (e^-0.05 - e^-0.25) = 20
    // (0.95123 - 0.77880) = 3.449, printed as 3.45.
    const auto expected = Join({
        ReportHead,
        {"1-part model WITH resorption", "", "Doza      100000 mkg", "",
         "Corelation parameters of equation C=A*(exp(-at)-exp(-bt))",
         "       A = 20.000   a =  0.01000    b=  0.05000"},
        TableHead,
        {"   5           3.50           3.45",
         "  15           7.90           7.77",
         "  30           10.10           10.35",
         "  60           9.60           9.98",
         " 120           5.80           5.97",
         " 240           1.80           1.81"},
        ParametersHead,
        {"Half-resorption period, min     13.860",
         "Half-elimination period, min     69.300",
         "Resorption constanta              0.05000",
         "Elimination constanta             0.01000",
         "Time maximum concentr.receive, min     40.236",
         "Maximum concentration, mkg/ml     10.700",
         "Distribution volume, ml           6250.000",
         "Clirens, ml/min                  62.500",
         "Area under curve                   1600.0"},
        ReportEnd,
    });
    EXPECT_THAT(Compose(InputFor(ModelKind::OneCompartmentAbsorption), state), ElementsAreArray(expected));
}

// The moment sum over whole minutes first..last of t C(t), as the mean residence times take it; the
// absorption term only when there is an absorption rate k.
double MomentSum(double A, double alpha, double B, double beta, std::optional<double> k, int first, int last)
{
    // A plain sum in steps of one minute with both ends included, not an integral with weighted
    // end points. Starting at minute 1 loses nothing, because the term for t = 0 is zero.
    double sum = 0;
    for (int t = first; t <= last; ++t) {
        double c = A * std::exp(-alpha * t) + B * std::exp(-beta * t);
        // Subtracting (A + B) e^(-kt) makes the curve start at zero, as it must when the dose has
        // yet to be absorbed.
        if (k)
            c -= (A + B) * std::exp(-*k * t);
        sum += t * c;
    }
    return sum;
}

TEST(ComposeReportTest, TwoCompartment)
{
    // A = 6, alpha = 0.05, B = 4, beta = 0.005: K21 = (4 * 0.05 + 6 * 0.005) / 10 = 0.023, elimination
    // 0.05 * 0.005 / 0.023 = 0.0108696, K12 = 0.055 - 0.0108696 - 0.023 = 0.0211304, central volume
    // 100000 / 10 = 10000, kinetic 0.05 * 10000 / 0.023 = 21739.130, stationary
    // (0.0211304 + 0.023) * 10000 / 0.023 = 19187.146, clearance 108.696, area 6 / 0.05 + 4 / 0.005 = 920.
    // The last point at 240 min makes the horizon 4800 min; the MRT is 176.52.
    const double mrt = 10000 * (0.05 * 0.005 / 0.023) * MomentSum(6, 0.05, 4, 0.005, std::nullopt, 1, 4800) / 100000;
    // Ties the helper's sum to the hand value before the report is compared, so a mistake in
    // MomentSum shows up here and not as a wrong MRT line.
    ASSERT_NEAR(mrt, 176.52, 0.01);
    const KinoraState state = StateWith({.ParamA = 6, .ParamAlpha = 0.05, .ParamB = 4, .ParamBeta = 0.005},
                                        {{5, 8.5}, {15, 6.5}, {30, 4.5}, {60, 3.0}, {120, 2.2}, {240, 1.2}});
    // In this model alpha gives the distribution half-life, 0.693 / 0.05 = 13.86, and beta the
    // elimination half-life, 0.693 / 0.005 = 138.6. The first row follows from C(5) = 6 e^-0.25 +
    // 4 e^-0.025 = 4.673 + 3.901 = 8.574.
    const auto expected = Join({
        ReportHead,
        {"2-part model WITHOUT resorption", "", "Doza      100000 mkg", "",
         "Corelation parameters of equation C=A*exp(-at)+B*exp(-bt)",
         "       A =  6.000   a =  0.05000    B =  4.000   b=  0.00500"},
        TableHead,
        {"   5           8.50           8.57",
         "  15           6.50           6.55",
         "  30           4.50           4.78",
         "  60           3.00           3.26",
         " 120           2.20           2.21",
         " 240           1.20           1.20"},
        ParametersHead,
        {"Half-distribution period, min     13.860",
         "Half-elimination period, min     138.600",
         "K21                               0.02300",
         "Elimination constanta             0.01087",
         "K12                               0.02113",
         "Distribution volume in centr.camera, ml    10000.000",
         "Kinetical distribution volume, ml    21739.130",
         "Stationary distribution volume, ml    19187.146",
         "Clirens, ml/min                  108.696",
         "Area under curve                    920.0",
         "MRT                                 176.5"},
        ReportEnd,
    });
    EXPECT_THAT(Compose(InputFor(ModelKind::TwoCompartment), state), ElementsAreArray(expected));
}

// A = 5, alpha = 0.05, B = 3, beta = 0.005, k = 0.1, points up to 240 min.
const KinoraState TwoCompartmentAbsorptionState =
    StateWith({.ParamA = 5, .ParamAlpha = 0.05, .ParamB = 3, .ParamBeta = 0.005, .ParamK = 0.1},
              {{5, 1.6}, {15, 3.0}, {30, 3.2}, {60, 2.6}, {120, 1.9}, {240, 1.0}});

TEST(ComposeReportTest, TwoCompartmentWithAbsorption)
{
    // K21 = (3 * 0.05 * 0.095 + 5 * 0.005 * 0.05) / (3 * 0.095 + 5 * 0.05) = 0.0155 / 0.535 = 0.0289720,
    // elimination 0.00025 / K21 = 0.0086290, K12 = 0.055 - 0.0086290 - 0.0289720 = 0.0173990; central
    // volume (K21 - 0.005) * 0.1 * 100000 / (0.095 * 3 * 0.045) = 18691.589; stationary 100000 / 3;
    // kinetic 33333.333 / (5 * 0.005 / 3 / 0.05 + 1) = 28571.429; clearances 18691.589 * 0.0086290 =
    // 161.290 and 28571.429 * 0.005 = 142.857; area 100 + 600 - 80 = 620. The curve peaks at minute 20
    // (C(20) = 3.4712 > C(19), C(21)).
    const double clearance2 = 100000.0 / 3 / (5 * 0.005 / 3 / 0.05 + 1) * 0.005;
    const double mrt = clearance2 * MomentSum(5, 0.05, 3, 0.005, 0.1, 1, 4800) / 100000;
    // Only the lower limit of the sum changes; the clearance and the dose stay the same. The
    // result is therefore the share of the full MRT that comes from minute 480 on, and so the
    // smaller of the two.
    const double mrtFrom480 = clearance2 * MomentSum(5, 0.05, 3, 0.005, 0.1, 480, 4800) / 100000;
    ASSERT_NEAR(mrt, 173.14, 0.01);
    ASSERT_NEAR(mrtFrom480, 52.97, 0.01);
    // The stationary volume comes before the kinetic one here, while the model without resorption
    // prints them the other way round. The line of fitted values also starts without the indent of
    // the other models. The resorption half-life comes from k: 0.693 / 0.1 = 6.93.
    const auto expected = Join({
        ReportHead,
        {"2-part model WITH resorption", "", "Doza      100000 mkg", "",
         "Corelation parameters of equation C=A*exp(-at)+B*exp(-bt)-(A+B)*exp(-kt)",
         "A =  5.000   a =  0.05000    B =  3.000   b=  0.00500   k=  0.10000"},
        TableHead,
        {"   5           1.60           1.97",
         "  15           3.00           3.36",
         "  30           3.20           3.30",
         "  60           2.60           2.45",
         " 120           1.90           1.66",
         " 240           1.00           0.90"},
        ParametersHead,
        {"Time maximum concentr.receive, min     20.000",
         "Maximum concentration, mkg/ml      3.471",
         "Half-resorption period, min      6.930",
         "Half-distribution period, min     13.860",
         "Half-elimination period, min     138.600",
         "K21                               0.02897",
         "Elimination constanta             0.00863",
         "K12                               0.01740",
         "Distribution volume in centr.camera, ml    18691.589",
         "Stationary distribution volume, ml    33333.333",
         "Kinetical distribution volume, ml    28571.429",
         "Clirens, ml/min                  161.290",
         "Clirens 2, ml/min                 142.857",
         "Area under curve                    620.0",
         "MRT (0-Infinity)                    173.1",
         "MRT (480-Infinity)                  53.0"},
        ReportEnd,
    });
    EXPECT_THAT(Compose(InputFor(ModelKind::TwoCompartmentAbsorption), TwoCompartmentAbsorptionState),
                ElementsAreArray(expected));
}

// The second consumer of the derived quantities: what it heard, by identity, in order.
class QuantityList final : public PkParameterSink {
public:
    void Receive(PkQuantity quantity, double value) override { heard.emplace_back(quantity, value); }
    std::vector<std::pair<PkQuantity, double>> heard;
};

TEST(ComposeReportTest, TheQuantitiesGoToASecondConsumerByIdentityAndUnrounded)
{
    // The hand values of the one-compartment report above, before the report rounds them.
    LineList lines;
    QuantityList quantities;
    ComposeReport(InputFor(ModelKind::OneCompartment), OneCompartmentState, lines, &quantities);
    // Adding a second consumer must leave the text of the report unchanged.
    EXPECT_EQ(lines.lines, Compose(InputFor(ModelKind::OneCompartment), OneCompartmentState));
    // The order is part of the expectation: it is the order of the lines in the report.
    const std::vector<std::pair<PkQuantity, double>> expected = {
        {PkQuantity::HalfLifeElimination, 69.3}, {PkQuantity::EliminationRate, 0.01},
        {PkQuantity::DistributionVolume, 10000}, {PkQuantity::Clearance, 100},
        {PkQuantity::AreaUnderCurve, 1000}};
    ASSERT_EQ(quantities.heard.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(quantities.heard[i].first, expected[i].first) << i;
        // The tolerance is relative, so 0.01 is held to 1e-11 and 10000 to 1e-5, far finer than
        // the printed decimals.
        EXPECT_NEAR(quantities.heard[i].second, expected[i].second, 1e-9 * expected[i].second) << i;
    }
}

TEST(ComposeReportTest, TheSecondConsumerHearsExactlyTheQuantitiesTheReportHolds)
{
    // The three cases cover a report that runs to its end, one that stops before its last quantity
    // and one that stops before its first. In the second, the letter o in "48o" makes the MRT
    // start unreadable, so 15 of the 16 quantities are heard.
    const struct {
        const char* name;
        ModelKind model;
        KinoraState state;
        std::string mrt;
        std::size_t heard;  // the model's quantities the report gets to
    } cases[] = {
        {"complete", ModelKind::TwoCompartmentAbsorption, TwoCompartmentAbsorptionState, "480", 16},
        {"a bad MRT start stops before the last", ModelKind::TwoCompartmentAbsorption,
         TwoCompartmentAbsorptionState, "48o", 15},
        {"a zero rate stops before the first", ModelKind::OneCompartment,
         [] {
             KinoraState s = OneCompartmentState;
             s.params.ParamAlpha = 0;
             return s;
         }(),
         "480", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineList lines;
        QuantityList quantities;
        // Two of the cases end in a fault. It is swallowed because only what both sinks received
        // up to that point matters here.
        try {
            ComposeReport(InputFor(c.model, "100000", c.mrt), c.state, lines, &quantities);
        } catch (const Fault&) {
        }
        ASSERT_EQ(quantities.heard.size(), c.heard);
        // PkQuantities lists the model's quantities in report order, so a report that stops early
        // must have delivered a prefix of that list.
        const auto order = PkQuantities(c.model);
        for (std::size_t i = 0; i < c.heard; ++i)
            EXPECT_EQ(quantities.heard[i].first, order[i]) << i;
        // The last quantity heard is the last line before the report stopped or closed.
        if (c.heard > 0) {
            // A complete report has its two closing lines after the last quantity, hence 3 from
            // the end; a stopped one ends with the quantity itself, hence 1.
            const std::string& last = lines.lines[lines.lines.size() - (c.heard == order.size() ? 3 : 1)];
            // Width 0 gives the number without padding, and its length decides how much of the
            // line's end is compared. One decimal fits because both lines reached here are MRT
            // lines: 53.0 in the complete report, 173.1 in the stopped one.
            EXPECT_EQ(last.substr(last.size() - FormatFixed(quantities.heard.back().second, 0, 1).size()),
                      FormatFixed(quantities.heard.back().second, 0, 1));
        }
    }
}

TEST(ComposeReportTest, TheDoseAndMrtTextsAreCopiedAsTyped)
{
    // Leading blanks and a plus sign are accepted in the conversion and kept in the print. The
    // 53.0 below is the value of the normal report, so the texts were still read as 100000 and
    // 480.
    const auto lines = Compose(InputFor(ModelKind::TwoCompartmentAbsorption, "  +100000", " 480"),
                               TwoCompartmentAbsorptionState);
    EXPECT_EQ(lines[8], "Doza        +100000 mkg");
    EXPECT_EQ(lines[lines.size() - 3], "MRT ( 480-Infinity)                  53.0");
}

TEST(ComposeReportTest, ANegativeDoseIsAccepted)
{
    // Dose -100000 over A = 10: volume -10000, clearance -100, the area unchanged.
    const auto lines = Compose(InputFor(ModelKind::OneCompartment, "-100000"), OneCompartmentState);
    EXPECT_EQ(lines[8], "Doza      -100000 mkg");
    // Five quantity lines and two closing lines end this report, so the volume is fifth from the
    // end and the clearance fourth.
    EXPECT_EQ(lines[lines.size() - 5], "Distribution volume, ml          -10000.000");
    EXPECT_EQ(lines[lines.size() - 4], "Clirens, ml/min                  -100.000");
}

TEST(ComposeReportTest, PrintsThePointsAsLastReadAndNegativeValuesWithTheirSign)
{
    // A negative coefficient makes every equation value negative; a tiny one rounds to -0.00.
    const KinoraState state = StateWith({.ParamA = -0.001, .ParamAlpha = 0.01}, {{7.5, 0.5}, {120, 0.25}});
    const auto lines = Compose(InputFor(ModelKind::OneCompartment), state);
    EXPECT_EQ(lines[11], "       A = -0.001   a =  0.01000");
    EXPECT_EQ(lines[16], "   8           0.50           -0.00");
    EXPECT_EQ(lines[17], " 120           0.25           -0.00");
}

TEST(ComposeReportTest, RowsThatAreNoPointsStandInTheirPlacesMarked)
{
    KinoraState state = OneCompartmentState;
    // The first number is the row's place in the whole printed table, other unfitted rows
    // included: 45 min stands at place 3, after 0, 10 and 30. The pre-dose row has a concentration
    // to print, while the row below the limit has none and shows BLQ. Both still get an equation
    // value: 10 at time 0 and 10 e^-0.45 = 6.38 at 45 min.
    state.experiment.NotFitted = {{0, 0, 0.0, RowKind::PreDose}, {3, 45, std::nullopt, RowKind::BelowLimit}};
    const auto lines = Compose(InputFor(ModelKind::OneCompartment), state);
    // Seven rows, the five points and the two others, at indexes 16 to 22.
    const std::vector<std::string> table(lines.begin() + 16, lines.begin() + 23);
    EXPECT_EQ(table, (std::vector<std::string>{
                         "   0           0.00           10.00   not fitted: pre-dose",
                         "  10           9.10           9.05",
                         "  30           7.40           7.41",
                         "  45            BLQ           6.38   not fitted: below the limit of quantification",
                         "  60           5.50           5.49",
                         " 120           3.00           3.01",
                         " 240           0.90           0.91",
                     }));
    // The derived quantities are those of the points alone, as without the rows.
    const auto plain = Compose(InputFor(ModelKind::OneCompartment), OneCompartmentState);
    // Without the two extra rows the table ends at index 20, so what follows starts at 21 there
    // and at 23 here.
    EXPECT_TRUE(std::equal(plain.begin() + 21, plain.end(), lines.begin() + 23));
}

TEST(ComposeReportTest, ListsEveryPointOfALongProfile)
{
    KinoraState state;
    state.params = {.ParamA = 10, .ParamAlpha = 0.01};
    for (int i = 0; i < 1000; ++i) {
        state.experiment.PointTime[static_cast<std::size_t>(i)] = i + 1;
        state.experiment.PointConc[static_cast<std::size_t>(i)] = 1;
    }
    state.experiment.PointCount = 1000;
    const auto lines = Compose(InputFor(ModelKind::OneCompartment), state);
    // Sixteen heading lines, one row per point, four lines of parameter heading, five quantities
    // and two closing lines.
    ASSERT_EQ(lines.size(), 16u + 1000 + 4 + 5 + 2);
    EXPECT_EQ(lines[16], "   1           1.00           9.90");
    // The row of point 1000 is at 16 + 999. Its time fills the four-character column, and 10 e^-10
    // = 0.00045 rounds to 0.00.
    EXPECT_EQ(lines[1015], "1000           1.00           0.00");
}

TEST(ComposeReportTest, WithoutPointsTheTableIsEmptyAndTheLastTimeIsZero)
{
    // No table read yet: the horizon is 0, so the sum and the MRT are 0.
    const KinoraState state = StateWith({.ParamA = 6, .ParamAlpha = 0.05, .ParamB = 4, .ParamBeta = 0.005}, {});
    const auto lines = Compose(InputFor(ModelKind::TwoCompartment), state);
    ASSERT_EQ(lines.size(), 16u + 4 + 11 + 2);
    EXPECT_EQ(lines[15], "   TIME       EXPERIMENT     EQUATION");
    // The blank line that opens the parameters heading follows the column titles directly, as
    // there are no rows between them.
    EXPECT_EQ(lines[16], "");
    EXPECT_EQ(lines[lines.size() - 3], "MRT                                   0.0");
}

TEST(ComposeReportTest, ADoseThatIsNoWholeNumberLeavesTwoLines)
{
    // Each text fails for a reason of its own: a decimal point, no digits, an exponent, 2^31 as
    // one more than a signed 32-bit integer holds, and a trailing blank. Blanks in front are
    // accepted, as the test of the typed texts shows.
    for (const std::string dose : {"100000.5", "", "1e5", "2147483648", "100000 "}) {
        SCOPED_TRACE(dose);
        const auto lines = ComposeFailing(InputFor(ModelKind::OneCompartment, dose), OneCompartmentState,
                                          FaultKind::NotAnInteger, "'" + dose + "' is not a valid integer value");
        // The dose is converted before the model's title is written, so only the date and the
        // blank line after it are there.
        EXPECT_THAT(lines, ElementsAreArray({"01.02.2024 10:20:30", ""}));
    }
}

TEST(ComposeReportTest, AZeroAlphaStopsModelZeroAfterTheParametersHeading)
{
    KinoraState state = OneCompartmentState;
    // The curve itself does not fail at a zero rate: it is constant at 10, so all five rows are
    // written. The first quantity, 0.693 / alpha, is what divides by zero.
    state.params.ParamAlpha = 0;
    const auto lines = ComposeFailing(InputFor(ModelKind::OneCompartment), state, FaultKind::DivisionByZero,
                                      "Floating point division by zero");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "      PHARMAKOKINETIC`S PARAMETERS");
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(lines.size(), 16u + 5 + 4);
}

TEST(ComposeReportTest, AFaultInARowsEquationValueEndsTheTableBeforeThatRow)
{
    // A negative rate makes the curve grow: 10 e^(10 * 60) still fits a double, 10 e^(10 * 120) does not.
    KinoraState state = OneCompartmentState;
    state.params.ParamAlpha = -10;
    const auto lines =
        ComposeFailing(InputFor(ModelKind::OneCompartment), state, FaultKind::Overflow, "Floating point overflow");
    // Three rows are complete: 10, 30 and 60 min. The first holds 10 e^100 = 2.7E+0044, written
    // with an exponent because it is above 10^36, and wider than its column.
    ASSERT_EQ(lines.size(), 16u + 3);
    EXPECT_EQ(lines[16], "  10           9.10            2.7E+0044");
    EXPECT_EQ(lines.back().substr(0, 4), "  60");
}

TEST(ComposeReportTest, ABadMrtStartTextStopsAfterTheFirstMrtLine)
{
    // The first two texts are no integers at all. The last two are, but they lie just outside 0 to
    // 65535, which gives a different kind of fault and other words.
    const struct {
        const char* text;
        FaultKind kind;
        const char* words;
    } cases[] = {
        {"48o", FaultKind::NotAnInteger, "'48o' is not a valid integer value"},
        {"", FaultKind::NotAnInteger, "'' is not a valid integer value"},
        {"65536", FaultKind::RangeCheck, "Range check error"},
        {"-1", FaultKind::RangeCheck, "Range check error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto lines = ComposeFailing(InputFor(ModelKind::TwoCompartmentAbsorption, "100000", c.text),
                                          TwoCompartmentAbsorptionState, c.kind, c.words);
        ASSERT_FALSE(lines.empty());
        // The MRT from 0 does not use the text, so it is still written; the text is needed only
        // for the line after it.
        EXPECT_EQ(lines.back(), "MRT (0-Infinity)                    173.1");
    }
}

}  // namespace
}  // namespace kinora
