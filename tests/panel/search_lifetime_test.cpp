// The second approximation while the rest of the program lives: an exit confirmed during a long search,
// commands given during a model-0 search, a search that fails, and the graph at scales far beyond the
// designed range, as the panel reaches them.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "report/report_window.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/case_names.h"
#include "windows/graph_window.h"
#include "windows/progress_window.h"

namespace kinora::test {
namespace {

const QString ExitQuestion = QStringLiteral("Вы убеждены?");

void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); }

// Points on which model 3 under least squares searches for some twelve million trials, seconds long.
void TypeSlowlyConvergingPoints(MainPanel& panel)
{
    const QStringList concs = {"6.4927872747232405", "8.8722336148109147", "6.9644024310922124", "6.7933942078323071",
                               "9.750479008964815",  "1.1997035254799651", "8.6415205706463443"};
    for (int row = 1; row <= 7; ++row)
        panel.PointField(row, Column::Conc)->setText(concs[row - 1]);
}

class SearchLifetimeTest : public PanelTest {};

// The user confirms the exit while the panel is disabled by a search of several seconds: the search ends
// at its next event call, writes nothing, and the program's event loop ends soon after.
TEST_F(SearchLifetimeTest, ConfirmedExitDuringALongSearchEndsTheProgramAtOnce)
{
    TypeSlowlyConvergingPoints(panel);
    ChooseModel(3);
    Press(Command::FirstApproximation);
    ChooseCriterion(1);
    ASSERT_TRUE(dialogs.messages.empty());
    const std::vector<int> before = SpinValues();
    const QString error = ErrorText();

    QElapsedTimer sinceConfirmation;
    bool searchRan = false;
    dialogs.onMessage = [&](const RecordedMessage& m) {
        if (m.text == ExitQuestion)
            sinceConfirmation.start();  // the answer is Yes, the default
    };
    qint64 toReturn = -1;
    QTimer::singleShot(0, &panel, [&] {
        Press(Command::SecondApproximation);
        toReturn = sinceConfirmation.isValid() ? sinceConfirmation.elapsed() : -1;
    });
    // The desktop's close request, 100 ms into the search; the disabled panel still receives it.
    QTimer::singleShot(100, &panel, [&] {
        searchRan = panel.SearchRunning();
        panel.close();
    });
    QTimer fallback;  // ends the loop should the program never quit
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    fallback.start(60000);
    const int code = QCoreApplication::exec();
    const qint64 toQuit = sinceConfirmation.isValid() ? sinceConfirmation.elapsed() : -1;

    ASSERT_TRUE(searchRan) << "the search ended before the close request";
    EXPECT_EQ(code, 0);
    ASSERT_EQ(dialogs.MessageTexts(), QStringList{ExitQuestion});
    EXPECT_EQ(dialogs.messages[0].buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    EXPECT_GE(toReturn, 0);
    EXPECT_LT(toReturn, 500) << "ms from the confirmation to the end of the command";
    EXPECT_LT(toQuit, 500) << "ms from the confirmation to the end of the event loop";
    EXPECT_EQ(SpinValues(), before);
    EXPECT_EQ(ErrorText(), error);
    EXPECT_FALSE(panel.SearchRunning());
    EXPECT_FALSE(program.Progress().isVisible());
}

// Model 0 on falling points, with the first approximation done and the criterion chosen.
struct ModelZeroFit {
    ScriptedDialogs dialogs;
    Program program{dialogs};
    MainPanel& panel = program.Panel();

    ModelZeroFit()
    {
        panel.SetDecimalSeparator('.');
        program.Show();
        TypeFallingConcs(panel);
        Click(panel.ModelChoice()->Item(0));
        Click(panel.CommandButton(Command::FirstApproximation));
        Click(panel.CriterionChoice()->Item(1));
        panel.SetSearchEventInterval(std::chrono::nanoseconds(0));
    }
    std::vector<int> SpinValues() const
    {
        std::vector<int> values;
        for (Parameter p : AllParameters)
            values.push_back(panel.CoefficientEditor(p)->Value());
        return values;
    }
};

// Every command a user can give while the model-0 search runs, one per event call of the search:
// none may change what the search computes.
TEST(ModelZeroSearchLifetime, CommandsDuringTheSearchLeaveItsResultAsWithout)
{
    ModelZeroFit quiet;
    quiet.program.Report().hide();
    Click(quiet.panel.CommandButton(Command::SecondApproximation));
    ASSERT_TRUE(quiet.dialogs.messages.empty());
    ASSERT_NE(quiet.SpinValues(), (std::vector<int>{0, 0, 0, 0, 0}));

    ModelZeroFit busy;
    MainPanel& panel = busy.panel;
    QTemporaryDir folder;
    const std::vector<std::function<void()>> commands = {
        [&] { Click(panel.CommandButton(Command::SecondApproximation)); },
        [&] { Click(panel.CommandButton(Command::FirstApproximation)); },
        [&] { Click(panel.ModelChoice()->Item(3)); },
        [&] { Click(panel.CriterionChoice()->Item(0)); },
        [&] { Click(panel.CriterionChoice()->Item(2)); },
        [&] { QTest::keyClick(panel.PointField(2, Column::Conc), Qt::Key_9); },
        [&] { QTest::keyClick(panel.PointField(2, Column::Weight), Qt::Key_5); },
        [&] { QTest::keyClick(panel.PointField(1, Column::Time), Qt::Key_Backspace); },
        [&] { QTest::keyClick(panel.DoseField(), Qt::Key_7); },
        [&] { QTest::keyClick(panel.MrtStartField(), Qt::Key_1); },
        [&] { Click(panel.CommandButton(Command::InsertRow)); },
        [&] { QTest::mouseDClick(panel.PointField(2, Column::Time), Qt::LeftButton); },
        [&] { Click(panel.CommandButton(Command::DeleteRow)); },
        [&] { QTest::mouseDClick(panel.PointField(3, Column::Time), Qt::LeftButton); },
        [&] { Click(panel.CommandButton(Command::Report)); },
        [&] {
            busy.dialogs.saveAnswers = {folder.filePath(QStringLiteral("r.txt"))};
            Click(busy.program.Report().SaveAsButton());
        },
        [&] { Click(panel.ManualModeBox()); },
        [&] { QTest::keyClick(panel.CoefficientEditor(Parameter::A), Qt::Key_Up); },
        [&] { QTest::keyClick(panel.CoefficientEditor(Parameter::Alpha), Qt::Key_Down); },
        [&] { Click(panel.ManualStepChoice()->Item(0)); },
        [&] { QTest::keyClick(panel.CoefficientEditor(Parameter::A), Qt::Key_Down); },
        [&] { Click(panel.ManualModeBox()); },
        [&] { Click(panel.CommandButton(Command::Instructions)); },
        [&] { Click(panel.CommandButton(Command::Exit)); },  // the exit question, answered No
    };
    busy.dialogs.onMessage = [&](const RecordedMessage& m) {
        if (m.text == ExitQuestion)
            busy.dialogs.messageAnswers.push_front(1);
    };
    std::size_t given = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (panel.SearchRunning() && given < commands.size())
            commands[given++]();
    });
    ticker.start(0);
    Click(panel.CommandButton(Command::SecondApproximation));
    ticker.stop();

    ASSERT_EQ(given, commands.size()) << "the search ended before every command was given";
    EXPECT_EQ(busy.dialogs.MessageTexts(), QStringList{ExitQuestion});
    EXPECT_EQ(busy.SpinValues(), quiet.SpinValues());
    EXPECT_EQ(panel.State().params, quiet.panel.State().params);
    EXPECT_EQ(panel.ErrorField()->text(), quiet.panel.ErrorField()->text());
    // The point table and the choices are as they were; what the panel took (dose, MRT time) it kept.
    EXPECT_EQ(panel.ModelChoice()->ItemIndex(), 0);
    EXPECT_EQ(panel.CriterionChoice()->ItemIndex(), 1);
    for (auto [row, column] : {std::pair{1, Column::Time}, {2, Column::Time}, {2, Column::Conc}, {3, Column::Time},
                               {2, Column::Weight}})
        EXPECT_EQ(panel.PointField(row, column)->text(), quiet.panel.PointField(row, column)->text())
            << "row " << row << " column " << static_cast<int>(column);
    EXPECT_EQ(panel.DoseField()->text(), QStringLiteral("1000007"));
    EXPECT_FALSE(panel.PointField(1, Column::Time)->isReadOnly());
    EXPECT_TRUE(panel.isVisible());
}

// A search that fails, with or without the progress window, leaves a panel on which the next fit works.
class FailedSearchTest : public PanelTest, public ::testing::WithParamInterface<int> {};

TEST_P(FailedSearchTest, LeavesThePanelUsable)
{
    const int model = GetParam();
    if (model % 2 == 0) {
        TypeFallingConcs();
    }
    ChooseModel(model);
    Press(Command::FirstApproximation);
    ASSERT_TRUE(IsEnabled(Command::SecondApproximation));
    const std::vector<int> fitted = SpinValues();
    SetRow(8, "300", "0.5");  // never read: its stored concentration is 0 under the relative criterion
    Press(Command::SecondApproximation);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(SpinValues(), fitted);
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_FALSE(program.Progress().isVisible());
    EXPECT_FALSE(panel.SearchRunning());

    // The table takes keys again, and the next first and second approximation run through.
    QTest::keyClick(TimeField(8), Qt::Key_Backspace);
    EXPECT_EQ(TimeField(8)->text(), QStringLiteral("30"));
    EXPECT_EQ(dialogs.beeps, 0);
    Press(Command::FirstApproximation);
    EXPECT_EQ(panel.State().experiment.PointCount, 8);
    Press(Command::SecondApproximation);
    EXPECT_EQ(dialogs.messages.size(), 1u) << dialogs.MessageTexts().join(" | ").toStdString();
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_TRUE(IsEnabled(Command::Report));
}

INSTANTIATE_TEST_SUITE_P(EveryModel, FailedSearchTest, ::testing::Range(0, 4),
                         [](const auto& info) { return ModelName(info.param); });

// Pasted times and concentrations far beyond the designed range: the first approximation's redraw, a
// paint of the real window and the next manual step each finish within a second.
TEST_F(SearchLifetimeTest, TheGraphOfHugeScalesPaintsInBoundedTime)
{
    for (const auto& [time, conc] : {std::pair{"1e9", "1e9"}, {"1e300", "1e300"}, {"1e9", "1e300"}, {"1e300", "5"}}) {
        SCOPED_TRACE(std::string(time) + " / " + conc);
        dialogs.Reset();
        SetRow(7, time, "1");
        SetRow(3, "60", conc);
        ChooseModel(1);
        QElapsedTimer clock;
        clock.start();
        Press(Command::FirstApproximation);
        EXPECT_LT(clock.elapsed(), 1000) << "ms for the first approximation and its redraw";
        EXPECT_EQ(panel.State().experiment.MaxTime, std::stod(time));
        EXPECT_EQ(panel.State().experiment.MaxConc, std::max(std::stod(conc), 4.0));

        clock.restart();
        const QImage shown = program.Graph().Surface()->grab().toImage();
        EXPECT_LT(clock.elapsed(), 1000) << "ms for a paint event";
        EXPECT_FALSE(shown.isNull());

        ToggleManualMode();
        clock.restart();
        StepUp(Parameter::A);
        EXPECT_LT(clock.elapsed(), 1000) << "ms for a manual step with its redraw";
        ToggleManualMode();
        for (const RecordedMessage& m : dialogs.messages)
            EXPECT_EQ(m.icon, MessageIcon::Error) << m.text.toStdString();
    }
}

}  // namespace
}  // namespace kinora::test
