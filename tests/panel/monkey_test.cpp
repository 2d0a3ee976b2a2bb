// A seeded random walk of user actions over the whole program: typing and pasting into every field,
// the model, criterion and step choices, manual mode, spin steps up to the limits, both fitting
// commands (also while a model-0 search runs), row insertion and deletion, reports with notes, save,
// append, font and print, and the small windows; tables pasted by Ctrl+Shift+V, experiment files
// opened and dropped, every item of the graph's menu with its pictures, views, statistics, analysis and
// comparison windows, and the rows of a long table moved through by wheel, scroll bar and Tab; every
// dialog is answered at random. After each action the program must still hold
// together: a whole number in the error field, no infinite or NaN value shown or kept, only the
// program's own messages, a table read whole or left alone, and no saved file damaged by a failed write.
//
// A failing walk prints its seed and its last actions; KINORA_MONKEY_SEED=<seed> replays that one walk
// and KINORA_MONKEY_STEPS=<count> changes its length.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <cmath>
#include <deque>
#include <iostream>
#include <random>
#include <string_view>

#include "core/first_approximation.h"
#include "core/point_table.h"
#include "core/table_messages.h"
#include "files/whole_file.h"
#include "report/report_window.h"
#include "tests/panel/panel_fixture.h"
#include "tests/panel/panel_snapshot.h"
#include "windows/about_box.h"
#include "windows/dialogs.h"
#include "windows/fit_statistics_window.h"
#include "windows/graph_nca.h"
#include "windows/graph_window.h"
#include "windows/instructions_window.h"
#include "windows/model_comparison_window.h"
#include "windows/nca_window.h"
#include "windows/progress_window.h"

namespace kinora::test {
namespace {

const QString ExitQuestion = QStringLiteral("Вы убеждены?");
const QString GraphCloseText = QStringLiteral("This window will close ONLY with main frame");

// The texts of the error box, one pattern per failure the program knows; a %s may hold anything.
const std::vector<QRegularExpression>& ErrorBoxPatterns()
{
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> list;
        for (const char* pattern :
             {"^'.*' is not a valid floating point value\\.$", "^'.*' is not a valid integer value\\.$",
              "^Floating point division by zero\\.$", "^Invalid floating point operation\\.$",
              "^Floating point overflow\\.$", "^Range check error\\.$", "^Cannot create file .*$",
              "^Cannot open file .*$", "^Cannot print to .*$"})
            list.emplace_back(QString::fromLatin1(pattern), QRegularExpression::DotMatchesEverythingOption);
        return list;
    }();
    return patterns;
}

// Why a pasted table or an experiment file was refused, after the line and column it names, or a note
// on a table read whole: every message of the readers' table, its words any text.
const std::vector<QRegularExpression>& TableProblemPatterns()
{
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> list;
        const std::vector<std::string> marks = {"\x01", "\x02", "\x03"};
        for (int kind = 0; kind <= static_cast<int>(TableMessage::AndMore); ++kind) {
            QString pattern = QRegularExpression::escape(
                QString::fromStdString(MessageText(static_cast<TableMessage>(kind), Language::Russian, marks)));
            for (const std::string& mark : marks)
                pattern.replace(QRegularExpression::escape(QString::fromStdString(mark)), QStringLiteral(".*"));
            list.emplace_back(QStringLiteral("^(Строка \\d+(, столбец \\d+)?: )?") + pattern + QStringLiteral("$"),
                              QRegularExpression::DotMatchesEverythingOption);
        }
        return list;
    }();
    return patterns;
}

bool Matches(const std::vector<QRegularExpression>& patterns, const QString& text)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const QRegularExpression& p) { return p.match(text).hasMatch(); });
}

// Whether a message box is one the program may show, with its icon, caption and buttons.
bool IsKnownMessage(const RecordedMessage& m)
{
    const QStringList ok{QStringLiteral("OK")};
    switch (m.icon) {
    case MessageIcon::Information:
        return m.caption == QStringLiteral("Information") && m.buttons == ok &&
               (m.text == QString::fromUtf8(RowsIncompleteMessage) || m.text == QString::fromUtf8(TooFewPointsMessage) ||
                m.text == QString::fromUtf8(AdviceMessage(ShapeAdvice::UseAbsorptionModel)) ||
                m.text == QString::fromUtf8(AdviceMessage(ShapeAdvice::UseNoAbsorptionModel)) ||
                m.text == QStringLiteral("Рисунок сохраняется в файл .png, .svg или .pdf") ||
                Matches(TableProblemPatterns(), m.text));
    case MessageIcon::Question:
        return m.caption == QStringLiteral("Confirm") &&
               ((m.text == ExitQuestion && m.buttons == QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}) ||
                (m.text == GraphCloseText && m.buttons == QStringList{QStringLiteral("Cancel")}));
    case MessageIcon::Error:
        return m.caption == QStringLiteral("Kinora") && m.buttons == ok && Matches(ErrorBoxPatterns(), m.text);
    }
    return false;
}

// "inf" or "nan" standing as a word, as a number printed from such a value would read; the report's
// "Infinity" of the MRT label is a word of its own, and a text of the user's in quotes (a weight the
// statistics cannot read) is the user's.
bool ShowsNonFinite(QString text)
{
    static const QRegularExpression quoted(QStringLiteral("'[^'\n]*'"));
    static const QRegularExpression word(QStringLiteral("(?<![A-Za-z])(inf|nan)(?![A-Za-z])"),
                                         QRegularExpression::CaseInsensitiveOption);
    return word.match(text.remove(quoted)).hasMatch();
}

bool AllFinite(const KinoraState& state)
{
    const Experiment& e = state.experiment;
    const auto finite = [](const auto& values) {
        return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    };
    const ParameterSet& p = state.params;
    return finite(e.PointTime) && finite(e.PointConc) && finite(e.PointWeight) && std::isfinite(e.MaxTime) &&
           std::isfinite(e.MaxConc) &&
           finite(std::array<double, 5>{p.ParamA, p.ParamAlpha, p.ParamB, p.ParamBeta, p.ParamK});
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Texts pasted through the context menu, which no key filter sees.
const QStringList PastedTexts = {
    "", "0", "1", "-1", "-0", "+7", "  12", "12  ", "0.5", "0,5", "4.", ".5", "1..2", "1,5,6", "1e9", "1e300",
    "1e-300", "1e400", "-1e308", "1.7976931348623157e308", "inf", "nan", "-INF", "NaN", "0x10", "65535",
    "65536", "100000", "2147483647", "2147483648", "-2147483649", "99999999999999999999999", "abc",
    "жук", "6,0", "1 000", "\t3", "١٢", "0.000001", "240", "480", "15", "30",
};

// Tables on the clipboard for "Вставить таблицу": good ones (tabs, spaces, semicolons, either decimal
// separator, with and without weights), ones under a header of words, and malformed ones. Tables longer
// than ten rows are made as they are needed.
const QStringList ClipboardTables = {
    "5\t9\n15\t6,5\n30\t4.6\n60\t3.1\n90\t2.4\n120\t2\n180\t1.4\n240\t0.95\n",
    "10 1.5 2\n20 2,25\n40 3 1\n80 2 1\n160 0.5 3\n",
    "15;2\r\n30;4\r\n60;6\r\n90;4\r\n120;3\r\n240;1\r\n",
    "15\t2\t1\n30\t4\t0\n60\t6\t2\n",
    "0 0\n",
    "Time, min\tC, mkg/ml\tWeight\r\n10\t1.5\t2\r\n20\t2,25\t\r\n40\t3\t1\r\n80\t2\t1\r\n160\t0.5\t3\r\n",
    "time conc\n5 9\n30 4.6\n90 2.4\n240 0.95\n",
    "Время\tКонц.\n15\t2\n30\t4\n60\t3\n",
    "",
    "15 2\n30 abc\n",
    "15 2\n-30 4\n",
    "15 2\n30 4 1 9\n",
    "15\n",
    "15 2\n30 4 1.5\n",
    "1e400 2\n3 4\n",
    "15\t\t1\n",
    "15 2\n30 4\nтекст ещё\n",
    "inf nan\n",
    "\"15\" 2\n",
    "15 2\n\n\n30 4\n",
    "60\t6\n15\t2\t3\n30\tBLQ\n0\t0\n90\t<0.05\n",
    "ID\tTIME (h)\tDV [ng/ml]\tAMT\tEVID\n1\t0\t\t50\t1\n1\t0.25\t2000\t\t0\n1\t0.5\t4000\t\t0\n1\t1\tND\t\t0\n",
};

// Experiment files, by name, that a walk opens or drops: good ones (also in UTF-16, with units, doses,
// values below the limit and rows out of time order), refused ones, and ones that cannot be read or
// are not taken from a drag at all.
using namespace std::string_view_literals;
const std::vector<std::pair<const char*, std::string_view>> ExperimentFiles = {
    {"good.csv", "time,conc,weight\n15,2.5,1\n30,4,\n60,6,2\n90,4,1\n"},
    {"falling.CSV", "Time;Conc\r\n5;9\r\n15;6,5\r\n30;4,6\r\n60;3,1\r\n120;2\r\n240;0,95\r\n"},
    {"quoted.csv", "\"conc\",\"time\"\n\"2\",\"15\"\n4,30\n\"6\",60\n"},
    {"long.csv", "time,conc\n1,1\n2,2\n3,3\n4,4\n5,5\n6,6\n7,7\n8,8\n9,9\n10,10\n11,11\n12,1\n"},
    {"bad number.csv", "time,conc\n15,2\n30,x\n"},
    {"no header.csv", "15,2\n30,4\n"},
    {"unclosed.csv", "time,conc\n\"15,2\n"},
    {"columns.csv", "time,conc\n15,2,3\n"},
    {"latin1.csv", "time,conc\n15,2\ncaf\xe9,3\n"},
    {"shuffled.csv", "time,conc\n60,6\n15,BLQ\n30,<0.1\n0,0\n90,4\n"},
    {"dosed.csv", "TIME (h),DV [ng/ml],AMT (mg),EVID,WT\n0,,50,1,70\n0.25,2000,,0,70\n0.5,4000,,0,70\n1,,,0,70\n"},
    {"utf16.csv", "\xff\xfet\0i\0m\0e\0,\0c\0o\0n\0c\0\n\0001\0005\0,\0002\0\n\0003\0000\0,\0004\0\n\0"sv},
    {"empty.csv", ""},
    {"notes.txt", "time,conc\n15,2\n"},
};

// Characters typed one at a time: digits, separators, letters, Cyrillic.
const QString TypedCharacters = QStringLiteral("0123456789012345678901234567890.,.,-+eE aZxж Яё");

class MonkeyWalk {
public:
    MonkeyWalk(std::uint32_t seed, const QString& folder) : rng_(seed), folder_(folder)
    {
        separator_ = Chance(2) ? '.' : ',';
        panel_.SetDecimalSeparator(separator_);
        program_.Show();
        for (const char* name : {"a folder", "a folder.pdf", "folder.csv"})
            QDir(folder_).mkpath(QString::fromUtf8(name));
        for (const auto& [name, bytes] : ExperimentFiles) {
            QFile file(QDir(folder_).filePath(QString::fromUtf8(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        }
        QGuiApplication::clipboard()->setText(QString());
        dialogs_.onMessage = [this](const RecordedMessage& m) {
            // The exit question is always declined here (Esc counts as No); other boxes are OK'd or dismissed.
            dialogs_.messageAnswers.push_front(m.text == ExitQuestion ? Pick({1, -1}) : Pick({0, 0, -1}));
        };
    }

    void Run(int steps)
    {
        for (step_ = 0; step_ < steps; ++step_) {
            QElapsedTimer clock;
            clock.start();
            RandomAction();
            const qint64 ms = clock.elapsed();
            if (ms > slowest_) {
                slowest_ = ms;
                slowestAction_ = history_.empty() ? QString() : history_.back();
            }
            CheckSettled();
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }

    qint64 Slowest() const { return slowest_; }
    const QString& SlowestAction() const { return slowestAction_; }
    int MessageCount() const { return static_cast<int>(dialogs_.messages.size()); }
    int Searches() const { return searches_; }
    int SearchesDone() const { return searchesDone_; }
    int Reports() const { return reports_; }
    std::string AddedCounts() const
    {
        return QStringLiteral("%1 tables taken, %2 moves through long tables, %3 pictures saved, %4 comparisons "
                              "(%5 whole), %6 applied")
            .arg(tablesTaken_)
            .arg(rowMoves_)
            .arg(pictures_)
            .arg(comparisons_)
            .arg(comparisonsWhole_)
            .arg(applied_)
            .toStdString();
    }

private:
    bool Chance(int oneIn) { return std::uniform_int_distribution<int>(1, oneIn)(rng_) == 1; }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    template <typename T>
    T Pick(std::initializer_list<T> values)
    {
        return *(values.begin() + Between(0, static_cast<int>(values.size()) - 1));
    }
    QString PickText(const QStringList& texts) { return texts[Between(0, static_cast<int>(texts.size()) - 1)]; }

    void Note(const QString& action)
    {
        history_.push_back(QStringLiteral("#%1 %2").arg(step_).arg(action));
        if (history_.size() > 25)
            history_.pop_front();
    }
    std::string History() const
    {
        QString all;
        for (const QString& line : history_)
            all += line + QLatin1Char('\n');
        return all.toStdString();
    }

    void Click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    // The user's field: any of the 33 line edits of the panel.
    QLineEdit* AnyField() { return Fields()[static_cast<std::size_t>(Between(0, 32))]; }

    // The panel's line edits: the times and concentrations row by row, the error, the dose, the weights,
    // the MRT start.
    std::vector<QLineEdit*> Fields() const
    {
        std::vector<QLineEdit*> fields;
        for (int row = 1; row <= PanelRows; ++row)
            fields.insert(fields.end(), {panel_.PointField(row, Column::Time), panel_.PointField(row, Column::Conc)});
        fields.insert(fields.end(), {panel_.ErrorField(), panel_.DoseField()});
        for (int row = 1; row <= PanelRows; ++row)
            fields.push_back(panel_.PointField(row, Column::Weight));
        fields.push_back(panel_.MrtStartField());
        return fields;
    }

    void TypeInto(QWidget* widget, const QString& fieldName)
    {
        const int kind = Between(0, 9);
        if (kind <= 6) {
            const QChar c = TypedCharacters[Between(0, static_cast<int>(TypedCharacters.size()) - 1)];
            Note(QStringLiteral("type '%1' into %2").arg(c).arg(fieldName));
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            return;
        }
        const Qt::Key key = Pick({Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Home, Qt::Key_End});
        if (kind == 7) {
            const Qt::Key letter = Pick({Qt::Key_A, Qt::Key_V, Qt::Key_X, Qt::Key_Z, Qt::Key_C});
            Note(QStringLiteral("Ctrl+%1 in %2").arg(QChar(letter)).arg(fieldName));
            QTest::keyClick(widget, letter, Qt::ControlModifier);
        } else {
            Note(QStringLiteral("key %1 in %2").arg(key).arg(fieldName));
            QTest::keyClick(widget, key);
        }
    }

    void Paste(QLineEdit* field)
    {
        QString text = PickText(PastedTexts);
        if (Chance(6)) {
            text.clear();
            for (int n = Between(1, 40); n > 0; --n)
                text += QChar(u'0' + Between(0, 9));
        }
        const bool whole = Chance(2);
        Note(QStringLiteral("paste '%1' into %2%3").arg(text, field->objectName(), whole ? " over all" : ""));
        // The context menu offers no paste in a read-only field.
        if (field->isReadOnly() || !field->isEnabled())
            return;
        if (whole)
            field->selectAll();
        field->insert(text);
    }

    void StepCoefficientEditor()
    {
        const int number = Between(1, 5);
        SpinEdit* spin = panel_.CoefficientEditor(AllParameters[static_cast<std::size_t>(number - 1)]);
        if (Chance(5)) {
            // Bring the editor next to one of its limits, as a long run of steps would.
            const std::int32_t value = Pick<std::int32_t>({0, 1, 999, 99999000, 99999999, 100000000});
            spin->SetValueQuietly(value);
            Note(QStringLiteral("%1 set to %2").arg(spin->objectName()).arg(value));
        }
        const bool up = Chance(2);
        const int count = Between(1, 3);
        Note(QStringLiteral("SpinEdit%1 %2 x%3").arg(number).arg(up ? "up" : "down").arg(count));
        for (int i = 0; i < count; ++i)
            QTest::keyClick(spin, up ? Qt::Key_Up : Qt::Key_Down);
    }

    void SecondApproximation()
    {
        ++searches_;
        panel_.SetSearchEventInterval(Chance(2) ? std::chrono::nanoseconds(0) : std::chrono::milliseconds(1));
        if (!insideSearch_ && Chance(3)) {
            // Commands while the search runs: for model 0 the panel takes them, otherwise it is disabled.
            QTimer::singleShot(0, &panel_, [this] {
                // No search started, and a later one is not this one; nor do the commands of one
                // search run while those of another wait (for a comparison) with the events going.
                if (!panel_.SearchRunning() || insideSearch_)
                    return;
                insideSearch_ = true;
                for (int n = Between(1, 6); n > 0 && !::testing::Test::HasFatalFailure(); --n) {
                    RandomAction();
                    CheckShown();
                }
                insideSearch_ = false;
            });
        }
        Note(QStringLiteral("2-е приближение"));
        const std::size_t shown = dialogs_.messages.size();
        const bool enabled = panel_.CommandButton(Command::SecondApproximation)->isEnabled();
        Click(panel_.CommandButton(Command::SecondApproximation));
        if (enabled && dialogs_.messages.size() == shown)
            ++searchesDone_;
    }

    void About()
    {
        AboutBox& about = program_.About();
        const int choice = Between(0, 3);
        Note(QStringLiteral("about box, answer %1").arg(choice));
        // The modal box is closed from inside its own event loop, as its user would.
        QTimer::singleShot(0, &about, [this, &about, choice] {
            if (choice == 1)
                QTest::mouseClick(about.WebAddressLink(), Qt::LeftButton);
            if (choice == 2)
                QTest::mouseClick(about.MailLink(), Qt::LeftButton);
            if (choice == 3)
                about.reject();
            else
                Click(about.OkButton());
        });
        Click(panel_.CommandButton(Command::About));
        if (about.isVisible())
            about.reject();
    }

    // How the user answers a save dialog: mostly with one of the `good` names in the walk's folder,
    // else with one of the `bad` ones there, an empty name, or a cancel.
    std::optional<QString> SaveAnswer(std::initializer_list<const char*> good, std::initializer_list<const char*> bad)
    {
        const int kind = Between(0, 9);
        const int badCount = static_cast<int>(bad.size());
        if (kind <= 4)
            return QDir(folder_).filePath(QString::fromUtf8(Pick(good)));
        if (kind <= 4 + badCount)
            return QDir(folder_).filePath(QString::fromUtf8(*(bad.begin() + (kind - 5))));
        if (kind == 5 + badCount)
            return QString();
        return std::nullopt;
    }

    void ReportAction()
    {
        ReportWindow& report = program_.Report();
        switch (Between(0, 9)) {
        case 0:
        case 1: {
            const std::optional<QString> answer =
                SaveAnswer({"r1.txt", "r2.txt", "отчет.txt"}, {"a folder", "no such folder/r.txt"});
            dialogs_.saveAnswers = {answer};
            Note(QStringLiteral("Save As... %1").arg(answer ? *answer : QStringLiteral("cancelled")));
            const QByteArray before = answer ? FileBytes(*answer) : QByteArray();
            const std::size_t shown = dialogs_.messages.size();
            Click(report.SaveAsButton());
            if (!answer)
                break;
            if (dialogs_.messages.size() > shown)
                EXPECT_EQ(FileBytes(*answer), before) << "a failed save changed the earlier file\n" << History();
            else
                EXPECT_EQ(FileBytes(*answer), ReportFileBytes(report.TextView()->toPlainText())) << History();
            break;
        }
        case 2:
        case 3: {
            const QString target = report.SavedFileName();
            Note(QStringLiteral("Add To Saved File %1").arg(target));
            const QByteArray before = FileBytes(target);
            const QString text = report.TextView()->toPlainText();
            const std::size_t shown = dialogs_.messages.size();
            Click(report.AddToSavedFileButton());
            EXPECT_EQ(report.TextView()->toPlainText(), text) << History();
            if (!report.AddToSavedFileButton()->isEnabled())
                break;
            if (dialogs_.messages.size() > shown)
                EXPECT_EQ(FileBytes(target), before) << "a failed append changed the earlier file\n" << History();
            else
                EXPECT_TRUE(FileBytes(target).endsWith(ReportFileBytes(text))) << History();
            break;
        }
        case 4: {
            ScriptedDialogs::FontAnswer answer;
            for (int n = Between(0, 2); n > 0; --n)
                answer.applied.emplace_back(QStringLiteral("Liberation Serif"), Between(1, 40));
            if (Chance(2))
                answer.chosen = QFont(QStringLiteral("Liberation Mono"), Between(4, 30));
            dialogs_.fontAnswers = {answer};
            Note(QStringLiteral("Font..."));
            Click(report.FontButton());
            break;
        }
        case 5: {
            const bool confirm = Chance(2);
            const QString pdf = Chance(4) ? QDir(folder_).filePath(QStringLiteral("no such folder/p.pdf"))
                                          : QDir(folder_).filePath(QStringLiteral("print.pdf"));
            dialogs_.printAnswers = {{confirm, pdf}};
            Note(QStringLiteral("Print... %1").arg(confirm ? pdf : QStringLiteral("cancelled")));
            Click(report.PrintButton());
            break;
        }
        case 6:
            Note(QStringLiteral("Hide"));
            Click(report.HideButton());
            break;
        case 7: {
            // Notes of the user; the walk's notes never spell a number's "inf" or "nan".
            QPlainTextEdit* memo = report.TextView();
            const QString note = Pick({QStringLiteral("Примечание 1"), QStringLiteral("\n"), QStringLiteral("x = 2,5")});
            Note(QStringLiteral("note '%1'").arg(note));
            if (Chance(4))
                QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
            for (const QChar c : note)
                QTest::sendKeyEvent(QTest::Click, memo, c == u'\n' ? Qt::Key_Return : Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            break;
        }
        case 8: {
            const QString target = report.SavedFileName();
            if (target.isEmpty())
                break;
            const int kind = Between(0, 2);
            Note(QStringLiteral("the saved file %1 %2").arg(target, kind == 0   ? "is deleted"
                                                                   : kind == 1 ? "becomes a folder"
                                                                               : "is restored"));
            if (kind == 0) {
                QFile::remove(target);
            } else if (kind == 1) {
                QFile::remove(target);
                QDir().mkpath(target);
            } else {
                QDir(target).removeRecursively();
            }
            break;
        }
        default:
            Note(QStringLiteral("report window closed"));
            report.close();
            break;
        }
    }

    void Report()
    {
        Note(QStringLiteral("Отчет..."));
        const std::size_t shown = dialogs_.messages.size();
        const bool enabled = panel_.CommandButton(Command::Report)->isEnabled();
        Click(panel_.CommandButton(Command::Report));
        if (enabled && dialogs_.messages.size() == shown)
            ++reports_;
    }

    // ---- Tables and files that come in whole -----------------------------------------------------

    std::vector<QString> TableFieldTexts() const
    {
        return TextsOf(panel_.TableTexts());  // every row, the ones scrolled out of view too
    }

    static std::vector<QString> TextsOf(const PointTableText& table)
    {
        std::vector<QString> texts;
        for (const PointRowText& row : table)
            texts.insert(texts.end(), {QString::fromStdString(row.time), QString::fromStdString(row.conc),
                                       QString::fromStdString(row.weight)});
        return texts;
    }

    // The panel as a table is offered to it.
    struct TableOffer {
        std::vector<QString> fields;
        std::size_t shown = 0;
        bool searching = false;
    };
    TableOffer Offer() const { return {TableFieldTexts(), dialogs_.messages.size(), panel_.SearchRunning()}; }

    // A table read whole fills the fields exactly and asks for a new first approximation; one refused
    // (`reading` an error, or no reading for a file that cannot be read) leaves them alone with one
    // message; while a search runs nothing changes and nothing is said.
    void ExpectTableTaken(const TableOffer& offer, const std::optional<PointTableReading>& reading)
    {
        const std::size_t messages = dialogs_.messages.size() - offer.shown;
        const TableContent* content = reading ? std::get_if<TableContent>(&*reading) : nullptr;
        const PointTableText* table = content ? &content->table : nullptr;
        if (offer.searching || !table) {
            ASSERT_EQ(TableFieldTexts(), offer.fields) << "a refused table changed the fields\n" << History();
            ASSERT_EQ(messages, offer.searching ? 0u : 1u) << History();
            return;
        }
        ++tablesTaken_;
        // Rows out of time order are sorted, and one box says so.
        ASSERT_EQ(messages, content->sortedRows ? 1u : 0u) << History();
        ASSERT_EQ(TableFieldTexts(), TextsOf(*table)) << "the table was not filled as read\n" << History();
        if (content->doseText) {
            ASSERT_EQ(panel_.DoseField()->text(), QString::fromStdString(*content->doseText)) << History();
        }
        ASSERT_FALSE(panel_.CommandButton(Command::SecondApproximation)->isEnabled()) << History();
        ASSERT_FALSE(panel_.CommandButton(Command::Report)->isEnabled()) << History();
    }

    static QString OneLine(QString text)
    {
        return text.replace(QLatin1Char('\n'), QStringLiteral("\\n"))
            .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
            .replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    }

    QString LongTable()
    {
        QString table = Chance(2) ? QStringLiteral("time\tconc\n") : QString();
        for (int row = 1, rows = Between(11, 14); row <= rows; ++row)
            table += QStringLiteral("%1\t%2\n").arg(row * 15).arg(Between(1, 90) / 10.0);
        return table;
    }

    // The panel's shortcuts answer while it is the active window, as it is when the user types in it.
    // After a window was hidden or the panel's flags changed, the offscreen desktop may keep its focus
    // on the panel without telling the program that the panel is active; a step through the graph does.
    void ActivatePanel()
    {
        panel_.activateWindow();
        QCoreApplication::processEvents();
        if (QApplication::activeWindow() == &panel_)
            return;
        Graph().activateWindow();
        QCoreApplication::processEvents();
        panel_.activateWindow();
        QCoreApplication::processEvents();
    }

    // Ctrl+Shift+V in a field of the active panel, with `table` or a table of the walk's on the
    // clipboard, or whatever the clipboard holds (a picture copied from the graph has no text).
    void PasteTableByShortcut(const std::optional<QString>& table = std::nullopt)
    {
        if (table)
            QGuiApplication::clipboard()->setText(*table);
        else if (!Chance(6))
            QGuiApplication::clipboard()->setText(Chance(5) ? LongTable() : PickText(ClipboardTables));
        QLineEdit* field = AnyField();
        const QString text = QGuiApplication::clipboard()->text();
        Note(QStringLiteral("Ctrl+Shift+V in %1 with '%2'").arg(field->objectName(), OneLine(text)));
        const TableOffer offer = Offer();
        ActivatePanel();
        ASSERT_TRUE(QApplication::activeWindow() == &panel_ || offer.searching) << History();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        ExpectTableTaken(offer, ReadPastedTable(text.toStdString(), separator_));
    }

    // One of the walk's files, one that is a folder, or one that is not there: opened as the command
    // line opens it, or dragged onto the panel, one of its fields or the graph and dropped where the
    // drag is taken.
    void OpenOrDropFile()
    {
        const int count = static_cast<int>(ExperimentFiles.size());
        const int pick = Between(0, count + 1);
        const QString path = QDir(folder_).filePath(pick < count ? QString::fromUtf8(ExperimentFiles[static_cast<std::size_t>(pick)].first)
                                                    : pick == count ? QStringLiteral("folder.csv")
                                                                    : QStringLiteral("none.csv"));
        std::optional<PointTableReading> reading;
        if (const WholeFileReading bytes = TryReadWholeFile(path); const auto* read = std::get_if<QByteArray>(&bytes))
            reading = ReadExperimentFile(read->toStdString(), separator_);
        const TableOffer offer = Offer();
        const int how = Between(0, 5);
        if (how == 0) {
            Note(QStringLiteral("open %1").arg(QFileInfo(path).fileName()));
            RunGuarded(dialogs_, &panel_, [&] { panel_.OpenExperimentFile(path); });
            ExpectTableTaken(offer, reading);
            return;
        }
        QWidget* target = how <= 2 ? static_cast<QWidget*>(&panel_)
                        : how <= 4 ? static_cast<QWidget*>(AnyField())
                                   : static_cast<QWidget*>(program_.Graph().Surface());
        QList<QUrl> urls{QUrl::fromLocalFile(path)};
        if (Chance(8))
            urls << QUrl::fromLocalFile(QDir(folder_).filePath(QStringLiteral("good.csv")));
        Note(QStringLiteral("drop %1%2 on %3")
                 .arg(QFileInfo(path).fileName(), urls.size() > 1 ? " and good.csv" : "", target->objectName()));
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(target, &enter);
        // The panel and its fields take one .csv file; a field takes anything else as text, as any
        // field does, and the graph takes nothing.
        const bool experiment = urls.size() == 1 && path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) &&
                                target != program_.Graph().Surface();
        if (panel_.isEnabled() && (experiment || target == program_.Graph().Surface() || target == &panel_)) {
            ASSERT_EQ(enter.isAccepted(), experiment) << History();
        }
        if (!enter.isAccepted())
            return;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        if (experiment)
            ExpectTableTaken(offer, reading);
    }

    // The rows of a table longer than ten, moved through by the mouse wheel over a field, the scroll
    // bar's keys, or Tab on from the last row and back from the first. Without a scroll bar the walk
    // pastes a long table first. Moving through the rows changes none of them.
    void ScrollRows()
    {
        QScrollBar* bar = panel_.RowScrollBar();
        if (!bar->isVisible()) {
            PasteTableByShortcut(LongTable());
            return;
        }
        ++rowMoves_;
        const std::vector<QString> before = TableFieldTexts();
        const int row = Between(1, PanelRows);
        const auto column = static_cast<Column>(Between(0, 2));
        QLineEdit* field = panel_.PointField(row, column);
        switch (Between(0, 3)) {
        case 0: {
            const bool down = Chance(2);
            Note(QStringLiteral("the wheel %1 over row %2").arg(down ? "down" : "up").arg(row));
            const QPoint at(5, field->height() / 2);
            QWheelEvent wheel(at, field->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(field, &wheel);
            break;
        }
        case 1: {
            const Qt::Key key = Pick({Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home});
            Note(QStringLiteral("key %1 on the rows' scroll bar").arg(key));
            QTest::keyClick(bar, key);
            break;
        }
        case 2:
            Note(QStringLiteral("Tab in the last row's %1").arg(static_cast<int>(column)));
            panel_.PointField(PanelRows, column)->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(panel_.PointField(PanelRows, column), Qt::Key_Tab);
            break;
        default:
            Note(QStringLiteral("Shift+Tab in the first row's %1").arg(static_cast<int>(column)));
            panel_.PointField(1, column)->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(panel_.PointField(1, column), Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        }
        ASSERT_EQ(TableFieldTexts(), before) << "moving through the rows changed them\n" << History();
        const int first = panel_.FirstShownRow();
        ASSERT_TRUE(first >= 0 && first + PanelRows <= panel_.TableRows()) << History();
        ASSERT_EQ(bar->value(), first) << History();
        for (int shown = 1; shown <= PanelRows; ++shown)
            ASSERT_EQ(panel_.PointField(shown, Column::Time)->text(), before[static_cast<std::size_t>(3 * (first + shown - 1))])
                << "row " << shown << " does not show its table row\n" << History();
    }

    // ---- The graph's menu and the windows it opens ----------------------------------------------

    GraphWindow& Graph() { return program_.Graph(); }

    // A right click on the graph opens its menu, and the user clicks `item` in it (in the views'
    // submenu for a view), or leaves the menu by Escape.
    void ChooseInGraphMenu(QAction* item)
    {
        QWidget* surface = Graph().Surface();
        const QPoint at(Between(0, surface->width() - 1), Between(0, surface->height() - 1));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, surface->mapToGlobal(at));
        QApplication::sendEvent(surface, &event);
        QMenu* menu = Graph().ContextMenu();
        ASSERT_TRUE(menu->isVisible()) << History();
        if (!item) {
            QTest::keyClick(menu, Qt::Key_Escape);
            ASSERT_FALSE(menu->isVisible()) << History();
            return;
        }
        if (!menu->actions().contains(item)) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Graph().ViewMenu()->menuAction()).center());
            QTest::keyClick(menu, Qt::Key_Right);
            menu = Graph().ViewMenu();
            ASSERT_TRUE(menu->isVisible()) << "the views did not open\n" << History();
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        ASSERT_FALSE(Graph().ContextMenu()->isVisible()) << "the menu stayed open\n" << History();
    }

    void SavePicture()
    {
        const std::optional<QString> answer = SaveAnswer({"graph.png", "graph.svg", "graph.PDF", "рисунок.png"},
                                                         {"graph.jpg", "no such folder/graph.png", "a folder.pdf"});
        Note(QStringLiteral("Сохранить рисунок... %1").arg(answer ? *answer : QStringLiteral("cancelled")));
        const QByteArray before = answer ? FileBytes(*answer) : QByteArray();
        dialogs_.saveAnswers = {answer};
        const std::size_t shown = dialogs_.messages.size();
        ChooseInGraphMenu(Graph().SavePictureAction());
        if (!answer) {
            EXPECT_EQ(dialogs_.messages.size(), shown) << History();
        } else if (dialogs_.messages.size() > shown) {
            EXPECT_EQ(FileBytes(*answer), before) << "a failed save changed the earlier file\n" << History();
        } else {
            ++pictures_;
            const QByteArray saved = FileBytes(*answer);
            EXPECT_FALSE(saved.isEmpty()) << History();
            if (answer->endsWith(QStringLiteral(".png"))) {
                EXPECT_EQ(QImage::fromData(saved).size(), Graph().Surface()->size()) << History();
            }
        }
    }

    void GraphMenuAction()
    {
        switch (Between(0, 12)) {
        case 0:
            Note(QStringLiteral("the graph's menu left by Escape"));
            ChooseInGraphMenu(nullptr);
            break;
        case 1:
            Note(QStringLiteral("Логарифмическая шкала"));
            ChooseInGraphMenu(Graph().LogScaleAction());
            break;
        case 2:
        case 3:
            SavePicture();
            break;
        case 4:
            Note(QStringLiteral("Копировать рисунок"));
            ChooseInGraphMenu(Graph().CopyPictureAction());
            EXPECT_EQ(QGuiApplication::clipboard()->image().size(), Graph().Surface()->size()) << History();
            break;
        case 5: {
            Note(QStringLiteral("Статистика подгонки..."));
            const std::size_t shown = dialogs_.messages.size();
            ChooseInGraphMenu(Graph().StatisticsAction());
            // Statistics of weights the search would refuse are not shown (the first refusal comes
            // before there is a window); the refusal is.
            const FitStatisticsWindow* window = Graph().StatisticsWindow();
            ASSERT_EQ(window && window->isVisible(), dialogs_.messages.size() == shown) << History();
            break;
        }
        case 6:
        case 7:
        case 8: {
            const auto view = static_cast<GraphView>(Between(0, GraphViewCount - 1));
            Note(QStringLiteral("Вид: %1").arg(QString::fromUtf8(Describe(view).caption)));
            ChooseInGraphMenu(Graph().ViewAction(view));
            ASSERT_EQ(Graph().Surface()->Options().view, view) << History();
            break;
        }
        case 9:
        case 10:
            Note(QStringLiteral("Некомпартментный анализ..."));
            ChooseInGraphMenu(Graph().NcaAction());
            ASSERT_TRUE(Graph().Nca()->IsOpen()) << History();
            break;
        default:
            CompareModels();
            break;
        }
    }

    // Where point `i` stands on the graph: its column as the time axis places it, and its marker
    // looked for along that column.
    std::optional<QPoint> PointPixel(int i)
    {
        const KinoraState& state = panel_.State();
        const PaintBox* surface = Graph().Surface();
        const QSize size = surface->size();
        const double x = 40 + (size.width() - 60) * state.experiment.PointTime[static_cast<std::size_t>(i)] /
                                  state.experiment.MaxTime;
        if (!std::isfinite(x) || x < 0 || x >= size.width())
            return std::nullopt;
        for (int y = 0; y < size.height(); y += 3)
            if (PointNearPixel(size, state, surface->Options(), QPoint(static_cast<int>(x), y)) == i)
                return QPoint(static_cast<int>(x), y);
        return std::nullopt;
    }

    // A left click on the graph, mostly on one of its points: with the analysis open it picks the
    // point for λz or leaves it out; otherwise the graph is drawn again.
    void ClickGraph()
    {
        const PaintBox* surface = Graph().Surface();
        QPoint at(Between(0, surface->width() - 1), Between(0, surface->height() - 1));
        QString aim = QStringLiteral("at %1,%2").arg(at.x()).arg(at.y());
        const int points = panel_.State().experiment.PointCount;
        if (points > 0 && !Chance(4)) {
            const int point = Between(0, points - 1);
            if (const std::optional<QPoint> pixel = PointPixel(point)) {
                at = *pixel;
                aim = QStringLiteral("on point %1").arg(point + 1);
            }
        }
        Note(QStringLiteral("a click on the graph %1").arg(aim));
        QTest::mouseClick(Graph().Surface(), Qt::LeftButton, {}, at);
    }

    void StatisticsWindowAction()
    {
        FitStatisticsWindow* window = Graph().StatisticsWindow();
        if (!window || !window->isVisible()) {
            Note(QStringLiteral("Статистика подгонки..."));
            ChooseInGraphMenu(Graph().StatisticsAction());
        } else if (Chance(2)) {
            Note(QStringLiteral("Escape in the statistics"));
            QTest::keyClick(window->TextView(), Qt::Key_Escape);
            ASSERT_FALSE(window->isVisible()) << History();
        } else {
            Note(QStringLiteral("the statistics window closed"));
            window->close();
        }
    }

    void NcaWindowAction()
    {
        NcaWindow* window = Graph().Nca()->Window();
        const int kind = Between(0, 7);
        if (kind <= 2) {
            ClickGraph();
        } else if (!Graph().Nca()->IsOpen()) {
            Note(QStringLiteral("Некомпартментный анализ..."));
            ChooseInGraphMenu(Graph().NcaAction());
        } else if (kind == 3) {
            const bool down = Chance(2);
            Note(QStringLiteral("the AUC method %1").arg(down ? "down" : "up"));
            QTest::keyClick(window->MethodChoice(), down ? Qt::Key_Down : Qt::Key_Up);
        } else if (kind == 4) {
            Note(QStringLiteral("best fit"));
            Click(window->BestFitButton());
        } else if (kind == 5) {
            Note(QStringLiteral("Escape in the analysis"));
            QTest::keyClick(window->Text(), Qt::Key_Escape);
            ASSERT_FALSE(window->isVisible()) << History();
        } else {
            Note(QStringLiteral("the analysis window closed"));
            window->close();
        }
    }

    // "Сравнить модели...": waited for, cancelled at once, or left running while the walk goes on;
    // waited for or cancelled, it leaves the panel as it was.
    void CompareModels()
    {
        const int how = Between(0, 2);
        Note(QStringLiteral("Сравнить модели..., %1").arg(how == 0 ? "waited for" : how == 1 ? "cancelled" : "left running"));
        const PanelSnapshot before = Snapshot(panel_);
        ChooseInGraphMenu(Graph().CompareModelsAction());
        ModelComparisonWindow* window = Graph().ComparisonWindow();
        ASSERT_TRUE(window && window->isVisible()) << History();
        ++comparisons_;
        comparisonRunning_ = true;
        comparisonCancelled_ = false;
        if (how == 2)
            return;
        if (how == 1)
            CancelComparison();
        WaitForComparison();
        ASSERT_TRUE(Snapshot(panel_) == before) << "comparing the models changed the panel\n" << History();
    }

    void CancelComparison()
    {
        Click(Graph().ComparisonWindow()->CancelButton());
        comparisonCancelled_ = comparisonCancelled_ || comparisonRunning_;
    }

    // The comparison's fits come in as the events are processed: before the next action that looks
    // at its window, the walk lets it end, so that nothing depends on how fast the fits ran.
    void WaitForComparison()
    {
        ModelComparisonWindow* window = Graph().ComparisonWindow();
        if (!window || !comparisonRunning_)
            return;
        QElapsedTimer clock;
        clock.start();
        while (window->Running() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(window->Running()) << "the comparison did not end\n" << History();
        comparisonRunning_ = false;
        if (!comparisonCancelled_)
            ++comparisonsWhole_;
        for (const auto& fit : window->Fits())
            ASSERT_TRUE(fit.has_value()) << History();
        ASSERT_EQ(window->Progress()->value(), static_cast<int>(window->Fits().size())) << History();
        ASSERT_FALSE(window->CancelButton()->isEnabled()) << History();
    }

    void ClickTab(ModelComparisonWindow* window, int tab)
    {
        Note(QStringLiteral("comparison tab %1").arg(tab));
        QTabBar* tabs = window->Tabs()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        ASSERT_EQ(window->Tabs()->currentIndex(), tab) << History();
    }

    // A click on a model's column of the comparison, in its header or one of its cells. As a user
    // would, the walk first scrolls the column (and the cell's row) into view where the window is too
    // small for every column, then clicks inside what is visible of it: a press on a column partly
    // out of view would scroll it, and the release would land elsewhere.
    void ClickModelColumn(ModelComparisonWindow* window)
    {
        const int column = Between(0, ModelKindCount - 1);
        QTableWidget* table = window->ModelTable();
        if (!table->isVisible())
            ClickTab(window, 0);
        QWidget* target = nullptr;
        QRect place;
        if (Chance(2)) {
            table->scrollTo(table->model()->index(std::max(0, table->rowAt(0)), column));
            QHeaderView* header = table->horizontalHeader();
            target = header->viewport();
            place = QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
        } else {
            const QModelIndex cell = table->model()->index(Between(0, table->rowCount() - 1), column);
            table->scrollTo(cell);
            target = table->viewport();
            place = table->visualRect(cell);
        }
        place = place.intersected(target->rect());
        Note(QStringLiteral("a click on model %1's column at %2,%3").arg(column).arg(place.center().x()).arg(place.center().y()));
        ASSERT_FALSE(place.isEmpty()) << "the column is not in view\n" << History();
        QTest::mouseClick(target, Qt::LeftButton, {}, place.center());
        ASSERT_EQ(window->SelectedModel(), static_cast<ModelKind>(column)) << History();
    }

    void ComparisonWindowAction()
    {
        ModelComparisonWindow* window = Graph().ComparisonWindow();
        if (!window || !window->isVisible()) {
            CompareModels();
            return;
        }
        switch (Between(0, 7)) {
        case 0:
            Note(QStringLiteral("Отмена in the comparison"));
            CancelComparison();
            WaitForComparison();
            break;
        case 1:
        case 2: {
            WaitForComparison();
            if (Chance(2))
                ClickModelColumn(window);
            // What a cancelled comparison holds depends on how far its fits got: it is not applied.
            const std::optional<ModelKind> model = window->SelectedModel();
            Note(QStringLiteral("Применить %1%2")
                     .arg(model ? static_cast<int>(*model) : -1)
                     .arg(comparisonCancelled_ ? ", not pressed after Отмена" : ""));
            if (comparisonCancelled_)
                break;
            if (window->ApplyButton()->isEnabled())
                ++applied_;
            Click(window->ApplyButton());
            break;
        }
        case 3:
            WaitForComparison();
            ClickModelColumn(window);
            break;
        case 4:
            ClickTab(window, Between(0, window->Tabs()->count() - 1));
            break;
        case 5:
            Note(QStringLiteral("Escape in the comparison"));
            QTest::keyClick(window->Tabs()->currentWidget(), Qt::Key_Escape);
            ASSERT_FALSE(window->isVisible()) << History();
            break;
        default:
            Note(QStringLiteral("the comparison window closed"));
            window->close();
            break;
        }
    }

    // What the program offers beyond its designed windows.
    void AddedAction()
    {
        const int action = Between(0, 21);
        if (action < 3)
            PasteTableByShortcut();
        else if (action >= 20)
            ScrollRows();
        else if (action < 6)
            OpenOrDropFile();
        else if (action < 11)
            GraphMenuAction();
        else if (action < 13)
            StatisticsWindowAction();
        else if (action < 17)
            NcaWindowAction();
        else
            ComparisonWindowAction();
    }

    void RandomAction()
    {
        if (Chance(5)) {
            AddedAction();
            return;
        }
        const int action = Between(0, 99);
        if (action < 28) {
            QLineEdit* field = AnyField();
            TypeInto(field, field->objectName());
        } else if (action < 34) {
            Paste(AnyField());
        } else if (action < 38) {
            // A row of plausible values, so that the walk keeps reaching the fits and the report.
            const int row = Between(1, 10);
            const QStringList times = {"5", "15", "30", "60", "90", "120", "180", "240", "360", "600"};
            const QStringList concs = {"0.5", "1", "2", "3", "4", "6", "8", "10", "1,5", "0"};
            const QString time = times[row - 1], conc = PickText(concs), weight = PickText({"1", "1", "2", "0", ""});
            Note(QStringLiteral("row %1 set to %2 %3 %4").arg(row).arg(time, conc, weight));
            for (auto [field, text] : {std::pair{panel_.PointField(row, Column::Time), time},
                                       {panel_.PointField(row, Column::Conc), conc},
                                       {panel_.PointField(row, Column::Weight), weight}})
                if (!field->isReadOnly())
                    field->setText(text);
        } else if (action < 39) {
            Note(QStringLiteral("the sample typed in again"));
            const PointTableText sample = SampleTable();
            for (int row = 1; row <= 10; ++row)
                if (!panel_.PointField(row, Column::Time)->isReadOnly()) {
                    const PointRowText& typed = sample[row - 1];
                    panel_.PointField(row, Column::Time)->setText(QString::fromStdString(typed.time));
                    panel_.PointField(row, Column::Conc)->setText(QString::fromStdString(typed.conc));
                    panel_.PointField(row, Column::Weight)->setText(QString::fromStdString(typed.weight));
                }
            panel_.DoseField()->setText(QStringLiteral("100000"));
            panel_.MrtStartField()->setText(QStringLiteral("480"));
        } else if (action < 43) {
            const int model = Between(0, 3);
            Note(QStringLiteral("model %1").arg(model));
            Click(panel_.ModelChoice()->Item(model));
        } else if (action < 46) {
            const int criterion = Between(0, 2);
            Note(QStringLiteral("criterion %1").arg(criterion));
            Click(panel_.CriterionChoice()->Item(criterion));
        } else if (action < 50) {
            Note(QStringLiteral("manual mode"));
            Click(panel_.ManualModeBox());
        } else if (action < 52) {
            const int item = Between(0, 3);
            Note(QStringLiteral("step item %1").arg(item));
            Click(panel_.ManualStepChoice()->Item(item));
        } else if (action < 62) {
            StepCoefficientEditor();
        } else if (action < 68) {
            Note(QStringLiteral("1-е приближение"));
            Click(panel_.CommandButton(Command::FirstApproximation));
        } else if (action < 72) {
            SecondApproximation();
        } else if (action < 74) {
            const bool insert = Between(5, 6) == 5;
            const int row = Between(1, 10);
            Note(QStringLiteral("%1 and a double click on row %2").arg(insert ? "Ins" : "Del").arg(row));
            if (Chance(3))
                Click(panel_.CommandButton(insert ? Command::InsertRow : Command::DeleteRow));
            QTest::mouseDClick(panel_.PointField(row, Column::Time), Qt::LeftButton);
        } else if (action < 78) {
            // A user's usual run: a model, its first approximation, perhaps the second, and the report.
            const int model = Between(0, 3);
            Note(QStringLiteral("a fit of model %1 and its report").arg(model));
            Click(panel_.ModelChoice()->Item(model));
            if (panel_.ManualModeBox()->isChecked() && Chance(2))
                Click(panel_.ManualModeBox());
            Click(panel_.CommandButton(Command::FirstApproximation));
            if (Chance(2))
                SecondApproximation();
            if (Chance(2)) {
                const int criterion = Between(0, 2);
                Click(panel_.CriterionChoice()->Item(criterion));
                SecondApproximation();
            }
            Report();
        } else if (action < 80) {
            Report();
            const std::size_t shown = dialogs_.messages.size();
            const bool enabled = panel_.CommandButton(Command::Report)->isEnabled();
            Click(panel_.CommandButton(Command::Report));
            if (enabled && dialogs_.messages.size() == shown)
                ++reports_;
        } else if (action < 91) {
            ReportAction();
        } else if (action < 93) {
            About();
        } else if (action < 95) {
            Note(QStringLiteral("Инструкции"));
            Click(panel_.CommandButton(Command::Instructions));
            if (Chance(2))
                program_.Instructions().hide();
        } else if (action < 97) {
            Note(QStringLiteral("Выход, declined"));
            Click(panel_.CommandButton(Command::Exit));
        } else if (action < 98) {
            Note(QStringLiteral("the graph window's close button"));
            QCloseEvent event;
            QSpontaneKeyEvent::setSpontaneous(&event);
            if (QWindow* window = program_.Graph().windowHandle())
                QApplication::instance()->notify(window, &event);
        } else if (action < 99) {
            ClickGraph();
        } else {
            Note(QStringLiteral("Top"));
            Click(panel_.StayOnTopBox());
        }
    }

    // What must hold at any moment, also while a search runs.
    void CheckShown()
    {
        static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]+$"));
        ASSERT_TRUE(wholeNumber.match(panel_.ErrorField()->text()).hasMatch())
            << "the error field shows '" << panel_.ErrorField()->text().toStdString() << "'\n" << History();
        ASSERT_TRUE(AllFinite(panel_.State())) << "a value that is not finite was kept\n" << History();
        for (; checkedMessages_ < dialogs_.messages.size(); ++checkedMessages_) {
            const RecordedMessage& m = dialogs_.messages[checkedMessages_];
            ASSERT_TRUE(IsKnownMessage(m)) << "unknown message '" << m.text.toStdString() << "' captioned '"
                                           << m.caption.toStdString() << "'\n" << History();
        }
        const std::array<QWidget*, 6> windows = {&panel_,           &program_.Graph(), &program_.Progress(),
                                                 &program_.About(), &program_.Report(), &program_.Instructions()};
        for (QWidget* window : windows) {
            std::vector<std::pair<QString, QString>> texts{{window->objectName() + " title", window->windowTitle()}};
            for (const QLabel* label : window->findChildren<QLabel*>())
                texts.emplace_back(label->objectName(), label->text());
            for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
                texts.emplace_back(button->objectName(), button->text());
            for (const QGroupBox* group : window->findChildren<QGroupBox*>())
                texts.emplace_back(group->objectName(), group->title());
            for (const QPlainTextEdit* memo : window->findChildren<QPlainTextEdit*>())
                texts.emplace_back(QStringLiteral("memo"), memo->toPlainText());
            for (const SpinEdit* spin : window->findChildren<SpinEdit*>())
                texts.emplace_back(spin->objectName(), spin->ShownText());
            // The analysis, statistics and comparison windows belong to the graph.
            for (const QComboBox* choice : window->findChildren<QComboBox*>())
                for (int i = 0; i < choice->count(); ++i)
                    texts.emplace_back(QStringLiteral("choice"), choice->itemText(i));
            for (const QTabWidget* tabs : window->findChildren<QTabWidget*>())
                for (int i = 0; i < tabs->count(); ++i)
                    texts.emplace_back(QStringLiteral("tab"), tabs->tabText(i));
            for (const QTableWidget* table : window->findChildren<QTableWidget*>())
                for (int row = 0; row < table->rowCount(); ++row)
                    for (int column = 0; column < table->columnCount(); ++column)
                        if (const QTableWidgetItem* item = table->item(row, column)) {
                            texts.emplace_back(QStringLiteral("table cell"), item->text());
                            texts.emplace_back(QStringLiteral("table tip"), item->toolTip());
                        }
            // The point table, the dose and the MRT time show what the user typed or pasted.
            texts.emplace_back(QStringLiteral("errorField"), panel_.ErrorField()->text());
            for (const auto& [name, text] : texts)
                ASSERT_FALSE(ShowsNonFinite(text)) << name.toStdString() << " shows '" << text.toStdString()
                                                   << "'\n" << History();
        }
        const QString saved = program_.Report().SavedFileName();
        if (!saved.isEmpty()) {
            ASSERT_FALSE(ShowsNonFinite(QString::fromLocal8Bit(FileBytes(saved)))) << saved.toStdString() << "\n"
                                                                                    << History();
        }
    }

    // What must hold between two actions of the user.
    void CheckSettled()
    {
        CheckShown();
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_FALSE(panel_.SearchRunning()) << History();
        ASSERT_TRUE(panel_.isEnabled()) << History();
        ASSERT_FALSE(program_.Progress().isVisible()) << History();
        ASSERT_TRUE(panel_.isVisible()) << History();
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu stayed open\n" << History();
        // The graph draws what its menu says, and the λz marks of the analysis exactly while it is open.
        const GraphOptions& options = Graph().Surface()->Options();
        ASSERT_TRUE(Graph().ViewAction(options.view)->isChecked()) << History();
        ASSERT_EQ(Graph().LogScaleAction()->isChecked(), options.logScale) << History();
        ASSERT_EQ(options.lambdaZ, Graph().Nca()->Marks()) << "the graph's λz marks are not the analysis's\n"
                                                           << History();
    }

    std::mt19937 rng_;
    QString folder_;
    char separator_ = '.';
    ScriptedDialogs dialogs_;
    Program program_{dialogs_};
    MainPanel& panel_ = program_.Panel();
    int step_ = 0;
    bool insideSearch_ = false;
    int searches_ = 0;
    int searchesDone_ = 0;
    int reports_ = 0;
    int tablesTaken_ = 0;
    int rowMoves_ = 0;
    int pictures_ = 0;
    int comparisons_ = 0;
    int comparisonsWhole_ = 0;
    int applied_ = 0;
    bool comparisonRunning_ = false;    // started and not yet waited for
    bool comparisonCancelled_ = false;  // the last one started was cancelled while it ran
    std::size_t checkedMessages_ = 0;
    std::deque<QString> history_;
    qint64 slowest_ = -1;
    QString slowestAction_;
};

int StepCount()
{
    bool ok = false;
    const int steps = qEnvironmentVariableIntValue("KINORA_MONKEY_STEPS", &ok);
    return ok && steps > 0 ? steps : 1500;
}

std::vector<std::uint32_t> Seeds()
{
    bool ok = false;
    const QByteArray text = qgetenv("KINORA_MONKEY_SEED");
    const std::uint32_t seed = QString::fromLatin1(text).toUInt(&ok);
    if (ok)
        return {seed};
    return {1, 20240611, 424242};
}

TEST(MonkeyTest, RandomWalksKeepTheProgramWhole)
{
    for (const std::uint32_t seed : Seeds()) {
        SCOPED_TRACE(::testing::Message() << "replay with KINORA_MONKEY_SEED=" << seed);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        // The graph's view is kept between runs: every walk starts from the first run's.
        QSettings().clear();
        QElapsedTimer clock;
        clock.start();
        {
            MonkeyWalk walk(seed, folder.path());
            walk.Run(StepCount());
            std::cout << "seed " << seed << ": " << StepCount() << " actions in " << clock.elapsed() << " ms, "
                      << walk.Searches() << " searches (" << walk.SearchesDone() << " whole), " << walk.Reports()
                      << " reports, " << walk.MessageCount() << " messages, " << walk.AddedCounts()
                      << "; slowest action " << walk.Slowest() << " ms: " << walk.SlowestAction().toStdString()
                      << "\n";
        }
        QSettings().clear();
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace
}  // namespace kinora::test
