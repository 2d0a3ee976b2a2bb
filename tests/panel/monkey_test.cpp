// A seeded random walk of user actions over the whole program: typing and pasting into every field,
// the model, criterion and step choices, manual mode, spin steps up to the limits, both fitting
// commands (also while a model-0 search runs), row insertion and deletion, reports with notes, save,
// append, font and print, and the small windows; every dialog is answered at random. After each action
// the program must still hold together: a whole number in the error field, no infinite or NaN value
// shown or kept, only the program's own messages, and no saved file damaged by a failed write.
//
// A failing walk prints its seed and its last actions; KINORA_MONKEY_SEED=<seed> replays that one walk
// and KINORA_MONKEY_STEPS=<count> changes its length.
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <cmath>
#include <deque>
#include <iostream>
#include <random>

#include "core/first_approximation.h"
#include "core/point_table.h"
#include "report/report_window.h"
#include "tests/panel/panel_fixture.h"
#include "windows/about_box.h"
#include "windows/graph_window.h"
#include "windows/instructions_window.h"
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

// Whether a message box is one the program may show, with its icon, caption and buttons.
bool IsKnownMessage(const RecordedMessage& m)
{
    const QStringList ok{QStringLiteral("OK")};
    switch (m.icon) {
    case MessageIcon::Information:
        return m.caption == QStringLiteral("Information") && m.buttons == ok &&
               (m.text == QString::fromUtf8(RowsIncompleteMessage) ||
                m.text == QString::fromUtf8(AdviceMessage(ShapeAdvice::UseAbsorptionModel)) ||
                m.text == QString::fromUtf8(AdviceMessage(ShapeAdvice::UseNoAbsorptionModel)));
    case MessageIcon::Question:
        return m.caption == QStringLiteral("Confirm") &&
               ((m.text == ExitQuestion && m.buttons == QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}) ||
                (m.text == GraphCloseText && m.buttons == QStringList{QStringLiteral("Cancel")}));
    case MessageIcon::Error:
        return m.caption == QStringLiteral("Kinora") && m.buttons == ok &&
               std::any_of(ErrorBoxPatterns().begin(), ErrorBoxPatterns().end(),
                           [&](const QRegularExpression& p) { return p.match(m.text).hasMatch(); });
    }
    return false;
}

// "inf" or "nan" standing as a word, as a number printed from such a value would read; the report's
// "Infinity" of the MRT label is a word of its own.
bool ShowsNonFinite(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("(?<![A-Za-z])(inf|nan)(?![A-Za-z])"),
                                         QRegularExpression::CaseInsensitiveOption);
    return word.match(text).hasMatch();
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

// Characters typed one at a time: digits, separators, letters, Cyrillic.
const QString TypedCharacters = QStringLiteral("0123456789012345678901234567890.,.,-+eE aZxж Яё");

class MonkeyWalk {
public:
    MonkeyWalk(std::uint32_t seed, const QString& folder) : rng_(seed), folder_(folder)
    {
        panel_.SetDecimalSeparator(Chance(2) ? '.' : ',');
        program_.Show();
        QDir(folder_).mkpath(QStringLiteral("a folder"));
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
                if (!panel_.SearchRunning())
                    return;  // no search started, and a later one is not this one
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

    void ReportAction()
    {
        ReportWindow& report = program_.Report();
        switch (Between(0, 9)) {
        case 0:
        case 1: {
            const int kind = Between(0, 9);
            std::optional<QString> answer;
            if (kind <= 4)
                answer = QDir(folder_).filePath(Pick({"r1.txt", "r2.txt", "отчет.txt"}));
            else if (kind == 5)
                answer = QDir(folder_).filePath(QStringLiteral("a folder"));
            else if (kind == 6)
                answer = QDir(folder_).filePath(QStringLiteral("no such folder/r.txt"));
            else if (kind == 7)
                answer = QString();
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

    void RandomAction()
    {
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
            Note(QStringLiteral("a click on the graph"));
            QTest::mouseClick(program_.Graph().Surface(), Qt::LeftButton, {}, QPoint(50, 50));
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
    }

    std::mt19937 rng_;
    QString folder_;
    ScriptedDialogs dialogs_;
    Program program_{dialogs_};
    MainPanel& panel_ = program_.Panel();
    int step_ = 0;
    bool insideSearch_ = false;
    int searches_ = 0;
    int searchesDone_ = 0;
    int reports_ = 0;
    std::size_t checkedMessages_ = 0;
    std::deque<QString> history_;
    qint64 slowest_ = -1;
    QString slowestAction_;
};

int StepCount()
{
    bool ok = false;
    const int steps = qEnvironmentVariableIntValue("KINORA_MONKEY_STEPS", &ok);
    return ok && steps > 0 ? steps : 5000;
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
        MonkeyWalk walk(seed, folder.path());
        QElapsedTimer clock;
        clock.start();
        walk.Run(StepCount());
        std::cout << "seed " << seed << ": " << StepCount() << " actions in " << clock.elapsed() << " ms, "
                  << walk.Searches() << " searches (" << walk.SearchesDone() << " whole), " << walk.Reports()
                  << " reports, " << walk.MessageCount() << " messages; slowest action "
                  << walk.Slowest() << " ms: " << walk.SlowestAction().toStdString() << "\n";
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace
}  // namespace kinora::test
