// Points that come in whole: a table pasted from the clipboard (the fields' menu item and Ctrl+Shift+V),
// an experiment file opened or dropped on the panel. A good table fills the point table exactly and
// counts as typing; a bad one changes nothing and says why.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "tests/panel/panel_fixture.h"

namespace kinora::test {
namespace {

// Tests judge a paste by two signs: the whole table's texts against Table(), and the two buttons
// unlocked by Fit(), which go grey when the points count as changed and stay enabled when nothing
// was taken.
class PasteTableTest : public PanelTest {
protected:
    // Pads the given rows with blank ones up to PanelRows, in the flat order of TableTexts(), so a
    // comparison also proves that rows below the pasted ones were cleared. Give three texts for
    // each row: a shorter one would shift everything after it.
    static QStringList Table(const QList<QStringList>& rows)
    {
        QStringList texts;
        for (int row = 0; row < PanelRows; ++row)
            texts << (row < rows.size() ? rows[row] : QStringList{QString(), QString(), QString()});
        return texts;
    }
    // A first approximation that unlocks "2-е приближение" and "Отчет...".
    void Fit()
    {
        // No points are typed here, so the fit uses whatever the table already holds.
        ChooseModel(1);
        Press(Command::FirstApproximation);
        // A failed ASSERT leaves just this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(IsEnabled(Command::SecondApproximation) && IsEnabled(Command::Report));
    }
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        // The file closes when it goes out of scope at the return, so the bytes are on disk before
        // the panel opens the path. EXPECT is used because ASSERT cannot stand in a function that
        // returns a value.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    void Drop(QWidget* target, const QString& path)
    {
        // Both events keep a pointer to this data, so it must outlive them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The enter event has to come first: Qt hands the drop to the widget that accepted the
        // drag, which may be a parent of the target.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    // Ctrl+Shift+V as the keyboard gives it: to a field of the active panel, where shortcuts are seen first.
    void PressPasteTable(QLineEdit* field)
    {
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    }

    QTemporaryDir folder;
};

TEST_F(PasteTableTest, SpreadsheetTextFillsTheTableExactlyAndCountsAsTyping)
{
    Fit();
    panel.SetDecimalSeparator(',');
    // Mixes what spreadsheets produce: a header line, CRLF ends, both decimal signs and an empty
    // weight. The values come out with the panel's own separator, so 1.5 becomes "1,5", while the
    // empty weight stays empty.
    QGuiApplication::clipboard()->setText(QStringLiteral("Time, min\tC, mkg/ml\tWeight\r\n10\t1.5\t2\r\n20\t2,25\t\r\n"
                                                         "40\t3\t1\r\n80\t2\t1\r\n160\t0.5\t3\r\n"));
    PressPasteTable(TimeField(3));
    EXPECT_EQ(TableTexts(), Table({{"10", "1,5", "2"}, {"20", "2,25", ""}, {"40", "3", "1"}, {"80", "2", "1"},
                                   {"160", "0,5", "3"}}));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.beeps, 0) << "the shortcut is no keystroke for the field's filter";
    EXPECT_FALSE(IsEnabled(Command::SecondApproximation));
    EXPECT_FALSE(IsEnabled(Command::Report));

    // The pasted table is what the next first approximation reads.
    Press(Command::FirstApproximation);
    // The header is not counted as a point. Points are indexed from 0, so PointConc[1] is the
    // second row, where "2,25" was read as 2.25.
    EXPECT_EQ(panel.State().experiment.PointCount, 5);
    EXPECT_EQ(panel.State().experiment.PointConc[1], 2.25);
    EXPECT_EQ(panel.State().experiment.MaxTime, 160);
}

TEST_F(PasteTableTest, BadInputChangesNothingAndSaysWhy)
{
    Fit();
    const QStringList before = TableTexts();
    std::string tooMany;
    // Runs one past the limit: with MaxExperimentRows at 10000, i goes from 0 to 10000 and makes
    // 10001 rows, the row named in the message.
    for (int i = 0; i <= MaxExperimentRows; ++i)
        tooMany += "1 1\n";
    // In the three cases with a wrong cell or column count, a good row "15 2" comes before the bad
    // one, so a table filled row by row before the check would show up as a change.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {tooMany, "Строка 10001: в таблице больше 10000 строк"},
        {"15 2\n30 4 1 9\n", "Строка 2: столбцов 4, а нужно 2 (время, концентрация) или 3 (с весом)"},
        {"15 2\n30 abc\n", "Строка 2, столбец 2: 'abc' — не число"},
        {"15 2\n-30 4\n", "Строка 2, столбец 1: '-30' — отрицательное число"},
        {"", "в таблице нет ни одной строки с точками"},
    };
    for (const auto& c : cases) {
        // Clears the previous case's box, so the count of one and messages[0] belong to this case.
        dialogs.Reset();
        QGuiApplication::clipboard()->setText(QString::fromStdString(c.text));
        panel.PasteTable();
        // The text is cut to 40 characters because the oversized case would put some 40 KB into a
        // failure message.
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.text.substr(0, 40);
        EXPECT_TRUE(IsInformation(dialogs.messages[0], QString::fromUtf8(c.message))) << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(TableTexts(), before) << c.text.substr(0, 40);
        EXPECT_TRUE(IsEnabled(Command::SecondApproximation) && IsEnabled(Command::Report)) << c.text.substr(0, 40);
    }
}

TEST_F(PasteTableTest, RowsOutOfTimeOrderAreSortedAndOneBoxSaysSo)
{
    const QString sortedNote = QStringLiteral("Строки таблицы шли не по порядку времени и упорядочены по времени");
    // Times arrive as 60, 15, 30, 0. Sorting moves whole rows, so weight 3 stays with time 15, and
    // the text BLQ is kept as a concentration.
    QGuiApplication::clipboard()->setText(QStringLiteral("60\t6\n15\t2\t3\n30\tBLQ\n0\t0\n"));
    panel.PasteTable();
    EXPECT_EQ(TableTexts(), Table({{"0", "0", ""}, {"15", "2", "3"}, {"30", "BLQ", ""}, {"60", "6", ""}}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(IsInformation(dialogs.messages[0], sortedNote)) << dialogs.messages[0].text.toStdString();

    // A file likewise; a table in time order says nothing, and what is typed into the rows stays as typed.
    dialogs.Reset();
    panel.OpenExperimentFile(WriteFile(QStringLiteral("shuffled.csv"), "time,conc\n30,4\n15,2\n"));
    EXPECT_EQ(TableTexts(), Table({{"15", "2", ""}, {"30", "4", ""}}));
    EXPECT_EQ(dialogs.messages.size(), 1u);
    dialogs.Reset();
    // Equal times are not out of order: the two rows at 15 keep their given order, 2 before 1, and
    // no box appears.
    QGuiApplication::clipboard()->setText(QStringLiteral("15 2\n15 1\n30 4\n"));
    panel.PasteTable();
    EXPECT_EQ(TableTexts(), Table({{"15", "2", ""}, {"15", "1", ""}, {"30", "4", ""}}));
    EXPECT_TRUE(dialogs.messages.empty());
    // Puts 90 above 15 and 30 by hand; the fit that follows must leave the row where it is.
    SetRow(1, "90", "1");
    Press(Command::FirstApproximation);
    EXPECT_EQ(TableTexts()[0], QStringLiteral("90"));
}

TEST_F(PasteTableTest, TheMenusOfTheTableFieldsOfferIt)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("1 2\n3 4\n"));
    for (QLineEdit* field : {TimeField(2), ConcField(10), WeightField(5)}) {
        // Spoils row 1 before each round; otherwise the table left by the previous field would
        // pass the check without any paste.
        SetRow(1, "15", "2");
        QStringList offered;
        // Queued before the menu opens, because the test expects sendEvent below to block in the
        // menu's own event loop. The timer fires inside that loop, and closing the menu lets
        // sendEvent return with offered filled.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            for (QAction* action : menu->actions())
                offered << action->text();
            // Found by object name, so the visible label is checked separately below.
            menu->findChild<QAction*>(QStringLiteral("PasteTable"))->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), field->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(field, &event);
        EXPECT_EQ(offered.back(), QStringLiteral("Вставить таблицу")) << field->objectName().toStdString();
        EXPECT_GT(offered.size(), 2) << "after the field's own items";
        EXPECT_EQ(TableTexts(), Table({{"1", "2", ""}, {"3", "4", ""}})) << field->objectName().toStdString();
    }
}

TEST_F(PasteTableTest, AnExperimentFileOpenedOrDroppedFillsTheTableByTheSameRules)
{
    Fit();
    // The upper-case extension checks that the .csv test on a dropped file ignores case.
    const QString good = WriteFile(QStringLiteral("good.CSV"), "time,conc,weight\n15,2.5,1\n30,4,\n60,6,2\n90,4,1\n");
    const QStringList filled = Table({{"15", "2.5", "1"}, {"30", "4", ""}, {"60", "6", "2"}, {"90", "4", "1"}});
    panel.OpenExperimentFile(good);
    EXPECT_EQ(TableTexts(), filled);
    EXPECT_FALSE(IsEnabled(Command::SecondApproximation));

    // Dropped on the panel or on one of its fields, which would otherwise take the path as text.
    for (QWidget* target : {static_cast<QWidget*>(&panel), static_cast<QWidget*>(panel.DoseField())}) {
        // Alters the table first, so a match with filled proves that this drop did the work.
        SetRow(1, "1", "1");
        Drop(target, good);
        EXPECT_EQ(TableTexts(), filled);
        // The dose is unchanged, so the path did not land in the field as text.
        EXPECT_EQ(panel.DoseField()->text(), QStringLiteral("100000"));
    }

    // Rows are counted from the top of the file with the header included, so the x in the second
    // data row is reported in row 3.
    const QString bad = WriteFile(QStringLiteral("bad.csv"), "time,conc\n15,2\n30,x\n");
    Drop(&panel, bad);
    // The recorder has not been reset in this test, so a single message also shows that the good
    // file raised none.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(IsInformation(dialogs.messages[0], QStringLiteral("Строка 3, столбец 2: 'x' — не число")));
    EXPECT_EQ(TableTexts(), filled);

    // A file that cannot be read goes to the error box, as a failed command does.
    dialogs.Reset();
    // This path is never written. Its .csv name still gets the drag accepted, so the failure comes
    // at reading.
    const QString missing = folder.filePath(QStringLiteral("none.csv"));
    Drop(&panel, missing);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(IsErrorBox(dialogs.messages[0], QStringLiteral("Cannot open file ") + missing + QLatin1Char('.')));
    EXPECT_EQ(TableTexts(), filled);
}

TEST_F(PasteTableTest, OnlyACsvFileIsTakenFromADrag)
{
    // The content would make a valid table; the name alone is the ground for refusal. Drop()
    // cannot be used here, since it asserts that the drag is accepted.
    const QString text = WriteFile(QStringLiteral("notes.txt"), "time,conc\n15,2\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(text)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts from a refused event, so an accepted flag at the end would have to come from a
    // handler.
    enter.ignore();
    QApplication::sendEvent(&panel, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(PasteTableTest, RefusedWhileAModelZeroSearchRunsLikeTyping)
{
    TypeFallingConcs();
    ChooseModel(0);
    Press(Command::FirstApproximation);
    ChooseCriterion(1);
    // A zero interval has the search handle events as often as it can, which gives the ticker its
    // chance to run in the middle of it.
    panel.SetSearchEventInterval(std::chrono::nanoseconds(0));
    QGuiApplication::clipboard()->setText(QStringLiteral("1 2\n3 4\n"));
    QStringList before;
    bool tried = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (panel.SearchRunning() && !tried) {
            // Set before the paste, because waiting for the window to become active also runs
            // events and could bring the ticker back in here. One attempt is what makes the count
            // of exactly one beep below meaningful.
            tried = true;
            before = TableTexts();
            PressPasteTable(TimeField(1));
        }
    });
    ticker.start(0);
    // The ticker works while this press is still being handled, and it is stopped once the press
    // returns.
    Press(Command::SecondApproximation);
    ticker.stop();
    // Separates a search that ended before the ticker got in from a paste that was wrongly
    // handled.
    ASSERT_TRUE(tried);
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(TableTexts(), before);
}

}  // namespace
}  // namespace kinora::test
