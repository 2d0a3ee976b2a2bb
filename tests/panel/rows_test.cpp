// Row insertion and deletion: "Ins" and "Del" arm, a double click on a time field of rows 1 to 9
// carries the operation out on the texts alone.
#include "core/point_table.h"
#include "tests/panel/panel_fixture.h"

namespace kinora::test {
namespace {

// Arms a row operation through its command, double-clicks a field and compares all ten rows of the
// panel with a table built by hand. The expected table starts as a copy of the sample or of the
// rows read beforehand, and plain vector operations then apply the same shift to it. Panel rows
// count from 1 and vector indexes from 0, so row 9 is index 8. An operation is used up by the
// double click that carries it out, so a second one has to be armed again.
struct RowText {
    QString time, conc, weight;
    friend bool operator==(const RowText&, const RowText&) = default;
    friend std::ostream& operator<<(std::ostream& out, const RowText& r)
    {
        return out << '[' << r.time.toStdString() << ' ' << r.conc.toStdString() << ' ' << r.weight.toStdString()
                   << ']';
    }
};
using Table = std::vector<RowText>;

class RowEditTest : public PanelTest {
protected:
    Table Rows() const
    {
        Table rows;
        for (int row = 1; row <= 10; ++row)
            rows.push_back({TimeField(row)->text(), ConcField(row)->text(), WeightField(row)->text()});
        return rows;
    }
    void DoubleClick(QLineEdit* field) { QTest::mouseDClick(field, Qt::LeftButton); }

    static Table Typed(const PointTableText& table)
    {
        Table rows;
        for (const PointRowText& row : table)
            rows.push_back({QString::fromStdString(row.time), QString::fromStdString(row.conc),
                            QString::fromStdString(row.weight)});
        return rows;
    }

    // Tests that type nothing compare the panel directly with this table, so they rely on the
    // panel starting with the sample in its fields.
    const Table sample = Typed(SampleTable());
};

TEST_F(RowEditTest, InsertsAnEmptyRowAndMovesTheRestDown)
{
    Press(Command::InsertRow);
    EXPECT_EQ(panel.InsertTag(), 1);
    DoubleClick(TimeField(1));
    Table expected = sample;
    expected.insert(expected.begin(), RowText{});
    // Dropping the last row keeps the expected table at ten rows.
    expected.pop_back();
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(panel.InsertTag(), 0);
}

TEST_F(RowEditTest, InsertionLosesTheLastRow)
{
    SetRow(8, "300", "0.8", "2");
    SetRow(9, "360", "0.6", "3");
    SetRow(10, "420", "0.4", "4");
    const Table before = Rows();
    Press(Command::InsertRow);
    Press(Command::InsertRow);  // pressing again keeps it armed, it does not toggle
    DoubleClick(TimeField(9));
    Table expected = before;
    // Row 9 becomes empty and its old texts move to row 10; the 420 typed there is lost.
    expected[8] = {};
    expected[9] = before[8];
    EXPECT_EQ(Rows(), expected);
}

TEST_F(RowEditTest, DeletionMovesTheRowsUpAndEmptiesTheLast)
{
    SetRow(9, "360", "0.6", "3");
    SetRow(10, "420", "0.4", "4");
    const Table before = Rows();
    Press(Command::DeleteRow);
    DoubleClick(TimeField(9));
    Table expected = before;
    expected[8] = before[9];
    expected[9] = {};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(panel.DeleteTag(), 0);

    Press(Command::DeleteRow);
    DoubleClick(TimeField(2));
    Table again = expected;
    again.erase(again.begin() + 1);
    again.push_back({});
    EXPECT_EQ(Rows(), again);
}

TEST_F(RowEditTest, InsertAndDeleteTogetherOnlyEmptyTheLastRow)
{
    SetRow(10, "420", "0.4", "4");
    // With both armed, the result is that of inserting first: the blank row 4 pushes the 420 row
    // out, then the deletion removes the blank and pulls the rest back up. Deleting first would
    // lose the old row 4 instead.
    Press(Command::InsertRow);
    Press(Command::DeleteRow);
    DoubleClick(TimeField(4));
    Table expected = sample;
    expected[9] = {};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(panel.InsertTag(), 0);
    EXPECT_EQ(panel.DeleteTag(), 0);
}

TEST_F(RowEditTest, OtherDoubleClicksChangeNothingAndKeepTheOperationArmed)
{
    DoubleClick(TimeField(3));  // nothing armed
    Press(Command::InsertRow);
    DoubleClick(ConcField(3));
    DoubleClick(WeightField(3));
    DoubleClick(TimeField(10));
    EXPECT_EQ(Rows(), sample);
    EXPECT_EQ(panel.InsertTag(), 1);
    // The operation armed before the ignored clicks is carried out now, without another press of
    // the command.
    DoubleClick(TimeField(3));
    EXPECT_EQ(Rows()[2], RowText{});
}

TEST_F(RowEditTest, MovingRowsKeepsTheCommandsAndTheReadPoints)
{
    ChooseModel(1);
    Press(Command::FirstApproximation);
    // A copy taken before the deletion, so the comparison below shows that only the texts moved
    // and the points already read stayed.
    const Experiment before = panel.State().experiment;
    Press(Command::DeleteRow);
    DoubleClick(TimeField(1));
    EXPECT_TRUE(IsEnabled(Command::SecondApproximation));
    EXPECT_TRUE(IsEnabled(Command::Report));
    EXPECT_EQ(panel.State().experiment.PointTime, before.PointTime);
    EXPECT_EQ(panel.State().experiment.PointCount, before.PointCount);
    EXPECT_EQ(dialogs.beeps, 0);
}

}  // namespace
}  // namespace kinora::test
