// A table longer than the panel's ten rows: the fields show ten of them and scroll, by the bar beside
// them and by Tab, and every row is edited, inserted, deleted, fitted and reported as the first ten.
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include "report/report_window.h"
#include "tests/panel/panel_fixture.h"

namespace kinora::test {
namespace {

// Checks that a field's position on the panel and its row in the table stay in step: table row =
// FirstShownRow() + field number, both the field and the table row counted from 1. Most tests
// paste the same sixteen rows through the clipboard, move the window of ten fields over them, and
// then act through the fields. What they expect is read back from the fields, from the table's
// texts, or from the experiment and report that the commands produce.
class LongTableTest : public PanelTest {
protected:
    // 16 falling points of a two-volume curve, a pre-dose row and a value below the limit among them.
    void PasteSixteenRows()
    {
        QString text = QStringLiteral("0\t0\n");
        // Row n holds time 10 * (n - 1): i = 9 gives row 10 with "90" and "11", and i = 12 gives
        // row 13 with "120" and "BLQ".
        for (int i = 1; i < 16; ++i)
            text += QStringLiteral("%1\t%2\n").arg(10 * i).arg(i == 12 ? QStringLiteral("BLQ") : QString::number(20 - i));
        QGuiApplication::clipboard()->setText(text);
        panel.PasteTable();
        // The streamed text is evaluated only when the assertion fails, so messages[0] is not
        // touched while the list is empty.
        ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
    }
    QString ShownTime(int row) const { return TimeField(row)->text(); }
};

TEST_F(LongTableTest, TenRowsOrFewerKeepThePanelAsDesigned)
{
    EXPECT_FALSE(panel.RowScrollBar()->isVisible());
    EXPECT_EQ(panel.width(), 366);
    EXPECT_EQ(panel.TableRows(), 10);
}

TEST_F(LongTableTest, SixteenRowsScrollByTheBarAndEveryRowReachesTheFit)
{
    PasteSixteenRows();
    EXPECT_TRUE(panel.RowScrollBar()->isVisible());
    // The bar's value is the number of rows scrolled past, so its end is 16 - 10 = 6.
    EXPECT_EQ(panel.RowScrollBar()->maximum(), 6);
    EXPECT_GT(panel.width(), 366);
    EXPECT_EQ(ShownTime(10), "90");

    panel.RowScrollBar()->setValue(6);
    EXPECT_EQ(panel.FirstShownRow(), 6);
    EXPECT_EQ(ShownTime(1), "60");
    EXPECT_EQ(ShownTime(10), "150");
    // What is typed into a scrolled row goes into its own row of the table.
    ConcField(10)->setText(QStringLiteral("4.5"));
    // Scrolling away and back shows that the typed 4.5 did not stay with the tenth field: row 10
    // still has its pasted 20 - 9 = 11.
    panel.RowScrollBar()->setValue(0);
    EXPECT_EQ(ConcField(10)->text(), "11");
    // Pasting, typing and scrolling change only the table; the experiment is filled when a command
    // reads it.
    EXPECT_EQ(panel.State().experiment.PointCount, 0);

    ChooseModel(2);
    Press(Command::FirstApproximation);
    const Experiment& e = panel.State().experiment;
    EXPECT_EQ(e.PointCount, 14) << "the pre-dose row and the value below the limit are no points";
    // With two of the sixteen rows left out, the last row becomes point 14, at index 13.
    EXPECT_EQ(e.PointTime[13], 150);
    EXPECT_EQ(e.PointConc[13], 4.5);
    Press(Command::SecondApproximation);
    Press(Command::Report);
    const QStringList lines = program.Report().TextView()->toPlainText().split(QLatin1Char('\n'));
    const auto row = lines.indexOf(QStringLiteral("   TIME       EXPERIMENT     EQUATION"));
    // indexOf gives -1 when the heading is missing, so this must hold before the lines after it
    // are indexed.
    ASSERT_GE(row, 0);
    EXPECT_TRUE(lines[row + 1].startsWith(QStringLiteral("   0           0.00"))) << lines[row + 1].toStdString();
    EXPECT_TRUE(lines[row + 1].endsWith(QStringLiteral("not fitted: pre-dose")));
    // The report keeps the rows that are not fitted, so table row n is at row + n: 120 is row 13
    // and 150 is row 16.
    EXPECT_TRUE(lines[row + 13].startsWith(QStringLiteral(" 120            BLQ"))) << lines[row + 13].toStdString();
    EXPECT_TRUE(lines[row + 16].startsWith(QStringLiteral(" 150           4.50")));
    EXPECT_EQ(lines[row + 17], "");
}

TEST_F(LongTableTest, TabGoesOnThroughTheRowsBelowAndBack)
{
    PasteSixteenRows();
    panel.activateWindow();
    // A widget has the keyboard focus only in the active window, so the focus checks below depend
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    ConcField(10)->setFocus();
    QTest::keyClick(ConcField(10), Qt::Key_Tab);
    // Tab goes from a concentration to the time of the next row. Row 11 is not shown yet, so the
    // fields scroll by one and the focus lands in the same bottom line.
    EXPECT_EQ(panel.FirstShownRow(), 1);
    EXPECT_TRUE(TimeField(10)->hasFocus());
    EXPECT_EQ(ShownTime(10), "100");
    WeightField(10)->setFocus();
    QTest::keyClick(WeightField(10), Qt::Key_Tab);
    EXPECT_EQ(panel.FirstShownRow(), 2);
    // From a weight, Tab goes down the weight column instead.
    EXPECT_TRUE(WeightField(10)->hasFocus());
    TimeField(1)->setFocus();
    QTest::keyClick(TimeField(1), Qt::Key_Backtab);
    EXPECT_EQ(panel.FirstShownRow(), 1);
    EXPECT_TRUE(ConcField(1)->hasFocus());
    // At the last row, Tab leaves the table as designed.
    panel.RowScrollBar()->setValue(6);
    ConcField(10)->setFocus();
    QTest::keyClick(ConcField(10), Qt::Key_Tab);
    EXPECT_EQ(panel.FirstShownRow(), 6);
    EXPECT_TRUE(panel.DoseField()->hasFocus());
}

TEST_F(LongTableTest, RowsInsertedAndDeletedBelowTheTenthLoseNothing)
{
    PasteSixteenRows();
    panel.RowScrollBar()->setValue(6);
    Press(Command::InsertRow);
    // Field 9 with six rows scrolled past is row 15, time 140; the empty row takes index 14 and
    // pushes 140 and 150 down.
    QTest::mouseDClick(TimeField(9), Qt::LeftButton);  // table row 15
    EXPECT_EQ(panel.TableRows(), 17) << "the last row moves down instead of falling off";
    EXPECT_EQ(panel.TableTexts()[14].time, "");
    EXPECT_EQ(panel.TableTexts()[15].time, "140");
    EXPECT_EQ(panel.TableTexts()[16].time, "150");
    EXPECT_EQ(ShownTime(9), "") << "the fields show the table as it is now";

    Press(Command::DeleteRow);
    QTest::mouseDClick(TimeField(1), Qt::LeftButton);
    EXPECT_EQ(panel.TableRows(), 16);
    // Field 1 was row 7, time 60; with it gone, 70 moves up to index 6.
    EXPECT_EQ(panel.TableTexts()[6].time, "70");
    for (int i = 0; i < 6; ++i) {
        Press(Command::DeleteRow);
        // Back to the top, so that each pass deletes the table's first row; six passes take 16
        // rows to 10.
        panel.RowScrollBar()->setValue(0);
        QTest::mouseDClick(TimeField(1), Qt::LeftButton);
    }
    EXPECT_EQ(panel.TableRows(), 10);
    EXPECT_FALSE(panel.RowScrollBar()->isVisible()) << "back to ten rows, back to the designed panel";
    EXPECT_EQ(panel.width(), 366);
}

TEST_F(LongTableTest, AFileNamedAsStudiesNameColumnsFillsTheTableAndTheDose)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("subject.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID,TIME (h),DV,AMT (mg),EVID,WT\n7,0,,2.5,1,70\n7,0,0,0,0,70\n7,0.25,1.5,0,0,70\n7,0.5,<0.1,0,0,70\n");
    // Closing flushes the buffered text, so the panel finds the whole file when it opens it by
    // path.
    file.close();
    panel.OpenExperimentFile(path);
    EXPECT_TRUE(dialogs.messages.empty());
    // The amount of 2.5 mg is shown times 1000, and the time of 0.25 h below as 15 minutes.
    EXPECT_EQ(panel.DoseField()->text(), "2500");
    // The dosing record, EVID 1, takes no table row: 0.25 h is the third record of the file but
    // the second row shown.
    EXPECT_EQ(ShownTime(2), "15");
    EXPECT_EQ(ConcField(3)->text(), "<0.1");
    EXPECT_FALSE(panel.RowScrollBar()->isVisible());
}

}  // namespace
}  // namespace kinora::test
