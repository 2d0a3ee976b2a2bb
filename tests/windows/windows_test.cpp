// The graph window, the progress window, the instructions and the about box as the user meets them.
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include "tests/support/paint_counter.h"
#include "tests/support/scripted_dialogs.h"
#include "windows/about_box.h"
#include "windows/graph_window.h"
#include "windows/instructions_window.h"
#include "windows/progress_window.h"

namespace kinora {
namespace {

using test::PaintCounter;
using test::ScriptedDialogs;

// A close request as the desktop sends it: the close button, the system menu or Alt+F4.
bool RequestCloseFromDesktop(QWidget& window)
{
    // A close event starts out accepted, so the result turns false when the window's handling of
    // it refuses.
    QCloseEvent event;
    // The spontaneous mark is what separates a request from the window system from the program's
    // own close() call. The tests below expect windows to refuse the first and obey the second.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify() is called directly because QCoreApplication::sendEvent() would clear the
    // spontaneous mark. The event goes to the native window, from which Qt passes it to the
    // widget, so the widget must have been shown first: windowHandle() is null until the native
    // window exists.
    QApplication::instance()->notify(window.windowHandle(), &event);
    return event.isAccepted();
}

// Counts the paint events a widget receives.
QImage DrawnGraph(const KinoraState& state, QSize size)
{
    // RGB32 matches the format the tests convert their grabs to, so the images can be compared
    // pixel by pixel. A new QImage is uninitialised, so equality also depends on DrawGraph
    // covering the whole size.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawGraph(painter, size, state);
    return image;
}

// The order of the members matters: state and dialogs are built before the form that receives them
// and destroyed after it.
class GraphWindowTest : public ::testing::Test {
protected:
    KinoraState state = DefaultState();
    ScriptedDialogs dialogs;
    GraphWindow form{state, dialogs};

    void SetUp() override
    {
        form.show();
        // A fatal failure here keeps the test body from running, so the bodies can count on a
        // native window that is already on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
};

TEST_F(GraphWindowTest, CaptionPlaceAndSurface)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kinora - график"));
    EXPECT_EQ(form.pos(), QPoint(444, 194));
    EXPECT_EQ(form.size(), QSize(347, 327));
    EXPECT_EQ(form.Surface()->geometry(), QRect(0, 0, 347, 327));
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Differing limits mean the user can resize the window; the fixed-size windows below are
    // checked for equal limits instead.
    EXPECT_NE(form.minimumSize(), form.maximumSize());
}

TEST_F(GraphWindowTest, SurfaceFollowsEveryResizeAndShowsTheGraph)
{
    form.resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(form.Surface()->size(), QSize(500, 400));
    // The expected picture is drawn straight from the same state at the new size, so a stretched
    // old picture, or one offset within the surface, would not match.
    EXPECT_EQ(form.Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32),
              DrawnGraph(state, QSize(500, 400)));
}

// A call asks for one paint when the events are next processed, however many calls come before it;
// a click draws at once.
TEST_F(GraphWindowTest, CallsDrawOnceAfterwardsAndAClickAtOnce)
{
    // Paints still queued from showing the window are run off first, otherwise they would be
    // counted along with those the calls ask for.
    QCoreApplication::processEvents();
    PaintCounter counter(form.Surface());
    form.PaintGraph();
    form.PaintGraph();
    EXPECT_EQ(counter.paints, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    // No events are processed between the click and the next check, so the rise from 1 to 2 has to
    // come from within the click's own handling.
    QTest::mouseClick(form.Surface(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(counter.paints, 2);
    // The picture follows the state it reads, as it is at the time of the call.
    state.experiment.MaxConc = 5;
    form.PaintGraph();
    EXPECT_EQ(form.Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32),
              DrawnGraph(state, form.Surface()->size()));
}

TEST_F(GraphWindowTest, CloseRequestIsAnsweredAndRefused)
{
    for (const int answer : {0, -1}) {  // Cancel, or the box dismissed
        // The recorder is emptied on each pass, so the count of one message below belongs to this
        // answer alone.
        dialogs.Reset();
        dialogs.messageAnswers = {answer};
        EXPECT_FALSE(RequestCloseFromDesktop(form));
        // This has to be fatal, because front() on an empty list is undefined.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        const test::RecordedMessage& box = dialogs.messages.front();
        EXPECT_EQ(box.icon, MessageIcon::Question);
        EXPECT_EQ(box.caption, QStringLiteral("Confirm"));
        EXPECT_EQ(box.text, QStringLiteral("This window will close ONLY with main frame"));
        EXPECT_EQ(box.buttons, QStringList{QStringLiteral("Cancel")});
        EXPECT_TRUE(form.isVisible());
    }
}

TEST_F(GraphWindowTest, EndOfTheProgramClosesIt)
{
    // close() called by the program is not spontaneous, so it goes through without the question
    // that a desktop request brings up.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ProgressWindowTest, LooksAsDesignedAndCannotBeClosedByTheUser)
{
    ProgressWindow form;
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Идет расчет"));
    EXPECT_EQ(form.size(), QSize(163, 31));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    for (const Qt::WindowType absent : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint,
                                        Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
        EXPECT_FALSE(flags.testFlag(absent)) << absent;
    EXPECT_EQ(form.Message()->text(), QStringLiteral("Буквально минутку."));
    // At its designed place, and wide enough for its text in the system face.
    const QRect label = form.Message()->geometry();
    EXPECT_EQ(label.topLeft(), QPoint(16, 8));
    EXPECT_GE(label.width(), 132);
    EXPECT_GE(label.width(), form.Message()->fontMetrics().horizontalAdvance(form.Message()->text()));
    // right() is the last column inside the label, and the window's last column is 162. The
    // designed label ends at 16 + 132 - 1 = 147, so a wider system font can stretch it to at most
    // 147 pixels before it leaves the window.
    EXPECT_LE(label.right(), 162);
    EXPECT_EQ(form.Message()->font().pixelSize(), 13);

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Centres are whole pixels, so halving odd sizes can shift them slightly; the sum of both axes
    // may differ by 2.
    EXPECT_LE((form.frameGeometry().center() - form.screen()->geometry().center()).manhattanLength(), 2);
    EXPECT_FALSE(RequestCloseFromDesktop(form));
    EXPECT_TRUE(form.isVisible());
    // The search closes it when done, and the next search shows it again.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    form.show();
    EXPECT_TRUE(form.isVisible());
}

TEST(InstructionsText, NinetyThreeLinesWithTheVersionAndFourteenItems)
{
    const QStringList lines = InstructionLines();
    // Fatal, because the fixed indices below reach up to 92.
    ASSERT_EQ(lines.size(), 93);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("KINORA")));
    EXPECT_EQ(lines[12], QString());
    EXPECT_EQ(lines[13], QStringLiteral("Относится к версии 1.03"));
    EXPECT_EQ(lines[14], QString());

    // Lines 16 to 93: each opens an item "n)" in turn or continues the current one, indented under
    // the item's text; only the warning closing item 12 stands further in.
    const QString warning = QStringLiteral("          ПОКА ЭТО РАБОТАЕТ ЛИШЬ ДЛЯ 2-ЧАСТЕВОЙ СО ВСАСЫВАНИЕМ МОДЕЛИ.");
    int item = 0;
    for (int i = 15; i < 93; ++i) {
        const QString& line = lines[i];
        // Just the next number in turn counts as an opening. After item 10 a line starting with
        // "12)" is taken for a continuation and fails the indent check, so skipped or repeated
        // numbers show up.
        const QString next = QString::number(item + 1) + QLatin1Char(')');
        if (line.startsWith(next)) {
            ++item;
            continue;
        }
        ASSERT_GE(item, 1) << "line " << i + 1;
        // The indent is as wide as the marker and its space: "9) " takes 3 characters, "10) "
        // takes 4.
        const QString indent(item <= 9 ? 3 : 4, QLatin1Char(' '));
        EXPECT_TRUE(line.startsWith(indent)) << "line " << i + 1;
        // The size test comes first to keep at() within the line, and it also rejects a
        // continuation with nothing after its indent. The next character must not be a space,
        // which makes the indent exact; the warning is let through by comparing the whole line.
        EXPECT_TRUE(line.size() > indent.size() && (line.at(indent.size()) != QLatin1Char(' ') || line == warning))
            << "line " << i + 1;
    }
    EXPECT_EQ(item, 14);
    EXPECT_TRUE(lines[15].startsWith(QStringLiteral("1)")));
    EXPECT_TRUE(lines[92].startsWith(QStringLiteral("14)")));
    EXPECT_TRUE(lines[92].contains(QStringLiteral("\"О программе...\"")));
    EXPECT_TRUE(lines[92].endsWith(QStringLiteral("...")));
    const qsizetype warningLine = lines.indexOf(warning);
    // indexOf() gives -1 when the warning is absent, which this stops before the line after it is
    // looked up.
    ASSERT_GT(warningLine, 15);
    EXPECT_TRUE(lines[warningLine + 1].startsWith(QStringLiteral("13)")));
}

TEST(InstructionsWindowTest, ReadOnlyScrollingTextShownOnce)
{
    InstructionsWindow form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("KINORA - Инструкции"));
    EXPECT_EQ(form.pos(), QPoint(200, 108));
    EXPECT_EQ(form.size(), QSize(503, 338));
    QPlainTextEdit* memo = form.TextView();
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Splitting the text at its line breaks gives the list back, so a lost, added or altered line
    // would show.
    EXPECT_EQ(memo->toPlainText().split(QLatin1Char('\n')), InstructionLines());

    form.show();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Each visible top-level window of this class adds one, so the sum would expose a second
    // window made by the repeated show().
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        shown += window->isVisible() && qobject_cast<InstructionsWindow*>(window) != nullptr;
    EXPECT_EQ(shown, 1);

    // Typing changes nothing; closing hides the window and keeps its scroll position.
    QTest::keyClicks(memo, QStringLiteral("abc"));
    EXPECT_EQ(memo->toPlainText().split(QLatin1Char('\n')), InstructionLines());
    // A scroll bar clamps its value to its range, so 10 is kept only while the text runs at least
    // ten steps past the view.
    memo->verticalScrollBar()->setValue(10);
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    form.show();
    EXPECT_EQ(memo->verticalScrollBar()->value(), 10);
}

class AboutBoxTest : public ::testing::Test {
protected:
    ScriptedDialogs dialogs;
    AboutBox box{dialogs};

    void SetUp() override
    {
        // open() shows the box modally and returns at once; exec() would block here until the box
        // was closed.
        box.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }
};

TEST_F(AboutBoxTest, CaptionFrameAndButton)
{
    EXPECT_EQ(box.windowTitle(), QStringLiteral("KINORA"));
    EXPECT_EQ(box.size(), QSize(283, 186));
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(box.OkButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(box.OkButton()->geometry(), QRect(236, 148, 45, 37));
    // Links are gathered too, since ClickableLabel is a QLabel, and the picture's label adds an
    // empty string.
    const QStringList captions = [&] {
        QStringList texts;
        for (const QLabel* label : box.findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }();
    EXPECT_TRUE(captions.contains(QStringLiteral("KINORA - расчет параметров фармакокинетических кривых")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Версия 1.03")));
}

TEST_F(AboutBoxTest, EveryLabelHasRoomForItsTextInsideThePanel)
{
    // The box has no accessor for its panel, so it is reached as the parent of one of the links.
    const QWidget* panel = box.WebAddressLink()->parentWidget();
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 281, 145));
    for (const QLabel* label : panel->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;  // the picture
        const QRect r = label->geometry();
        // Label geometry is relative to the panel, hence the comparison with rect(), which starts
        // at 0, 0, and not with geometry().
        EXPECT_TRUE(panel->rect().contains(r)) << label->text().toStdString();
        if (label->wordWrap()) {
            // A wrapped label has a given width and needs enough height for its lines; an
            // unwrapped one needs enough width for its single line.
            EXPECT_GE(r.height(), label->heightForWidth(r.width())) << label->text().toStdString();
        } else {
            EXPECT_GE(r.width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
        }
    }
}

TEST_F(AboutBoxTest, LinksGoToTheOpenerAndTheBoxStaysOpen)
{
    struct Case {
        QLabel* label;
        QString link;
    };
    for (const Case& c : {Case{box.WebAddressLink(), MakerWebAddress}, Case{box.MailLink(), MakerMailLink}}) {
        dialogs.Reset();
        EXPECT_EQ(c.label->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(c.label->font().underline());
        EXPECT_EQ(c.label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // The click is a press and a release; the label acts on the release, if it falls inside
        // the label.
        QTest::mouseClick(c.label, Qt::LeftButton);
        EXPECT_EQ(dialogs.openedLinks, std::vector<QString>{c.link});
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_TRUE(box.isVisible());
    }
    // The opener receives the label's text unchanged, so the scheme has to be part of the constant
    // itself.
    EXPECT_TRUE(MakerWebAddress.startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(MakerMailLink.startsWith(QStringLiteral("mailto:")));
}

TEST_F(AboutBoxTest, OkEndsTheModalDisplay)
{
    QTest::mouseClick(box.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    // OK ends in accept(), which hides the dialog and sets its result without destroying it, so
    // the result can still be read here.
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.openedLinks.empty());
}

}  // namespace
}  // namespace kinora
