// The point table's counting, checking and conversion, the number grammar, and the crossing of the
// parameters into and out of the spin editors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "core/checked.h"
#include "core/experiment.h"
#include "core/number_text.h"
#include "core/parameter_display.h"
#include "core/point_table.h"
#include "tests/core/core_test_support.h"

namespace kinora {
namespace {

using test::FaultsWith;
using test::SampleTable;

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
    for (int i = 0; i < PanelRows; ++i) {
        EXPECT_EQ(s.experiment.PointTime[i], 0);
        EXPECT_EQ(s.experiment.PointConc[i], 0);
    }
}

// ---- counting the rows -------------------------------------------------------------------------

// A table described row by row: 'f' filled, 't' time only, 'c' concentration only, '-' empty.
PointTableText TableOf(const std::string& rows)
{
    PointTableText table{};
    for (std::size_t i = 0; i < rows.size() && i < table.size(); ++i) {
        const bool time = rows[i] == 'f' || rows[i] == 't';
        const bool conc = rows[i] == 'f' || rows[i] == 'c';
        table[i] = {time ? std::to_string(10 * (i + 1)) : "", conc ? "1" : "", ""};
    }
    return table;
}

struct RowCase {
    const char* rows;
    int count;
    bool firstRowsFilled;
};

// The rows as the case writes them, an empty row as "_": "ffff______".
std::string RowsName(const RowCase& c)
{
    std::string name = c.rows;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

void PrintTo(const RowCase& c, std::ostream* os) { *os << RowsName(c); }

class RowCountTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowCountTest, CountsUpToTheFirstIncompleteRowFromFive)
{
    const PointTableText table = TableOf(GetParam().rows);
    EXPECT_EQ(CountPointRows(table), GetParam().count);
    EXPECT_EQ(FirstRowsFilled(table), GetParam().firstRowsFilled);
}

INSTANTIATE_TEST_SUITE_P(Tables, RowCountTest,
                         ::testing::Values(RowCase{"fffffff---", 7, true},  // the sample
                                           RowCase{"ffffffffff", 10, true},
                                           RowCase{"ffffff-f--", 6, true},   // row 8 ignored
                                           RowCase{"fffffffftf", 8, true},   // row 9 lacks a concentration
                                           RowCase{"fffffffffc", 9, true},   // row 10 lacks a time
                                           RowCase{"ffff-fffff", 4, true},   // never below 4
                                           RowCase{"ffff------", 4, true},
                                           RowCase{"fff-------", 4, false},  // row 4 not looked at by the count
                                           RowCase{"fftffff---", 7, false},  // row 3 lacks a concentration
                                           RowCase{"-fffffffff", 10, false},
                                           RowCase{"----------", 4, false}),
                         [](const auto& info) { return RowsName(info.param); });

TEST(RowCountTest, IgnoresTheWeightColumn)
{
    PointTableText table = SampleTable();
    for (auto& row : table)
        row.weight.clear();
    table[7] = {"", "", "5"};
    EXPECT_EQ(CountPointRows(table), 7);
}

// ---- reading the table ---------------------------------------------------------------------------

// An experiment that remembers older values, so a test sees exactly what a reading changed.
class ReadPointTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old.PointTime.fill(99);
        old.PointConc.fill(77);
        old.PointCount = 0;
        old.MaxTime = 555;
        old.MaxConc = 333;
        e = old;
    }
    Experiment old;
    Experiment e;
};

TEST_F(ReadPointTableTest, ReadsTheSample)
{
    ASSERT_EQ(ReadPointTable(SampleTable(), '.', e), ReadOutcome::Read);
    EXPECT_EQ(e.PointCount, 7);
    EXPECT_EQ(e.MaxTime, 240);
    EXPECT_EQ(e.MaxConc, 6);
    EXPECT_EQ(e.PointTime[0], 15);
    EXPECT_EQ(e.PointConc[2], 6);
    EXPECT_EQ(e.PointTime[6], 240);
    EXPECT_EQ(e.PointTime[7], 99) << "rows beyond the count keep their older values";
    EXPECT_EQ(e.PointConc[7], 77);
}

TEST_F(ReadPointTableTest, IncompleteFirstRowsKeepTheNewCountAndNothingElse)
{
    PointTableText table = SampleTable();
    table[2].conc.clear();
    EXPECT_EQ(ReadPointTable(table, '.', e), ReadOutcome::RowsIncomplete);
    EXPECT_EQ(e.PointCount, 7);
    EXPECT_EQ(e.PointTime, old.PointTime);
    EXPECT_EQ(e.PointConc, old.PointConc);
    EXPECT_EQ(e.MaxTime, old.MaxTime);
    EXPECT_EQ(e.MaxConc, old.MaxConc);
}

TEST_F(ReadPointTableTest, ABadTimeLeavesItsConcentrationAndTheRowsBeforeRead)
{
    PointTableText table = SampleTable();
    table[2].time = "1,5";  // the other separator
    EXPECT_TRUE(FaultsWith([&] { ReadPointTable(table, '.', e); }, FaultKind::NotAFloat, "1,5"));
    EXPECT_EQ(e.PointCount, 7);
    EXPECT_EQ(e.PointTime[1], 30);
    EXPECT_EQ(e.PointConc[2], 6) << "the concentration of the failing row is read before its time";
    EXPECT_EQ(e.PointTime[2], 99);
    EXPECT_EQ(e.PointConc[3], 77);
    EXPECT_EQ(e.MaxConc, 6);
    EXPECT_EQ(e.MaxTime, 30);
}

TEST_F(ReadPointTableTest, ABadConcentrationStopsBeforeItsRow)
{
    PointTableText table = SampleTable();
    table[0].conc = "2..";
    EXPECT_TRUE(FaultsWith([&] { ReadPointTable(table, '.', e); }, FaultKind::NotAFloat, "2.."));
    EXPECT_EQ(e.PointConc[0], 77);
    EXPECT_EQ(e.PointTime[0], 99);
    EXPECT_EQ(e.MaxConc, 0) << "the maxima are reset before the first point";
    EXPECT_EQ(e.MaxTime, 0);
}

TEST_F(ReadPointTableTest, MaximaNeverFallBelowZero)
{
    PointTableText table = SampleTable();
    for (auto& row : table)
        if (!row.time.empty()) {
            row.time = "-" + row.time;
            row.conc = "0";
        }
    // Times before the dose are no points of the fit, but they are read, and the maxima start at 0.
    ASSERT_EQ(ReadPointTable(table, '.', e), ReadOutcome::TooFewPoints);
    EXPECT_EQ(e.MaxConc, 0);
    EXPECT_EQ(e.MaxTime, 0);
    EXPECT_EQ(e.PointCount, 0);
    ASSERT_EQ(e.NotFitted.size(), 7u);
    EXPECT_EQ(e.NotFitted[6], (NotFittedRow{6, -240, 0.0, RowKind::PreDose}));
}

TEST_F(ReadPointTableTest, ReadsWithTheCommaSeparator)
{
    PointTableText table = SampleTable();
    table[0].time = "15,5";
    table[1].conc = ",";
    ASSERT_EQ(ReadPointTable(table, ',', e), ReadOutcome::Read);
    EXPECT_EQ(e.PointTime[0], 15.5);
    EXPECT_EQ(e.PointConc[1], 0);
}

// ---- long tables and rows that are no points ------------------------------------------------------

TEST(LongTableTest, CountsAndReadsEveryRowFromTheFifthOn)
{
    PointTableText table(1000);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = {std::to_string(i + 1), std::to_string(1000 - i), ""};
    EXPECT_EQ(CountPointRows(table), 1000);
    Experiment e;
    ASSERT_EQ(ReadPointTable(table, '.', e), ReadOutcome::Read);
    EXPECT_EQ(e.PointCount, 1000);
    EXPECT_EQ(e.PointTime[999], 1000);
    EXPECT_EQ(e.PointConc[999], 1);
    EXPECT_EQ(e.MaxTime, 1000);
    EXPECT_EQ(e.MaxConc, 1000);

    table[600].conc.clear();  // the first incomplete row ends the rows in use, as row 5 of ten does
    table[800].time.clear();
    EXPECT_EQ(CountPointRows(table), 600);
}

TEST(LongTableTest, NeverFewerThanTheTenRowsOfThePanel)
{
    EXPECT_EQ(PointTableText().size(), static_cast<std::size_t>(PanelRows));
    EXPECT_EQ(PointTableText(3).size(), static_cast<std::size_t>(PanelRows));
    EXPECT_EQ(PointTableText(16).size(), 16u);
}

struct BelowLimitCase {
    const char* text;
    bool belowLimit;
};

class BelowLimitTest : public ::testing::TestWithParam<BelowLimitCase> {};

TEST_P(BelowLimitTest, KnowsTheWordsAndTheLimitsGivenAsNumbers)
{
    EXPECT_EQ(IsBelowLimitText(GetParam().text), GetParam().belowLimit);
}

INSTANTIATE_TEST_SUITE_P(Texts, BelowLimitTest,
                         ::testing::Values(BelowLimitCase{"BLQ", true}, BelowLimitCase{"blq", true},
                                           BelowLimitCase{" BQL ", true}, BelowLimitCase{"<LLOQ", true},
                                           BelowLimitCase{"<lloq", true}, BelowLimitCase{"ND", true},
                                           BelowLimitCase{"NA", true}, BelowLimitCase{"<0.05", true},
                                           BelowLimitCase{"<0,05", true}, BelowLimitCase{"<", false},
                                           BelowLimitCase{"<x", false}, BelowLimitCase{"BLQX", false},
                                           BelowLimitCase{"0.05", false}, BelowLimitCase{"", false},
                                           BelowLimitCase{"N/A", false}),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.text))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : "_";
                             return (name.empty() ? std::string("Empty") : name) + "_" +
                                    std::to_string(info.index);
                         });

// A Theoph-like profile: a pre-dose row, a value below the limit, and the measurements around them.
PointTableText ProfileWithRowsThatAreNoPoints()
{
    PointTableText table(12);
    const std::vector<PointRowText> rows = {{"0", "0.74", "9"},  {"15", "2.84", "2"}, {"30", "BLQ", "x"},
                                            {"60", "6.57", "3"}, {"120", "10.5", ""}, {"180", "9.66", "4"},
                                            {"240", "<0.05", ""}, {"300", "8.58", "5"}, {"360", "8.36", ""},
                                            {"480", "7.47", ""}, {"600", "6.89", ""}, {"720", "5.94", "6"}};
    std::copy(rows.begin(), rows.end(), table.begin());
    return table;
}

TEST(NotFittedRowsTest, StayWithTheDataOutOfTheFit)
{
    const PointTableText table = ProfileWithRowsThatAreNoPoints();
    Experiment e;
    ASSERT_EQ(ReadPointTable(table, '.', e), ReadOutcome::Read);
    EXPECT_EQ(e.PointCount, 9);
    EXPECT_EQ(e.PointTime[0], 15);
    EXPECT_EQ(e.PointConc[1], 6.57);
    EXPECT_EQ(e.PointTime[8], 720);
    EXPECT_EQ(e.MaxTime, 720);
    EXPECT_EQ(e.MaxConc, 10.5);
    EXPECT_EQ(e.NotFitted, (std::vector<NotFittedRow>{{0, 0, 0.74, RowKind::PreDose},
                                                      {2, 30, std::nullopt, RowKind::BelowLimit},
                                                      {6, 240, std::nullopt, RowKind::BelowLimit}}));

    // The weights are those of the points' own rows; a row not fitted is not read ("x").
    ReadPointWeights(table, '.', e);
    const std::vector<double> weights = {2, 3, 1, 4, 5, 1, 1, 1, 6};
    for (std::size_t i = 0; i < weights.size(); ++i)
        EXPECT_EQ(e.PointWeight[i], weights[i]) << i;

    // Merged back, the rows stand in the table's order.
    const std::vector<ExperimentRow> rows = ExperimentRows(e);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].kind, RowKind::PreDose);
    EXPECT_EQ(rows[1].point, 0);
    EXPECT_EQ(rows[2].kind, RowKind::BelowLimit);
    EXPECT_FALSE(rows[2].concentration);
    EXPECT_EQ(rows[3].point, 1);
    EXPECT_EQ(rows[6].time, 240);
    EXPECT_EQ(rows[11].point, 8);
    EXPECT_EQ(rows[11].time, 720);
}

TEST(NotFittedRowsTest, ARecountLeavesOutTheRowsOfTheLastReading)
{
    PointTableText table = ProfileWithRowsThatAreNoPoints();
    Experiment e;
    ASSERT_EQ(ReadPointTable(table, '.', e), ReadOutcome::Read);
    table[7] = {};  // rows 1..7 in use, three of them not fitted
    EXPECT_EQ(CountRows(table, e), ReadOutcome::Read);
    EXPECT_EQ(e.PointCount, 4);
    table[6] = {};
    table[5] = {};  // rows 1..5: three points
    EXPECT_EQ(CountRows(table, e), ReadOutcome::TooFewPoints);
    EXPECT_EQ(e.PointCount, 3);
    EXPECT_EQ(e.NotFitted.size(), 2u);
}

TEST(NotFittedRowsTest, FewerThanFourPointsAreTooFewToFit)
{
    PointTableText table = SampleTable();
    table[0].time = "0";
    table[1].conc = "ND";
    table[2].conc = "blq";
    Experiment e;
    EXPECT_EQ(ReadPointTable(table, '.', e), ReadOutcome::Read);
    EXPECT_EQ(e.PointCount, 4);
    table[3].time = "0,0";
    EXPECT_EQ(ReadPointTable(table, ',', e), ReadOutcome::TooFewPoints);
    EXPECT_EQ(e.PointCount, 3);
}

// ---- weights ---------------------------------------------------------------------------------------

TEST(WeightsTest, EmptyFieldsBecomeOneInEveryRow)
{
    PointTableText table = SampleTable();
    table[1].weight.clear();
    table[3].weight = "3";
    EXPECT_TRUE(FillEmptyWeights(table));
    EXPECT_EQ(table[1].weight, "1");
    EXPECT_EQ(table[3].weight, "3");
    EXPECT_EQ(table[9].weight, "1") << "rows beyond any count are filled as well";
    EXPECT_FALSE(FillEmptyWeights(table));
}

TEST(WeightsTest, ConvertsTheRowsInUseOnly)
{
    PointTableText table = SampleTable();
    table[2].weight = "0";
    table[4].weight = "12";
    table[8].weight = "not read";
    Experiment e;
    e.PointWeight.fill(-1);
    e.PointCount = 7;
    ReadPointWeights(table, '.', e);
    EXPECT_EQ(e.PointWeight[0], 1);
    EXPECT_EQ(e.PointWeight[2], 0);
    EXPECT_EQ(e.PointWeight[4], 12);
    EXPECT_EQ(e.PointWeight[7], -1);

    table[5].weight = "1a";
    EXPECT_TRUE(FaultsWith([&] { ReadPointWeights(table, '.', e); }, FaultKind::NotAFloat, "1a"));
}

// ---- number conversion ----------------------------------------------------------------------------

struct RealCase {
    const char* text;
    char separator;
    std::optional<double> value;  // nullopt: the text does not convert
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << '"' << c.text << "\" with '" << c.separator << '\''; }

class ParseRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(ParseRealTest, FollowsTheGrammar)
{
    const RealCase& c = GetParam();
    if (c.value) {
        const double v = ParseReal(c.text, c.separator);
        EXPECT_EQ(v, *c.value);
        EXPECT_FALSE(std::signbit(v) && v == 0) << "a zero reads as plain 0";
    } else {
        EXPECT_TRUE(FaultsWith([&] { ParseReal(c.text, c.separator); }, FaultKind::NotAFloat, c.text));
    }
}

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
        return test::Spelled(info.param.text) + (info.param.separator == ',' ? "_CommaLocale" : "");
    });

struct IntegerCase {
    const char* text;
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

// ---- the spin editors -----------------------------------------------------------------------------

TEST(DisplayScaleTest, ThousandForAmplitudesMillionForRates)
{
    EXPECT_EQ(DisplayScale(Parameter::A), 1000);
    EXPECT_EQ(DisplayScale(Parameter::B), 1000);
    EXPECT_EQ(DisplayScale(Parameter::Alpha), 1000000);
    EXPECT_EQ(DisplayScale(Parameter::Beta), 1000000);
    EXPECT_EQ(DisplayScale(Parameter::K), 1000000);
    for (int i = 0; i < ParameterCount; ++i)
        EXPECT_EQ(ParameterDisplays[i].spinEditor, i + 1);
}

TEST(TakenValueTest, DividesTheShownNumberByTheScale)
{
    EXPECT_EQ(TakenValue("5000", Parameter::A), 5);
    EXPECT_EQ(TakenValue("62", Parameter::A), 0.062);
    EXPECT_EQ(TakenValue("10000", Parameter::Alpha), 0.01);
    EXPECT_EQ(TakenValue("100000000", Parameter::K), 100);
    EXPECT_EQ(TakenValue("", Parameter::B), 0) << "a text that is no whole number counts as 0";
    EXPECT_EQ(TakenValue("12.5", Parameter::Beta), 0);
}

struct PublishCase {
    Parameter parameter;
    double value;
    std::int32_t shown;  // meaningful when `fault` is empty
    std::optional<FaultKind> fault;
};

class PublishedValueTest : public ::testing::TestWithParam<PublishCase> {};

TEST_P(PublishedValueTest, RoundsHalvesToEvenAndClamps)
{
    const PublishCase& c = GetParam();
    if (c.fault)
        EXPECT_TRUE(FaultsWith([&] { PublishedValue(c.value, c.parameter); }, *c.fault));
    else
        EXPECT_EQ(PublishedValue(c.value, c.parameter), c.shown);
}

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
        return test::Numbered("SpinEdit", ParameterDisplays[static_cast<int>(info.param.parameter)].spinEditor) + "_" +
               test::SpelledNumber(info.param.value);
    });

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
