// The point table's counting, checking and conversion.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "core/experiment.h"
#include "core/point_table.h"
#include "tests/core/core_test_support.h"

namespace kinora {
namespace {

using test::FaultsWith;
using test::SampleTable;

// ---- counting the rows -------------------------------------------------------------------------

// A table described row by row: 'f' filled, 't' time only, 'c' concentration only, '-' empty.
PointTableText TableOf(const std::string& rows)
{
    PointTableText table{};
    // Stops at the shorter of the two: characters beyond the table are ignored, and rows without a
    // character stay empty.
    for (std::size_t i = 0; i < rows.size() && i < table.size(); ++i) {
        const bool time = rows[i] == 'f' || rows[i] == 't';
        const bool conc = rows[i] == 'f' || rows[i] == 'c';
        // The times are 10, 20, 30 and so on, above zero, so no row is mistaken for one before the
        // dose. The weight stays empty because the count does not depend on it.
        table[i] = {time ? std::to_string(10 * (i + 1)) : "", conc ? "1" : "", ""};
    }
    return table;
}

struct RowCase {
    const char* rows;
    int count;
    // Looks at the first four rows, which the count takes for granted.
    bool firstRowsFilled;
};

// The rows as the case writes them, an empty row as "_": "ffff______".
std::string RowsName(const RowCase& c)
{
    std::string name = c.rows;
    // GoogleTest does not allow a hyphen in a test name, and these strings become test names.
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

void PrintTo(const RowCase& c, std::ostream* os) { *os << RowsName(c); }

class RowCountTest : public ::testing::TestWithParam<RowCase> {};

// The two functions share the work: the count starts from 4 and looks at the rows from the fifth
// on, and FirstRowsFilled covers the rows before them. A caller needs both answers, since a count
// alone can hide a gap near the top.
TEST_P(RowCountTest, CountsUpToTheFirstIncompleteRowFromFive)
{
    const PointTableText table = TableOf(GetParam().rows);
    EXPECT_EQ(CountPointRows(table), GetParam().count);
    EXPECT_EQ(FirstRowsFilled(table), GetParam().firstRowsFilled);
}

// In "fftffff---" the count is 7 although row 3 has no concentration; the gap shows up in the flag
// alone. "ffff-fffff" stops at 4, because the first incomplete row ends the count whatever follows
// it.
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
    // Row 8 has a weight but neither time nor concentration, so it is incomplete and the count
    // stays at 7.
    table[7] = {"", "", "5"};
    EXPECT_EQ(CountPointRows(table), 7);
}

// ---- reading the table ---------------------------------------------------------------------------

// An experiment that remembers older values, so a test sees exactly what a reading changed.
class ReadPointTableTest : public ::testing::Test {
protected:
    // The values differ from what the sample table contains, so an entry that still holds 99 or 77
    // was not written. The untouched copy in old is what the tests compare with after a reading
    // that should change nothing.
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
    // ASSERT, because the values below mean nothing when the reading did not succeed.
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

// The count is stored before the first rows are checked. After RowsIncomplete the experiment
// therefore has a new PointCount beside the old points and maxima, so its points must not be used
// as if they matched the count.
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

// The reading is not undone on a fault. In row 3 the concentration 6 is stored and raises MaxConc,
// then the time "1,5" faults. So MaxTime is still the 30 of row 2, row 4 is untouched, and the
// count is already 7.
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

// The concentration is read first, so a bad one leaves its row's time untouched too. The old
// maxima 555 and 333 are gone by then, having been set to 0 before the first row.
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
    // Empty rows are skipped, because a lone minus sign in the time field would make them look
    // partly filled.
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
    // The first member is the row's index in the table, counted from 0, so the seventh row is 6.
    // Its time is kept with the sign it was read with.
    EXPECT_EQ(e.NotFitted[6], (NotFittedRow{6, -240, 0.0, RowKind::PreDose}));
}

TEST_F(ReadPointTableTest, ReadsWithTheCommaSeparator)
{
    PointTableText table = SampleTable();
    table[0].time = "15,5";
    // A separator without digits is read as 0 and is not a fault.
    table[1].conc = ",";
    ASSERT_EQ(ReadPointTable(table, ',', e), ReadOutcome::Read);
    EXPECT_EQ(e.PointTime[0], 15.5);
    EXPECT_EQ(e.PointConc[1], 0);
}

// ---- long tables and rows that are no points ------------------------------------------------------

TEST(LongTableTest, CountsAndReadsEveryRowFromTheFifthOn)
{
    PointTableText table(1000);
    // Times rise from 1 to 1000 while concentrations fall from 1000 to 1. The two maxima thus come
    // from opposite ends of the table, and a reading that stopped early would miss the largest
    // time.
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

    // Index 600 is row 601, which leaves 600 complete rows before it. The second gap at index 800
    // has no effect.
    table[600].conc.clear();  // the first incomplete row ends the rows in use, as row 5 of ten does
    table[800].time.clear();
    EXPECT_EQ(CountPointRows(table), 600);
}

// A smaller requested size is raised to PanelRows, so code that indexes the rows of the panel
// stays within the table. Larger sizes are kept as given.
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

// Case and surrounding blanks do not matter, and a number after "<" may use either decimal
// separator whatever the table uses. The whole text has to match: "BLQX" and a bare "<" are not
// limits, and neither is a plain number.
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
                             // Characters a test name cannot hold become underscores, so "<0.05"
                             // and "<0,05" both turn into "_0_05". The index appended at the end
                             // keeps the names distinct. The cast is needed because isalnum is
                             // undefined for negative char values.
                             std::string name;
                             for (const char c : std::string(info.param.text))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : "_";
                             return (name.empty() ? std::string("Empty") : name) + "_" +
                                    std::to_string(info.index);
                         });

// A Theoph-like profile: a pre-dose row, a value below the limit, and the measurements around them.
PointTableText ProfileWithRowsThatAreNoPoints()
{
    // Twelve rows, to match the list below: std::copy does not enlarge the table.
    PointTableText table(12);
    const std::vector<PointRowText> rows = {{"0", "0.74", "9"},  {"15", "2.84", "2"}, {"30", "BLQ", "x"},
                                            {"60", "6.57", "3"}, {"120", "10.5", ""}, {"180", "9.66", "4"},
                                            {"240", "<0.05", ""}, {"300", "8.58", "5"}, {"360", "8.36", ""},
                                            {"480", "7.47", ""}, {"600", "6.89", ""}, {"720", "5.94", "6"}};
    std::copy(rows.begin(), rows.end(), table.begin());
    return table;
}

// Twelve rows less the three not fitted leave nine points, stored without gaps. Table row index 1
// becomes point 0 and index 3 becomes point 1, so a point's index is not its row's index. The
// maxima come from the points, and the rows left out go to NotFitted with their table index.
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
    // Empty weight fields count as 1. The 9 of the pre-dose row is missing here, which shows that
    // weights follow the points and not the first nine rows of the table.
    const std::vector<double> weights = {2, 3, 1, 4, 5, 1, 1, 1, 6};
    for (std::size_t i = 0; i < weights.size(); ++i)
        EXPECT_EQ(e.PointWeight[i], weights[i]) << i;

    // Merged back, the rows stand in the table's order.
    const std::vector<ExperimentRow> rows = ExperimentRows(e);
    // Nine points and three rows not fitted give back the twelve rows of the table. For a fitted
    // row, point is its index among the points: the last row holds point 8.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].kind, RowKind::PreDose);
    EXPECT_EQ(rows[1].point, 0);
    EXPECT_EQ(rows[2].kind, RowKind::BelowLimit);
    // A value below the limit has no number, so the concentration is an empty optional and not 0;
    // the row's time is still kept.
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
    // Emptying index 7 ends the rows in use after seven. Indices 0, 2 and 6 are not fitted, so 7 -
    // 3 = 4 points remain, just enough.
    table[7] = {};  // rows 1..7 in use, three of them not fitted
    EXPECT_EQ(CountRows(table, e), ReadOutcome::Read);
    EXPECT_EQ(e.PointCount, 4);
    table[6] = {};
    // Five rows remain in use, with indices 0 and 2 not fitted: 5 - 2 = 3 points. The entry for
    // index 6 now lies past the end and is dropped, which leaves NotFitted with two.
    table[5] = {};  // rows 1..5: three points
    EXPECT_EQ(CountRows(table, e), ReadOutcome::TooFewPoints);
    EXPECT_EQ(e.PointCount, 3);
    EXPECT_EQ(e.NotFitted.size(), 2u);
}

TEST(NotFittedRowsTest, FewerThanFourPointsAreTooFewToFit)
{
    PointTableText table = SampleTable();
    // The sample has seven rows in use. A time of 0 counts as before the dose, and the two words
    // mark values below the limit, so four points are left, the fewest that are accepted.
    table[0].time = "0";
    table[1].conc = "ND";
    table[2].conc = "blq";
    Experiment e;
    EXPECT_EQ(ReadPointTable(table, '.', e), ReadOutcome::Read);
    EXPECT_EQ(e.PointCount, 4);
    // Read with the comma this is 0, so a fourth row drops out and three points remain. The points
    // are still counted and stored although the outcome is TooFewPoints.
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
    // The result tells whether a field was changed, so the second call, which finds nothing empty,
    // returns false. A weight that is already there is kept.
    EXPECT_TRUE(FillEmptyWeights(table));
    EXPECT_EQ(table[1].weight, "1");
    EXPECT_EQ(table[3].weight, "3");
    EXPECT_EQ(table[9].weight, "1") << "rows beyond any count are filled as well";
    EXPECT_FALSE(FillEmptyWeights(table));
}

TEST(WeightsTest, ConvertsTheRowsInUseOnly)
{
    PointTableText table = SampleTable();
    // A weight of 0 is a value of its own and is not replaced by 1 the way an empty field is.
    table[2].weight = "0";
    table[4].weight = "12";
    // Row 9 lies beyond the seven rows in use. Converting it would fault, so the clean run below
    // proves that it is not read.
    table[8].weight = "not read";
    Experiment e;
    // -1 marks entries that were not written; the check on index 7 relies on it.
    e.PointWeight.fill(-1);
    // Set by hand because no ReadPointTable runs here; ReadPointWeights takes the number of rows
    // to convert from the experiment.
    e.PointCount = 7;
    ReadPointWeights(table, '.', e);
    EXPECT_EQ(e.PointWeight[0], 1);
    EXPECT_EQ(e.PointWeight[2], 0);
    EXPECT_EQ(e.PointWeight[4], 12);
    EXPECT_EQ(e.PointWeight[7], -1);

    table[5].weight = "1a";
    EXPECT_TRUE(FaultsWith([&] { ReadPointWeights(table, '.', e); }, FaultKind::NotAFloat, "1a"));
}

}  // namespace
}  // namespace kinora
