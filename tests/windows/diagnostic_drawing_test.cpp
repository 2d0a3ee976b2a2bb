// The diagnostic views of the graph, pinned pixel for pixel by pictures kept beside the tests, and
// what they do with fits that give them nothing to place.
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "tests/support/kept_pictures.h"
#include "tests/support/sample_experiment.h"
#include "windows/graph_pictures.h"

namespace kinora {
namespace {

const QSize Designed(347, 327);

// A two-volume experiment with one weight of 4, and coefficients near its fit, so that the residuals
// take both signs.
KinoraState FixedFit() { return test::TwoVolumeFitState({1, 1, 4, 1, 1, 1, 1, 1}); }

GraphOptions View(GraphView view, bool logScale = false) { return GraphOptions{logScale, QLatin1Char(','), view, std::nullopt}; }

using test::ExpectPicture;

TEST(DiagnosticViews, EachViewOfAFixedFitIsItsKeptPicture)
{
    struct Case {
        const char* name;
        GraphOptions options;
    };
    const Case cases[] = {
        {"residuals_over_time", View(GraphView::ResidualsOverTime)},
        {"residuals_over_prediction", View(GraphView::ResidualsOverPrediction)},
        {"observed_over_predicted", View(GraphView::ObservedOverPredicted)},
        {"observed_over_predicted_log", View(GraphView::ObservedOverPredicted, true)},
    };
    for (const Case& c : cases)
        ExpectPicture(GraphImage(Designed, FixedFit(), c.options), QString::fromLatin1(c.name));
}

// The note of a picture with nothing to place: black text in the middle of the plot, where the marks are
// red and the guide lines grey.
bool SaysSomethingInTheMiddle(const QImage& image)
{
    for (int y = image.height() / 2 - 8; y < image.height() / 2 + 8; ++y)
        for (int x = image.width() / 3; x < image.width() * 2 / 3; ++x)
            if (image.pixel(x, y) == qRgb(0, 0, 0))
                return true;
    return false;
}

TEST(DiagnosticViews, WithoutAFitEachViewSaysSo)
{
    const KinoraState fresh = DefaultState();  // as at start-up: no points read
    ExpectPicture(GraphImage(Designed, fresh, View(GraphView::ResidualsOverTime)), QStringLiteral("no_fit"));
    for (const GraphView view : {GraphView::ResidualsOverPrediction, GraphView::ObservedOverPredicted}) {
        EXPECT_TRUE(SaysSomethingInTheMiddle(GraphImage(Designed, fresh, View(view))));
        EXPECT_TRUE(SaysSomethingInTheMiddle(GraphImage(Designed, fresh, View(view, true))));
    }
    EXPECT_FALSE(SaysSomethingInTheMiddle(GraphImage(Designed, FixedFit(), View(GraphView::ResidualsOverTime))));
    EXPECT_EQ(ResidualsOf(fresh).absent, NoFitYet);
}

TEST(DiagnosticViews, TheViewsFollowTheFitAndItsWeights)
{
    const QImage before = GraphImage(Designed, FixedFit(), View(GraphView::ResidualsOverTime));
    KinoraState changed = FixedFit();
    changed.params.ParamB = 2.5;
    EXPECT_NE(GraphImage(Designed, changed, View(GraphView::ResidualsOverTime)), before);
    KinoraState reweighted = FixedFit();
    reweighted.experiment.PointWeight[2] = 1;
    EXPECT_NE(GraphImage(Designed, reweighted, View(GraphView::ResidualsOverTime)), before);
    // Observed against predicted does not weigh.
    EXPECT_EQ(GraphImage(Designed, reweighted, View(GraphView::ObservedOverPredicted)),
              GraphImage(Designed, FixedFit(), View(GraphView::ObservedOverPredicted)));

    const FitResiduals residuals = ResidualsOf(FixedFit());
    ASSERT_EQ(residuals.rows.size(), 8u);
    EXPECT_DOUBLE_EQ(*residuals.rows[2].weightedResidual, 2 * residuals.rows[2].residual);
}

// Fits that leave a view little or nothing to place draw in bounded time, with finite figures only.
TEST(DiagnosticViews, OddFitsDrawWithoutFault)
{
    struct Case {
        const char* name;
        void (*change)(KinoraState&);
        bool noted;  // the view says why it has nothing to place
    };
    const Case cases[] = {
        {"a curve that overflows", [](KinoraState& s) { s.params.ParamAlpha = -1e6; }, true},
        {"no model fitted", [](KinoraState& s) { s.CurveModel = static_cast<ModelKind>(9); }, true},
        {"a weight below 0", [](KinoraState& s) { s.experiment.PointWeight.fill(-1); }, true},
        {"every residual 0", [](KinoraState& s) { s.params = {0, 0, 0, 0, 0}; s.experiment.PointConc.fill(0); }, false},
        {"huge values", [](KinoraState& s) { s.experiment.PointConc[0] = 1e300; s.experiment.PointTime[7] = 1e300; }, false},
        {"tiny values", [](KinoraState& s) { s.experiment.PointConc.fill(1e-300); }, false},
        {"one point", [](KinoraState& s) { s.experiment.PointCount = 1; }, false},
    };
    for (const Case& c : cases) {
        KinoraState state = FixedFit();
        c.change(state);
        for (const bool log : {false, true}) {
            const QImage image = GraphImage(Designed, state, View(GraphView::ResidualsOverTime, log));
            EXPECT_EQ(SaysSomethingInTheMiddle(image), c.noted) << c.name;
            GraphImage(Designed, state, View(GraphView::ResidualsOverPrediction, log));
            GraphImage(Designed, state, View(GraphView::ObservedOverPredicted, log));
            GraphImage(QSize(3, 3), state, View(GraphView::ObservedOverPredicted, log));
        }
    }
}

TEST(DiagnosticViews, TheCurveViewIsTheDesignedPicture)
{
    EXPECT_EQ(GraphImage(Designed, FixedFit(), View(GraphView::Curve)), GraphImage(Designed, FixedFit(), {}));
    EXPECT_EQ(GraphImage(Designed, FixedFit(), View(GraphView::Curve, true)),
              GraphImage(Designed, FixedFit(), GraphOptions{true, QLatin1Char(','), GraphView::Curve, std::nullopt}));
}

}  // namespace
}  // namespace kinora
