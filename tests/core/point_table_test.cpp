// The point table's counting, checking and conversion.

#include <gtest/gtest.h>

#include <algorithm>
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
    ASSERT_EQ(ReadPointTable(table, '.', e), ReadOutcome::Read);
    EXPECT_EQ(e.MaxConc, 0);
    EXPECT_EQ(e.MaxTime, 0);
    EXPECT_EQ(e.PointTime[6], -240);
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

}  // namespace
}  // namespace kinora
