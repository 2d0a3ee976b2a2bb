// The non-compartmental analysis beside the graph: its window and text, the λz marks on the graph while
// it is open, the points picked for λz by a click, and the analysis following the data.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "core/nca.h"
#include "tests/support/kept_pictures.h"
#include "tests/support/sample_experiment.h"
#include "tests/support/scripted_dialogs.h"
#include "windows/graph_nca.h"
#include "windows/graph_pictures.h"
#include "windows/graph_window.h"
#include "windows/nca_window.h"

namespace kinora {
namespace {

using test::CountColour;
using test::ScriptedDialogs;

const QRgb Blue = qRgb(0, 0, 255);

// A falling profile under a model without absorption: an IV bolus.
KinoraState Bolus() { return test::TwoVolumeFitState(); }

QImage Shown(const GraphWindow& form) { return form.Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The line of the window's text that starts with `name`.
QString FigureLine(const QString& text, const QString& name)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(name + QLatin1Char(' ')))
            return line.simplified();
    return {};
}

class NcaBesideTheGraph : public ::testing::Test {
protected:
    KinoraState state = Bolus();
    ScriptedDialogs dialogs;
    std::unique_ptr<GraphWindow> form;
    QString doseText = QStringLiteral("100000");

    void SetUp() override
    {
        QSettings(QStringLiteral("Kinora"), QStringLiteral("Kinora")).clear();
        form = std::make_unique<GraphWindow>(state, dialogs);
        form->SetDoseField([this] { return doseText; });
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override { QSettings(QStringLiteral("Kinora"), QStringLiteral("Kinora")).clear(); }

    NcaWindow& Window() { return *form->Nca()->Window(); }
    QString Text() { return Window().Text()->toPlainText(); }
    std::vector<std::size_t> LambdaZRows() const { return form->Nca()->Result().lambdaZRows; }

    // The centre of point i's marker on the linear axis: 40 + Round(t kx) across, Round(c ky) above
    // the baseline.
    QPoint PointPixel(int i) const
    {
        const QSize size = form->Surface()->size();
        const float kx = static_cast<float>((size.width() - 60) / state.experiment.MaxTime);
        const float ky = static_cast<float>((size.height() - 70) / state.experiment.MaxConc);
        const auto at = static_cast<std::size_t>(i);
        return {40 + static_cast<int>(std::nearbyint(state.experiment.PointTime[at] * kx)),
                size.height() - 40 - static_cast<int>(std::nearbyint(state.experiment.PointConc[at] * ky))};
    }

    void Click(QPoint pixel) { QTest::mouseClick(form->Surface(), Qt::LeftButton, {}, pixel); }

    void Open() { form->NcaAction()->trigger(); }
};

TEST_F(NcaBesideTheGraph, TheMenuItemOpensTheAnalysisOfTheGraphsPoints)
{
    EXPECT_TRUE(form->ContextMenu()->actions().contains(form->NcaAction()));
    EXPECT_EQ(form->NcaAction()->text(), QStringLiteral("Некомпартментный анализ..."));
    Open();
    ASSERT_TRUE(form->Nca()->IsOpen());
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Kinora - Некомпартментный анализ"));
    EXPECT_TRUE(Window().Text()->isReadOnly());
    EXPECT_TRUE(Window().Text()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(Window().Text()->font().fixedPitch() || QFontInfo(Window().Text()->font()).fixedPitch());

    const QString text = Text();
    EXPECT_TRUE(text.contains(QStringLiteral("Route: IV bolus (a model without absorption)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("AUC: linear trapezoid")));
    EXPECT_TRUE(text.contains(QStringLiteral("Dose: 100000 mkg")));
    EXPECT_EQ(FigureLine(text, QStringLiteral("Cmax")), QStringLiteral("Cmax 9 mkg/ml"));
    EXPECT_EQ(FigureLine(text, QStringLiteral("Tmax")), QStringLiteral("Tmax 5 min"));
    EXPECT_EQ(FigureLine(text, QStringLiteral("Tlag")), QStringLiteral("Tlag — for an extravascular dose only"));
    // The text is what the analysis of the points gives, figure by figure.
    const std::vector<NcaSample> samples = GraphSamples(state.experiment).samples;
    const NcaResult expected = ComputeNca(samples, {NcaRoute::IvBolus, AucMethod::Linear, 100000, 0, std::nullopt});
    EXPECT_EQ(text, NcaText(expected, {NcaRoute::IvBolus, AucMethod::Linear, 100000, 0, std::nullopt}));
    EXPECT_FALSE(expected.lambdaZRows.empty());
    EXPECT_EQ(LambdaZRows(), expected.lambdaZRows);
}

TEST_F(NcaBesideTheGraph, TheRouteIsTheModels)
{
    state.CurveModel = ModelKind::OneCompartmentAbsorption;
    Open();
    EXPECT_TRUE(Text().contains(QStringLiteral("Route: extravascular (a model with absorption)")));
    EXPECT_TRUE(FigureLine(Text(), QStringLiteral("Vss_obs")).endsWith(QStringLiteral("— for an IV bolus only")));
    state.CurveModel = ModelKind::OneCompartment;
    form->PaintGraph();
    EXPECT_TRUE(Text().contains(QStringLiteral("Route: IV bolus")));
}

TEST_F(NcaBesideTheGraph, MarksAreDrawnOnlyWhileTheWindowIsOpen)
{
    const QImage designed = GraphImage(form->Surface()->size(), state, {});
    ASSERT_EQ(Shown(*form), designed);
    Open();
    const QImage marked = Shown(*form);
    EXPECT_NE(marked, designed);
    ASSERT_TRUE(form->Surface()->Options().lambdaZ);
    const LambdaZMarks& marks = *form->Surface()->Options().lambdaZ;
    EXPECT_EQ(marks.points.size(), LambdaZRows().size());
    ASSERT_TRUE(marks.line);
    // The window shows what the pictures show.
    EXPECT_EQ(marked, GraphImage(form->Surface()->size(), state, form->Surface()->Options()));
    EXPECT_GT(CountColour(marked, Blue), 0);

    Window().close();
    EXPECT_FALSE(form->Surface()->Options().lambdaZ);
    EXPECT_EQ(Shown(*form), designed);
    // Repainted with the data, it stays the designed picture.
    form->PaintGraph();
    EXPECT_EQ(Shown(*form), designed);
}

TEST_F(NcaBesideTheGraph, TheLineRunsAlongTheTerminalPhaseOnBothAxes)
{
    Open();
    for (const bool log : {false, true}) {
        if (log)
            form->LogScaleAction()->trigger();
        const QImage image = Shown(*form);
        const auto& f = form->Nca()->Result();
        const double lower = *f[NcaFigure::LambdaZLower].value;
        // Blue stands right of the first λz point's time and nowhere left of its square.
        const int kx100 = static_cast<int>((image.width() - 60) * 100 / 240);
        const int firstColumn = 40 + static_cast<int>(lower * kx100 / 100);
        int blueLeft = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < firstColumn - 6; ++x)
                blueLeft += image.pixel(x, y) == Blue;
        EXPECT_EQ(blueLeft, 0) << log;
        EXPECT_GT(CountColour(image, Blue), 20) << log;
    }
}

TEST_F(NcaBesideTheGraph, AClickOnAPointPicksItForLambdaZOrLeavesItOut)
{
    Open();
    const std::vector<std::size_t> best = LambdaZRows();
    ASSERT_GE(best.size(), 3u);
    const int last = static_cast<int>(best.back());

    Click(PointPixel(last));
    std::vector<std::size_t> without = best;
    without.pop_back();
    EXPECT_EQ(form->Surface()->Options().lambdaZ->points.size(), without.size());
    EXPECT_TRUE(Text().contains(QStringLiteral("λz: chosen by hand")));
    if (without.size() >= 3) {
        EXPECT_EQ(LambdaZRows(), without);
    }

    // A point before the best fit's first one joins them.
    const int earlier = static_cast<int>(best.front()) - 1;
    ASSERT_GE(earlier, 0);
    Click(PointPixel(earlier) + QPoint(2, -1));  // a few pixels off the centre still hits
    EXPECT_EQ(form->Surface()->Options().lambdaZ->points.front(), earlier);

    // "best fit" brings the automatic choice back.
    Window().BestFitButton()->click();
    EXPECT_EQ(LambdaZRows(), best);
    EXPECT_TRUE(Text().contains(QStringLiteral("λz: best fit")));
    EXPECT_EQ(Shown(*form), GraphImage(form->Surface()->size(), state, form->Surface()->Options()));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(NcaBesideTheGraph, TooFewPickedPointsAreStillMarkedWithoutALine)
{
    Open();
    const std::vector<std::size_t> best = LambdaZRows();
    while (form->Surface()->Options().lambdaZ->points.size() > 2)
        Click(PointPixel(form->Surface()->Options().lambdaZ->points.back()));
    EXPECT_EQ(form->Surface()->Options().lambdaZ->points.size(), 2u);
    EXPECT_FALSE(form->Surface()->Options().lambdaZ->line);
    EXPECT_EQ(FigureLine(Text(), QStringLiteral("Lambda_z")), QStringLiteral("Lambda_z — fewer than 3 points for λz"));
    EXPECT_EQ(FigureLine(Text(), QStringLiteral("AUCINF_obs")),
              QStringLiteral("AUCINF_obs — fewer than 3 points for λz"));
}

TEST_F(NcaBesideTheGraph, ClicksThatPickNothingRedrawAsBefore)
{
    // With the window closed a click on a point changes nothing.
    Click(PointPixel(7));
    EXPECT_FALSE(form->Surface()->Options().lambdaZ);
    Open();
    const LambdaZMarks before = *form->Surface()->Options().lambdaZ;
    // Away from every point, and on a point that cannot be a λz point (no positive concentration).
    Click(QPoint(200, 60));
    EXPECT_EQ(*form->Surface()->Options().lambdaZ, before);
    state.experiment.PointConc[7] = 0;
    form->PaintGraph();
    const LambdaZMarks zero = *form->Surface()->Options().lambdaZ;
    Click(PointPixel(7));
    EXPECT_EQ(*form->Surface()->Options().lambdaZ, zero);
    EXPECT_TRUE(Text().contains(QStringLiteral("λz: best fit")));
}

TEST_F(NcaBesideTheGraph, TheAnalysisFollowsTheDataTheMethodAndTheDose)
{
    Open();
    Click(PointPixel(static_cast<int>(LambdaZRows().back())));
    ASSERT_TRUE(Text().contains(QStringLiteral("chosen by hand")));
    const QString linear = FigureLine(Text(), QStringLiteral("AUClast"));

    Window().MethodChoice()->setCurrentIndex(1);
    EXPECT_TRUE(Text().contains(QStringLiteral("AUC: linear-up/log-down")));
    EXPECT_NE(FigureLine(Text(), QStringLiteral("AUClast")), linear);
    EXPECT_TRUE(Text().contains(QStringLiteral("chosen by hand")));  // the method keeps the points

    doseText.clear();
    form->DoseChanged();
    EXPECT_EQ(FigureLine(Text(), QStringLiteral("Cl_obs")), QStringLiteral("Cl_obs — no dose"));
    EXPECT_TRUE(Text().contains(QStringLiteral("Dose: —")));
    doseText = QStringLiteral("5000");
    form->DoseChanged();
    EXPECT_TRUE(Text().contains(QStringLiteral("Dose: 5000 mkg")));

    // Other points: the analysis is theirs, and the best fit comes back.
    state.experiment.PointConc[0] = 12;
    state.experiment.MaxConc = 12;
    form->PaintGraph();
    EXPECT_EQ(FigureLine(Text(), QStringLiteral("Cmax")), QStringLiteral("Cmax 12 mkg/ml"));
    EXPECT_TRUE(Text().contains(QStringLiteral("λz: best fit")));
}

// A table read only in part by a failed first approximation changes the points without a new
// picture; the dose typed next shows their analysis, and the marks on the graph are that analysis's.
TEST_F(NcaBesideTheGraph, TheMarksFollowAnAnalysisTheDoseBringsUp)
{
    Open();
    state.experiment.PointConc[7] = 0;
    doseText = QStringLiteral("5000");
    form->DoseChanged();
    ASSERT_TRUE(Text().contains(QStringLiteral("Dose: 5000 mkg")));
    EXPECT_EQ(form->Surface()->Options().lambdaZ, form->Nca()->Marks());
    EXPECT_EQ(Shown(*form), GraphImage(form->Surface()->size(), state, form->Surface()->Options()));
}

TEST(NcaText, ACountIsWholeAndAFigureWithoutAValueGivesItsReason)
{
    NcaResult result;
    for (NcaValue& figure : result.figures)
        figure = {std::nullopt, NcaReason::NoPositiveConcentration};
    result[NcaFigure::LambdaZPointCount] = {4.0, NcaReason::None};
    result[NcaFigure::AucLast] = {-0.0, NcaReason::None};
    result[NcaFigure::Cmax] = {1234567.0, NcaReason::None};
    const QString text = NcaText(result, {NcaRoute::Extravascular, AucMethod::LinearUpLogDown, std::nullopt, 0,
                                                    std::span<const std::size_t>()});
    EXPECT_EQ(FigureLine(text, QStringLiteral("No_points_lambda_z")), QStringLiteral("No_points_lambda_z 4"));
    EXPECT_EQ(FigureLine(text, QStringLiteral("AUClast")), QStringLiteral("AUClast 0 mkg*min/ml"));
    EXPECT_EQ(FigureLine(text, QStringLiteral("Cmax")), QStringLiteral("Cmax 1.23457e+06 mkg/ml"));
    EXPECT_EQ(FigureLine(text, QStringLiteral("Span")), QStringLiteral("Span — no positive concentration"));
    EXPECT_TRUE(text.contains(QStringLiteral("λz: chosen by hand, none")));
    EXPECT_TRUE(text.contains(QStringLiteral("Dose: —")));
}

}  // namespace
}  // namespace kinora
