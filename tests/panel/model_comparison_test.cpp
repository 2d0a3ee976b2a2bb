// "Сравнить модели...": the fits run beside a usable panel without touching it, the window shows them
// side by side with the model the rule chooses, and "Применить" leaves the panel exactly as choosing
// the model and pressing both approximations does.
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

#include "core/fit_messages.h"
#include "tests/panel/panel_fixture.h"
#include "tests/panel/panel_snapshot.h"
#include "windows/graph_window.h"
#include "windows/model_comparison_window.h"

namespace kinora::test {
namespace {

// A program with its panel, for the user's clicks; several stand side by side.
class UserPanel : public PanelTest {
public:
    void TestBody() override {}
    using PanelTest::ChooseCriterion;
    using PanelTest::ChooseModel;
    using PanelTest::dialogs;
    using PanelTest::panel;
    using PanelTest::Press;
    using PanelTest::program;
    using PanelTest::SetRow;

    // Points whose first two are level: every model's shape suits them.
    void TypeLevelStart()
    {
        const char* rows[][3] = {{"10", "5", "2"}, {"20", "5", ""}, {"40", "4", "1"}, {"80", "2.5", "3"},
                                 {"160", "1", "1"}};
        for (int r = 0; r < 5; ++r)
            SetRow(r + 1, QString::fromLatin1(rows[r][0]), QString::fromLatin1(rows[r][1]),
                   QString::fromLatin1(rows[r][2]));
    }

    // The panel with a model fitted roughly and the criterion chosen, as a user leaves it.
    void Prepare(int model, int criterion)
    {
        TypeLevelStart();
        ChooseModel(model);
        Press(Command::FirstApproximation);
        ChooseCriterion(criterion);
    }

    ModelComparisonWindow& StartComparing()
    {
        program.Graph().CompareModelsAction()->trigger();
        return *program.Graph().ComparisonWindow();
    }

    ModelComparisonWindow& CompareAndWait()
    {
        ModelComparisonWindow& window = StartComparing();
        Wait(window);
        return window;
    }

    static void Wait(ModelComparisonWindow& window)
    {
        QElapsedTimer timer;
        timer.start();
        while (window.Running() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        EXPECT_FALSE(window.Running());
    }
};

class ModelComparison : public ::testing::Test {
protected:
    UserPanel user;
};

TEST_F(ModelComparison, ComparingLeavesThePanelAsItWasAndFitsEveryModelAndCriterion)
{
    user.Prepare(2, 1);
    const PanelSnapshot before = Snapshot(user.panel);
    ModelComparisonWindow& window = user.CompareAndWait();
    EXPECT_EQ(Snapshot(user.panel), before);
    ASSERT_EQ(window.Fits().size(), 4u + 2u) << "four models, then the panel's model under the two other criteria";
    for (const auto& fit : window.Fits()) {
        ASSERT_TRUE(fit.has_value());
        EXPECT_EQ(fit->fit.status, FitStatus::Fitted) << Describe(fit->model).name << " " << fit->fit.message;
    }
    EXPECT_EQ(window.Picture()->Curves().size(), 4u);
    EXPECT_EQ(window.Progress()->value(), 6);
    EXPECT_FALSE(window.CancelButton()->isEnabled());

    // The choice row names the chosen model's column, and the note says by what.
    ASSERT_TRUE(window.ChosenModel().has_value());
    QTableWidget* table = window.ModelTable();
    for (int m = 0; m < ModelKindCount; ++m)
        EXPECT_EQ(table->item(15, m)->text() == QStringLiteral("chosen"), m == static_cast<int>(*window.ChosenModel()));
    EXPECT_TRUE(window.ChoiceNote()->text().startsWith(QStringLiteral("Chosen by AIC")));
    EXPECT_FALSE(window.ChoiceNote()->text().contains(QStringLiteral("These fits are under"))) << "least squares";
    // The F tests stand in the larger models' columns.
    EXPECT_EQ(table->item(13, 0), nullptr);
    EXPECT_NE(table->item(13, 2)->text(), QStringLiteral("—"));

    // The criteria tab: model 2's four coefficients and its quantities under the three criteria.
    QTableWidget* criteria = window.CriterionTable();
    EXPECT_EQ(criteria->columnCount(), FitCriterionCount + 1);
    EXPECT_EQ(criteria->rowCount(), 4 + static_cast<int>(PkQuantities(ModelKind::TwoCompartment).size()));
    EXPECT_EQ(criteria->verticalHeaderItem(0)->text(), QStringLiteral("A"));
    // A spread is a number, or "—" with its reason (a coefficient the search drives to 0 under every
    // criterion has a median of 0).
    int spreads = 0;
    for (int r = 0; r < criteria->rowCount(); ++r) {
        const QTableWidgetItem* spread = criteria->item(r, FitCriterionCount);
        if (spread->text() == QStringLiteral("—"))
            EXPECT_FALSE(spread->toolTip().isEmpty()) << r;
        else
            ++spreads;
    }
    EXPECT_GT(spreads, 0);
}

TEST_F(ModelComparison, ApplyLeavesThePanelAsChoosingTheModelAndRunningBothApproximations)
{
    for (int model = 0; model < ModelKindCount; ++model) {
        SCOPED_TRACE(Describe(static_cast<ModelKind>(model)).name);
        UserPanel user;
        user.Prepare(3, 0);
        user.ChooseModel(model);
        user.Press(Command::FirstApproximation);
        user.Press(Command::SecondApproximation);

        UserPanel compared;
        compared.Prepare(3, 0);
        ModelComparisonWindow& window = compared.CompareAndWait();
        window.SelectModel(static_cast<ModelKind>(model));
        ASSERT_TRUE(window.ApplyButton()->isEnabled());
        window.ApplyButton()->click();
        EXPECT_EQ(Snapshot(compared.panel), Snapshot(user.panel));
        EXPECT_TRUE(compared.dialogs.messages.empty());
        // The coefficients are the window's: its search was taken, not run again.
        const ComparisonFit& fit = *window.Fits()[static_cast<std::size_t>(model)];
        EXPECT_EQ(compared.panel.State().params, fit.fit.state.params);
    }
}

TEST_F(ModelComparison, PointsChangedAfterTheComparisonAreFittedAfreshOnApply)
{
    UserPanel compared;
    user.Prepare(1, 1);
    compared.Prepare(1, 1);
    ModelComparisonWindow& window = compared.CompareAndWait();
    for (UserPanel* p : {&user, &compared})
        p->SetRow(3, QStringLiteral("40"), QStringLiteral("4.4"), QStringLiteral("1"));
    user.ChooseModel(3);
    user.Press(Command::FirstApproximation);
    user.Press(Command::SecondApproximation);
    window.SelectModel(ModelKind::TwoCompartmentAbsorption);
    window.ApplyButton()->click();
    EXPECT_EQ(Snapshot(compared.panel), Snapshot(user.panel));
}

TEST_F(ModelComparison, ACancelledComparisonEndsAndThePanelWorksMeanwhile)
{
    user.Prepare(3, 2);
    ModelComparisonWindow& window = user.StartComparing();
    // The panel answers while the fits run.
    user.Press(Command::FirstApproximation);
    window.CancelButton()->click();
    EXPECT_FALSE(window.CancelButton()->isEnabled());
    UserPanel::Wait(window);
    for (const auto& fit : window.Fits())
        ASSERT_TRUE(fit.has_value());
    // A comparison started again runs to its end; one left running ends with the program.
    user.CompareAndWait();
    for (const auto& fit : window.Fits())
        EXPECT_EQ(fit->fit.status, FitStatus::Fitted);
    user.StartComparing();
}

TEST_F(ModelComparison, RisingPointsLeaveTheModelsWithoutAbsorptionOutWithTheirAdvice)
{
    for (std::size_t i = 0; i < SampleRows.size(); ++i)
        user.SetRow(static_cast<int>(i) + 1, QString::number(SampleRows[i].time), QString::number(SampleRows[i].conc));
    ModelComparisonWindow& window = user.CompareAndWait();
    EXPECT_EQ(window.CriterionTable()->rowCount(), 0) << "no model is chosen on the panel";
    EXPECT_EQ(window.Fits().size(), 4u);
    for (int m : {0, 2})
        EXPECT_EQ(window.Fits()[static_cast<std::size_t>(m)]->fit.status, FitStatus::Advice);
    EXPECT_EQ(window.Picture()->Curves().size(), 2u);
    window.SelectModel(ModelKind::OneCompartment);
    EXPECT_FALSE(window.ApplyButton()->isEnabled());
    EXPECT_TRUE(window.ChoiceNote()->text().contains(QStringLiteral("These fits are under")));
}

// An advice is longer than its model's column is wide: the status cell wraps it and is tall enough
// for all its lines, instead of cutting it short.
TEST_F(ModelComparison, ALongAdviceIsShownWholeInItsStatusCell)
{
    for (std::size_t i = 0; i < SampleRows.size(); ++i)
        user.SetRow(static_cast<int>(i) + 1, QString::number(SampleRows[i].time), QString::number(SampleRows[i].conc));
    ModelComparisonWindow& window = user.CompareAndWait();
    window.show();
    QTableWidget* table = window.ModelTable();
    const QFontMetrics metrics(table->font());
    for (int m : {0, 2}) {
        const QTableWidgetItem* status = table->item(0, m);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text().toStdString(), UseAbsorptionModelWords.panel);
        const int room = table->columnWidth(m) - 8;  // the cell's margins
        ASSERT_GT(metrics.horizontalAdvance(status->text()), room) << "the advice fits on one line";
        const QRect whole = metrics.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, status->text());
        EXPECT_GE(table->rowHeight(0), whole.height()) << "model " << m;
    }
    EXPECT_EQ(table->rowHeight(1), table->verticalHeader()->defaultSectionSize()) << "the other rows keep one line";
}

// The λz marks of an open non-compartmental analysis belong to the graph: the comparison's picture of
// the same points is drawn without them.
TEST_F(ModelComparison, ThePictureLeavesTheGraphsLambdaZMarksOut)
{
    user.Prepare(2, 1);
    const auto picture = [&] {
        ModelComparisonWindow& window = user.CompareAndWait();
        window.Picture()->resize(400, 300);
        return window.Picture()->grab().toImage();
    };
    const QImage plain = picture();
    user.program.Graph().NcaAction()->trigger();
    ASSERT_TRUE(user.program.Graph().Surface()->Options().lambdaZ.has_value());
    EXPECT_EQ(picture(), plain);
}

}  // namespace
}  // namespace kinora::test
