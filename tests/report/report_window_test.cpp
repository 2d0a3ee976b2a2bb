// The report window: saving, appending, fonts, printing and hiding, with every dialog scripted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "core/fault.h"
#include "report/report_window.h"
#include "tests/report/write_forbidden_folder.h"
#include "tests/support/sample_experiment.h"
#include "tests/support/scripted_dialogs.h"

namespace kinora {
namespace {

// Opens without text translation, so CR LF reaches the comparisons untouched. A file that cannot
// be opened gives "<missing>", which keeps an absent file apart from an empty one.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because the ASSERT macros need it. A failed assertion leaves only this helper: the
// calling test is marked as failed but runs on. The bytes are flushed when `file` goes out of
// scope, so a caller can use the file as soon as this returns.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The model-0 fit of the composition tests, with B and beta for the two-volume report.
KinoraState FittedState()
{
    // A and alpha describe the curve 10 e^(-0.01 t) that the points lie close to: at 60 min it
    // gives 5.49, and the point is 5.5. ParamK is not set here; a test that wants it sets it on
    // its own copy.
    KinoraState state;
    state.params.ParamA = 10;
    state.params.ParamAlpha = 0.01;
    state.params.ParamB = 4;
    state.params.ParamBeta = 0.005;
    state.experiment = test::OneVolumePoints();
    return state;
}

// GoogleTest builds a new fixture for each test, so queued answers, the window's saved name and
// the folder's files never carry over from one test to the next.
class ReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString PathOf(const QString& name) const { return folder.filePath(name); }

    void ComposeFor(ModelKind model, const std::string& dateLine = "01.02.2024 10:20:30")
    {
        // ComposeReport can only append lines to its sink, so without this a second report would
        // follow the first in the window. Clearing touches the text alone: the caption and the
        // saved name stay, which the adding tests rely on.
        form.Clear();
        ComposeReport({model, dateLine, StartFieldTexts.dose, StartFieldTexts.mrtStart}, FittedState(), form);
    }

    // Saves the report through "Save As..." under `name` and returns the path.
    QString SaveAs(const QString& name)
    {
        const QString path = PathOf(name);
        // The answer has to be queued before the click, because click() runs the button's handler
        // to its end before it returns. For the same reason the tests can check files and messages
        // straight after it.
        dialogs.saveAnswers.push_back(path);
        form.SaveAsButton()->click();
        return path;
    }

    QString Text() const { return form.TextView()->toPlainText(); }

    // The bytes the window's current text takes in a report file.
    QByteArray TextBytes() const { return Text().replace(QLatin1Char('\n'), QLatin1String("\r\n")).toUtf8(); }

    // Declared before the window, which takes it by reference: members are destroyed in reverse
    // order, so the dialogs outlive the window.
    test::ScriptedDialogs dialogs;
    ReportWindow form{dialogs};
    QTemporaryDir folder;
};

TEST_F(ReportWindowTest, StartsHiddenAndEmptyWithItsLayout)
{
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kinora - Отчет"));
    EXPECT_TRUE(Text().isEmpty());
    EXPECT_FALSE(form.AddToSavedFileButton()->isEnabled());
    EXPECT_EQ(form.size(), QSize(583, 367));

    const QFont font = form.TextView()->font();
    // The family can only be checked where that face is installed; elsewhere Qt substitutes
    // another. The point size holds either way.
    if (QFontDatabase::families().contains(QStringLiteral("Liberation Mono"))) {
        EXPECT_EQ(font.family(), QStringLiteral("Liberation Mono"));
    }
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_EQ(form.TextView()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(form.TextView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.TextView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // The buttons along the top, left to right, above the text.
    form.show();
    // The layout places the buttons when the window is shown, so positions and widths are read
    // only after the pending events have run.
    QApplication::processEvents();
    const QPushButton* order[] = {form.SaveAsButton(), form.AddToSavedFileButton(), form.FontButton(),
                                  form.PrintButton(), form.HideButton()};
    const char* captions[] = {"Save As...", "Add To Saved File", "Font...", "Print...", "Hide"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(order[i]->text(), QLatin1String(captions[i]));
        // A button narrower than its size hint would cut off its caption.
        EXPECT_GE(order[i]->width(), order[i]->sizeHint().width()) << captions[i];
        if (i > 0) {
            EXPECT_GT(order[i]->x(), order[i - 1]->x()) << captions[i];
        }
        EXPECT_LT(order[i]->geometry().bottom(), form.TextView()->y());
    }
    form.hide();
}

TEST_F(ReportWindowTest, AppendsLinesAndClears)
{
    form.AppendLine("first");
    form.AppendLine("");
    form.AppendLine("last");
    // Each line brings its own break, the last one too, so three calls give three breaks and the
    // empty line shows as two breaks in a row.
    EXPECT_EQ(Text(), QStringLiteral("first\n\nlast\n"));
    form.Clear();
    EXPECT_TRUE(Text().isEmpty());
}

TEST_F(ReportWindowTest, SaveAsWritesTheReportWithItsNotesInCrLfLines)
{
    ComposeFor(ModelKind::OneCompartment);
    // Edits the document as a user typing at the end would. The report ends with a break, so the
    // note starts a line of its own.
    QTextCursor cursor(form.TextView()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("Заметка: опыт №1\n"));

    const QString r1 = SaveAs(QStringLiteral("r1.txt"));
    EXPECT_TRUE(dialogs.messages.empty());
    const QByteArray bytes = ReadBytes(r1);
    EXPECT_TRUE(bytes.startsWith("01.02.2024 10:20:30\r\n\r\n                                 REPORT\r\n"));
    // The literal is split before the "1" on purpose: a hex escape takes in every hex digit that
    // follows, so "\x96" and "1" in one literal would be read as a single escape that is too large
    // for a char.
    EXPECT_TRUE(bytes.endsWith("=========================================================\r\n"
                               "\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0: \xD0\xBE\xD0\xBF\xD1\x8B"
                               "\xD1\x82 \xE2\x84\x96"
                               "1\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 33);  // 32 report lines and the note
    // As many LF as CR LF pairs means that no LF stands alone in the file.
    EXPECT_EQ(bytes.count('\n'), 33);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Report -r1.txt"));
    EXPECT_TRUE(form.AddToSavedFileButton()->isEnabled());
    EXPECT_EQ(dialogs.saveTitles.at(0), QStringLiteral("Save Text File"));
    EXPECT_EQ(dialogs.saveStarts.at(0), QString());

    // The next dialog starts from the saved name; a later save under another name renames the window.
    const QString r2 = SaveAs(QStringLiteral("r2.txt"));
    EXPECT_EQ(dialogs.saveStarts.at(1), r1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Report -r2.txt"));
    EXPECT_EQ(ReadBytes(r2), bytes);
}

// Saving turns each break into CR LF but adds none at the end: a text whose last line is open
// stays open in the file.
TEST_F(ReportWindowTest, SaveAsWritesTheTextExactlyAsItStands)
{
    form.TextView()->setPlainText(QStringLiteral("no break at the end\nof this"));
    const QString path = SaveAs(QStringLiteral("exact.txt"));
    EXPECT_EQ(ReadBytes(path), QByteArray("no break at the end\r\nof this"));

    // Over an earlier, longer file: nothing of it remains.
    form.TextView()->setPlainText(QStringLiteral("short"));
    SaveAs(QStringLiteral("exact.txt"));
    EXPECT_EQ(ReadBytes(path), QByteArray("short"));
}

// A cancelled dialog still enables the adding button, although no name has been chosen. Adding
// then works with an empty name, fails on opening and leaves the report alone.
TEST_F(ReportWindowTest, ACancelledSaveEnablesAddingWhichThenCannotOpenTheFile)
{
    ComposeFor(ModelKind::OneCompartment);
    const QString report = Text();
    dialogs.saveAnswers.push_back(std::nullopt);
    form.SaveAsButton()->click();
    EXPECT_TRUE(form.AddToSavedFileButton()->isEnabled());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kinora - Отчет"));
    EXPECT_TRUE(form.SavedFileName().isEmpty());

    form.AddToSavedFileButton()->click();
    // An assertion rather than an expectation, since the lines below index the first message.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("Kinora"));
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Cannot open file "));
    EXPECT_EQ(Text(), report);
}

// Unlike a cancelled dialog, a failed save leaves the adding button disabled. The name is
// remembered all the same, so the saved name alone does not tell that a file was written.
TEST_F(ReportWindowTest, AFileThatCannotBeCreatedLeavesCaptionAndAddingAsTheyWere)
{
    ComposeFor(ModelKind::OneCompartment);
    const QString path = SaveAs(QStringLiteral("no such folder/r.txt"));
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("Cannot create file %1.").arg(path)});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kinora - Отчет"));
    EXPECT_FALSE(form.AddToSavedFileButton()->isEnabled());
    EXPECT_EQ(form.SavedFileName(), path);  // the dialog keeps the chosen path
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ReportWindowTest, AddingPutsTheEarlierLinesInFrontOfTheReport)
{
    // Adding splits the earlier content into lines and writes each back with CR LF. In the mixed
    // case "two\n\rthree" has an LF that ends "two" and a lone CR that ends an empty line, so one
    // blank line stands between "two" and "three". A last line without a break gains one, which
    // keeps the report from starting in the middle of it.
    const struct {
        const char* name;
        QByteArray earlier;
        QByteArray lines;  // the earlier lines as they come out, CR LF each
    } cases[] = {
        {"CR LF", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"lone CR", "one\rtwo\r", "one\r\ntwo\r\n"},
        {"lone LF, no final break", "one\ntwo", "one\r\ntwo\r\n"},
        {"mixed, empty lines", "one\r\n\r\ntwo\n\rthree", "one\r\n\r\ntwo\r\n\r\nthree\r\n"},
        {"empty file", "", ""},
        {"one empty line", "\n", "\r\n"},
        {"Cyrillic", "\xD0\x9E\xD0\xBF\xD1\x8B\xD1\x82\n", "\xD0\x9E\xD0\xBF\xD1\x8B\xD1\x82\r\n"},
        // A note saved in cp1251 by another system is no valid UTF-8; its bytes stay as they were.
        {"another encoding", "\xC7\xE0\xEC\xE5\xF2\xEA\xE0\n\xFF", "\xC7\xE0\xEC\xE5\xF2\xEA\xE0\r\n\xFF\r\n"},
    };
    ComposeFor(ModelKind::OneCompartment);
    const QString report = Text();
    const QString path = SaveAs(QStringLiteral("saved.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the file back to this case's content; otherwise each round would add to the result
        // of the one before.
        WriteBytes(path, c.earlier);
        form.AddToSavedFileButton()->click();
        EXPECT_EQ(ReadBytes(path), c.lines + TextBytes());
        // The earlier lines go to the file only. If they also entered the window, the next adding
        // would write them twice.
        EXPECT_EQ(Text(), report);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ReportWindowTest, EveryAddingAppendsTheReportAgainToTheSameFile)
{
    ComposeFor(ModelKind::OneCompartment);
    const QString path = SaveAs(QStringLiteral("series.txt"));
    // Taken now, because composing the second report replaces the window's text and TextBytes()
    // reads whatever stands there at the time.
    const QByteArray first = TextBytes();
    form.AddToSavedFileButton()->click();
    EXPECT_EQ(ReadBytes(path), first + first);

    // A new report keeps the caption and the saved name: it goes to the end of the same file.
    ComposeFor(ModelKind::TwoCompartment, "02.02.2024 11:00:00");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Report -series.txt"));
    form.AddToSavedFileButton()->click();
    EXPECT_EQ(ReadBytes(path), first + first + TextBytes());
    EXPECT_TRUE(dialogs.messages.empty());
}

// Adding needs the earlier file to read from. When it is gone the report is refused and no new
// file is created in its place.
TEST_F(ReportWindowTest, AddingToADeletedFileCannotOpenIt)
{
    ComposeFor(ModelKind::OneCompartment);
    const QString path = SaveAs(QStringLiteral("gone.txt"));
    const QString report = Text();
    ASSERT_TRUE(QFile::remove(path));
    form.AddToSavedFileButton()->click();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("Cannot open file %1.").arg(path)});
    EXPECT_EQ(Text(), report);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Makes every file write beyond `bytes` fail, as a full disk would, for the life of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // The default action of SIGXFSZ ends the process. Ignored, it lets the write past the
        // limit return an error that the window can report. This has to come before the limit is
        // lowered.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard one stays, since a process without privileges
        // could not raise it again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the signal handler comes back, the reverse of the
        // constructor's order, so that no write can meet the limit with the default action in
        // force.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would lift the limit at its own end, while the original is still meant to hold it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(ReportWindowTest, AWriteThatFailsHalfwayLeavesTheEarlierFileAsItWas)
{
    ComposeFor(ModelKind::OneCompartment);
    const QString report = Text();
    const QString path = SaveAs(QStringLiteral("precious.txt"));
    const QByteArray precious = "the user's earlier report\r\n";
    WriteBytes(path, precious);
    {
        // The limit covers every file the process writes, so it lives in a block of its own and is
        // gone before the expectations run. The earlier file has 27 bytes and the report well over
        // 64, so the write starts and then breaks off.
        const FileSizeLimit limit(64);
        form.AddToSavedFileButton()->click();
        SaveAs(QStringLiteral("precious.txt"));
    }
    const QString failure = QStringLiteral("Cannot create file %1.").arg(path);
    // One message from adding and one from saving under the same name: both ways of writing must
    // fail without touching the earlier file. The extra parentheses keep the macro from splitting
    // its arguments at the comma inside the braces.
    EXPECT_EQ(dialogs.MessageTexts(), (QStringList{failure, failure}));
    EXPECT_EQ(ReadBytes(path), precious);
    EXPECT_EQ(Text(), report);
    // No partly written file may stay in the folder under another name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("precious.txt")});
}

TEST_F(ReportWindowTest, AFolderThatForbidsWritingKeepsTheEarlierFile)
{
    ComposeFor(ModelKind::OneCompartment);
    const QString path = SaveAs(QStringLiteral("kept.txt"));
    const QByteArray earlier = ReadBytes(path);
    // Makes the window's text differ from the file. Without it, a file rewritten in spite of the
    // ban would look the same as one left alone.
    form.TextView()->appendPlainText(QStringLiteral("a note that does not reach the file"));
    const QString report = Text();
    // A local object, so it is destroyed before the fixture's folder, which can delete its content
    // only once writing is allowed again. This also holds when the test is skipped.
    const test::WriteForbiddenFolder readOnly(folder.path());
    if (!readOnly.Forbids())
        GTEST_SKIP() << "cannot forbid writing into a folder here";

    // The existing file itself can still be written, so the failure shows that saving has to
    // create or rename something in the folder instead of overwriting the file in place.
    form.AddToSavedFileButton()->click();
    SaveAs(QStringLiteral("kept.txt"));
    const QString failure = QStringLiteral("Cannot create file %1.").arg(path);
    EXPECT_EQ(dialogs.MessageTexts(), (QStringList{failure, failure}));
    EXPECT_EQ(ReadBytes(path), earlier);
    EXPECT_EQ(Text(), report);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Report -kept.txt"));
}

TEST_F(ReportWindowTest, AnAppliedFontStaysAfterCancelAndTheDialogKeepsItsOwnFont)
{
    const QFont dialogStart = form.FontDialogFont();
    // The dialog's own font starts at 8 points and the report's at 10, so the two are apart from
    // the beginning.
    EXPECT_EQ(dialogStart.pointSize(), 8);
    const QFont applied(QStringLiteral("Liberation Serif"), 14);
    const QFont chosen(QStringLiteral("Liberation Sans"), 12, QFont::Bold);

    // An answer holds the fonts applied while the dialog is open, then the confirmed font, or
    // nothing for a cancel. Here a font is applied and the dialog cancelled: the text keeps it.
    dialogs.fontAnswers.push_back({{applied}, std::nullopt});
    form.FontButton()->click();
    EXPECT_EQ(form.TextView()->font(), applied);

    dialogs.fontAnswers.push_back({{}, chosen});
    form.FontButton()->click();
    EXPECT_EQ(form.TextView()->font(), chosen);

    dialogs.fontAnswers.push_back({{}, std::nullopt});
    form.FontButton()->click();
    EXPECT_EQ(form.TextView()->font(), chosen);

    // Each dialog opens on its own last confirmed font, never on the report's.
    ASSERT_EQ(dialogs.fontStarts.size(), 3u);
    EXPECT_EQ(dialogs.fontStarts[0], dialogStart);
    // The font applied in the first dialog was never confirmed, so the second one opens on the old
    // font again.
    EXPECT_EQ(dialogs.fontStarts[1], dialogStart);
    EXPECT_EQ(dialogs.fontStarts[2], chosen);
}

// The text of a PDF, through pdftotext with its layout kept.
QString PdfText(const QString& pdf)
{
    QProcess process;
    // The final "-" sends the text to standard output, where it is read below. If the tool is
    // missing or takes over 30 seconds, the marker text comes back and the comparison fails on it.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Gives -1 when pdfinfo cannot run, cannot read the file or prints no "Pages:" line, so a missing
// PDF never passes for one with pages. mid(6) skips the six characters of "Pages:".
int PdfPages(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

TEST_F(ReportWindowTest, PrintsEveryLineOfTheReportDateLineIncluded)
{
    ComposeFor(ModelKind::OneCompartment);
    const QString pdf = PathOf(QStringLiteral("report.pdf"));
    dialogs.printAnswers.push_back({true, pdf});
    form.PrintButton()->click();
    EXPECT_TRUE(dialogs.messages.empty());

    // pdftotext spaces the words as it measures them: compare the lines word by word.
    const auto wordLines = [](const QString& text) {
        // Runs of blanks shrink to one and blank lines drop out, on both sides alike: "Doza
        // 2500 mkg" is compared as "Doza 2500 mkg". The order of lines and words still has to
        // match.
        QStringList lines;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (!line.simplified().isEmpty())
                lines << line.simplified();
        return lines;
    };
    const QStringList printed = wordLines(PdfText(pdf));
    EXPECT_EQ(printed, wordLines(Text()));
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(printed.front(), QStringLiteral("01.02.2024 10:20:30"));
    // The PDF names its font in plain bytes, without the space in the family name.
    EXPECT_TRUE(ReadBytes(pdf).contains("LiberationMono"));  // in the report's face
    EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(ReportWindowTest, PrintsALongTextOnAsManyPagesAsItNeeds)
{
    QString text;
    for (int i = 1; i <= 200; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    form.TextView()->setPlainText(text);
    const QString pdf = PathOf(QStringLiteral("long.pdf"));
    dialogs.printAnswers.push_back({true, pdf});
    form.PrintButton()->click();
    EXPECT_TRUE(dialogs.messages.empty());
    // A lower bound, because the number of lines on a page depends on the font's metrics.
    EXPECT_GE(PdfPages(pdf), 3);
    const QString printed = PdfText(pdf);
    for (int i = 1; i <= 200; ++i)
        EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("\\bline %1\\b").arg(i)))) << i;
}

TEST_F(ReportWindowTest, ACancelledPrintPrintsNothing)
{
    ComposeFor(ModelKind::OneCompartment);
    // The path is given even though the dialog is cancelled, so a job printed by mistake would
    // leave a file to find.
    dialogs.printAnswers.push_back({false, PathOf(QStringLiteral("never.pdf"))});
    form.PrintButton()->click();
    EXPECT_EQ(dialogs.printDialogs, 1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("never.pdf"))));
}

TEST_F(ReportWindowTest, APrinterThatFailsIsReported)
{
    ComposeFor(ModelKind::OneCompartment);
    const QString pdf = PathOf(QStringLiteral("no such folder/report.pdf"));
    dialogs.printAnswers.push_back({true, pdf});
    form.PrintButton()->click();
    // The button turns the fault that Print() throws into a message box; calling Print() directly
    // lets the fault through.
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("Cannot print to %1.").arg(pdf)});

    // The next job works again.
    const QString good = PathOf(QStringLiteral("good.pdf"));
    dialogs.printAnswers.push_back({true, good});
    form.PrintButton()->click();
    EXPECT_EQ(PdfPages(good), 1);
}

TEST_F(ReportWindowTest, HidingAndClosingKeepEverything)
{
    ComposeFor(ModelKind::OneCompartment);
    SaveAs(QStringLiteral("r1.txt"));
    const QFont font(QStringLiteral("Liberation Serif"), 12);
    dialogs.fontAnswers.push_back({{}, font});
    form.FontButton()->click();
    const QString report = Text();

    form.ShowReport();
    EXPECT_TRUE(form.isVisible());
    form.HideButton()->click();
    EXPECT_FALSE(form.isVisible());
    form.ShowReport();
    EXPECT_TRUE(form.isVisible());
    // Closing only hides the window, as the Hide button does. The text, caption, font and saved
    // name checked below must survive both.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());

    EXPECT_EQ(Text(), report);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Report -r1.txt"));
    EXPECT_EQ(form.TextView()->font(), font);
    EXPECT_EQ(form.SavedFileName(), PathOf(QStringLiteral("r1.txt")));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The lines ComposeReport gives for the same inputs, each followed by its break, as the window shows them.
QString ComposedText(const ReportInput& input, const KinoraState& state)
{
    // A plain sink with no widget behind it, so the expected text does not depend on the window
    // under test. The size is passed along because a string_view need not end in a zero byte.
    struct Lines final : ReportLineSink {
        void AppendLine(std::string_view line) override
        {
            text += QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())) + QLatin1Char('\n');
        }
        QString text;
    } lines;
    ComposeReport(input, state, lines);
    return lines.text;
}

TEST_F(ReportWindowTest, ANewReportReplacesTheTextNotesIncludedAndShowsTheWindow)
{
    // The time is handed in rather than read from the clock, which lets the test work out the same
    // date line.
    const QDateTime now(QDate(2024, 2, 1), QTime(10, 20, 30));
    KinoraState state = FittedState();
    state.params.ParamK = 0.05;
    form.TextView()->setPlainText(QStringLiteral("an earlier report\nwith a note"));
    // The field texts go in as typed, leading blank included, and the expected report below is
    // composed from the same texts.
    form.ShowNewReport(ModelKind::TwoCompartmentAbsorption, QStringLiteral(" 2500"), QStringLiteral("360"), state, now);
    const ReportInput input{ModelKind::TwoCompartmentAbsorption, ReportDateLine(now).toStdString(), " 2500", "360"};
    EXPECT_EQ(Text(), ComposedText(input, state));
    EXPECT_TRUE(Text().contains(QStringLiteral("\nDoza       2500 mkg\n")));
    EXPECT_TRUE(Text().contains(QStringLiteral("\nMRT (360-Infinity)")));
    EXPECT_TRUE(form.isVisible());
    form.hide();
}

TEST_F(ReportWindowTest, AFailedReportKeepsItsFirstLinesAndDoesNotShowTheWindow)
{
    const QDateTime midnight(QDate(2024, 2, 1), QTime(0, 0));
    // The window must stay as it was, hidden or visible, so both starting states are tried.
    // Composing a report first shows that the earlier text is gone even when the new report fails.
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore ? "window shown before" : "window hidden before");
        ComposeFor(ModelKind::OneCompartment);
        form.setVisible(shownBefore);
        try {
            form.ShowNewReport(ModelKind::OneCompartment, QStringLiteral("100000.5"), QStringLiteral("480"),
                               FittedState(), midnight);
            // Reached only when no fault is thrown; without it the test would pass over a report
            // that should have failed.
            ADD_FAILURE() << "a fractional dose made a report";
        } catch (const Fault& fault) {
            EXPECT_EQ(fault.kind(), FaultKind::NotAnInteger);
            EXPECT_EQ(fault.message(), "'100000.5' is not a valid integer value");
        }
        // The dose is refused after the date line and the blank line are written, which leaves the
        // date, its break and the break of the blank line. At midnight the date line has no time
        // part.
        EXPECT_EQ(Text(), ReportDateLine(midnight) + QStringLiteral("\n\n"));
        EXPECT_EQ(form.isVisible(), shownBefore);
    }
    form.hide();
}

TEST_F(ReportWindowTest, APrintFailureIsAFaultNamingThePrinter)
{
    const QString pdf = PathOf(QStringLiteral("no such folder/report.pdf"));
    dialogs.printAnswers.push_back({true, pdf});
    try {
        form.Print();
        ADD_FAILURE() << "printing into a missing folder succeeded";
    } catch (const Fault& fault) {
        EXPECT_EQ(fault.kind(), FaultKind::CannotPrint);
        EXPECT_EQ(QString::fromStdString(fault.message()), QStringLiteral("Cannot print to ") + pdf);
    }
}

TEST(ReportDateLineTest, ShortDateBlankLongTimeAndNoTimeAtMidnight)
{
    // The expected texts come from the same system locale the date line is checked against, so the
    // test does not depend on the machine's language or formats.
    const QLocale locale = QLocale::system();
    const QDate date(2024, 2, 1);
    const QString shortDate = locale.toString(date, QLocale::ShortFormat);
    EXPECT_EQ(ReportDateLine(QDateTime(date, QTime(0, 0))), shortDate);
    EXPECT_EQ(ReportDateLine(QDateTime(date, QTime(10, 20, 30))),
              shortDate + QLatin1Char(' ') + locale.toString(QTime(10, 20, 30), QLocale::LongFormat));
    // One millisecond past midnight is no longer midnight, so the time appears. Only the lengths
    // are compared: a bare date would be shorter.
    EXPECT_EQ(ReportDateLine(QDateTime(date, QTime(0, 0, 0, 1))).size(),
              ReportDateLine(QDateTime(date, QTime(10, 20, 30))).size());
}

TEST(ReportFileLinesTest, EachKindOfBreakEndsALine)
{
    using Lines = QList<QByteArray>;
    EXPECT_EQ(SplitFileLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
    // A final break ends its line and opens no empty one after it.
    EXPECT_EQ(SplitFileLines("a\r\n"), Lines{"a"});
    // The first CR stands alone and ends an empty line; the second belongs to the CR LF and ends
    // another. That gives two lines, not three.
    EXPECT_EQ(SplitFileLines("\r\r\n"), (Lines{"", ""}));
    // Empty content has no lines at all, so adding to an empty file puts no blank line in front of
    // the report.
    EXPECT_TRUE(SplitFileLines(QByteArray()).isEmpty());
}

}  // namespace
}  // namespace kinora
