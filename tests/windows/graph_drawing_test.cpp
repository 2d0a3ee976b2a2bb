// The graph as DrawGraph paints it into an image, checked pixel by pixel where the picture is fixed.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "tests/support/kept_pictures.h"
#include "tests/support/sample_experiment.h"
#include "windows/graph_window.h"

namespace kinora {
namespace {

using test::CountColour;

constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;
constexpr QRgb Red = 0xffff0000;
constexpr QRgb Unpainted = 0xff00ff00;  // the image's colour before the graph is drawn

const QSize Designed(347, 327);

QImage Render(const KinoraState& state, QSize size = Designed)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Unpainted);
    QPainter painter(&image);
    DrawGraph(painter, size, state);
    return image;
}

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y); }

// The columns that carry a time tick: black in the row just below the time axis, right of the
// concentration labels.
std::vector<int> TimeTickColumns(const QImage& image)
{
    std::vector<int> columns;
    const int row = image.height() - 38;
    for (int x = 36; x < image.width() - 1; ++x)
        if (image.pixel(x, row) == Black)
            columns.push_back(x);
    return columns;
}

// The rows that carry a concentration tick: black two pixels left of the axis.
std::vector<int> ConcentrationTickRows(const QImage& image)
{
    std::vector<int> rows;
    for (int y = 1; y < image.height() - 1; ++y)
        if (image.pixel(37, y) == Black)
            rows.push_back(y);
    return rows;
}

// The sample experiment of the point table, read as the first approximation reads it.
KinoraState SampleExperiment()
{
    KinoraState state = DefaultState();
    state.experiment = test::SamplePoints();
    return state;
}

TEST(GraphDrawing, WorkedExampleTicksStandWhereSinglePrecisionPutsThem)
{
    const QImage image = Render(DefaultState());
    EXPECT_EQ(TimeTickColumns(image), (std::vector<int>{40, 112, 183, 255, 327}));
    EXPECT_EQ(ConcentrationTickRows(image), (std::vector<int>{30, 56, 81, 107, 133, 158, 184, 210, 236, 261, 287}));
    // Each tick is five pixels long and omits its end pixel.
    for (const int x : {112, 183, 327}) {
        for (int y = 287; y <= 291; ++y)
            EXPECT_EQ(At(image, x, y), Black) << x << "," << y;
        EXPECT_EQ(At(image, x, 292), White) << x;
    }
    for (int x = 36; x <= 40; ++x)
        EXPECT_EQ(At(image, x, 158), Black) << x;
    EXPECT_EQ(At(image, 35, 158), White);
}

TEST(GraphDrawing, FrameAndAxesFollowTheRasterConventions)
{
    const QImage image = Render(DefaultState());
    EXPECT_EQ(CountColour(image, Unpainted), 0);
    for (const QPoint p : {QPoint(0, 0), QPoint(346, 0), QPoint(0, 326), QPoint(346, 326), QPoint(170, 0),
                           QPoint(170, 326), QPoint(0, 150), QPoint(346, 150)})
        EXPECT_EQ(At(image, p.x(), p.y()), Black) << p.x() << "," << p.y();
    EXPECT_EQ(At(image, 1, 1), White);
    EXPECT_EQ(At(image, 345, 325), White);
    // The time axis runs from x = 40 up to, not including, W - 20; the concentration axis from the
    // baseline up to, not including, y = 20.
    for (int x = 40; x <= 326; ++x)
        EXPECT_EQ(At(image, x, 287), Black) << x;
    EXPECT_EQ(At(image, 35, 287), White);  // the end of the tick at 0 mkg/ml, left of the axis
    for (int y = 21; y <= 287; ++y)
        EXPECT_EQ(At(image, 40, y), Black) << y;
    EXPECT_EQ(At(image, 40, 20), White);
    EXPECT_EQ(At(image, 41, 286), White);
}

TEST(GraphDrawing, TimeAxisEndsAtTheLargestTimeNotAtTheLastTick)
{
    KinoraState state = DefaultState();
    state.experiment.MaxTime = 250;
    const QImage image = Render(state);
    EXPECT_EQ(TimeTickColumns(image), (std::vector<int>{40, 109, 178, 247, 316}));
    EXPECT_EQ(At(image, 326, 287), Black);
    EXPECT_EQ(At(image, 327, 287), White);  // x = W - 20 is the axis line's omitted end pixel
}

TEST(GraphDrawing, ConcentrationTicksOnePerWholeUnit)
{
    struct Case {
        double maxConc;
        std::size_t ticks;
    };
    for (const Case c : {Case{0.5, 1}, Case{1, 2}, Case{10, 11}, Case{45.5, 46}}) {
        KinoraState state = DefaultState();
        state.experiment.MaxConc = c.maxConc;
        const std::vector<int> rows = ConcentrationTickRows(Render(state));
        EXPECT_EQ(rows.size(), c.ticks) << c.maxConc;
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), 287) << c.maxConc;
    }
}

TEST(GraphDrawing, TickLabelsAreBlackTextOnOpaqueWhite)
{
    // A point below the time axis puts its marker under the label "0", whose cell covers it.
    KinoraState state = DefaultState();
    state.experiment.PointCount = 1;
    state.experiment.PointTime[0] = 0;
    state.experiment.PointConc[0] = -15 / 25.7;  // marker centred on (40, 302), the label's top row
    const QImage image = Render(state);
    int black = 0;
    for (int y = 302; y < 312; ++y)
        for (int x = 37; x < 42; ++x) {
            const QRgb pixel = At(image, x, y);
            EXPECT_TRUE(pixel == Black || pixel == White) << x << "," << y;
            black += pixel == Black;
        }
    EXPECT_GT(black, 0);
    EXPECT_EQ(At(image, 39, 300), Red);  // the ring's top, above the label's cell
}

TEST(GraphDrawing, PointMarkerIsARedRingFilledWhite)
{
    KinoraState state = SampleExperiment();
    state.CurveModel = static_cast<ModelKind>(9);  // no curve over the markers
    const QImage image = Render(state);
    EXPECT_EQ(CountColour(image, Red), 7 * 8);
    // The point (120 min, 3 mkg/ml): px = 143, and py = 128 because 257 / 6 in single precision is a
    // little below its true value (exactly, 3 * 257 / 6 = 128.5 would round to 128 as well, to even).
    const int cx = 183;
    const int cy = 287 - 128;
    const QRgb expected[4][4] = {{White, Red, Red, White},
                                 {Red, White, White, Red},
                                 {Red, White, White, Red},
                                 {White, Red, Red, White}};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(At(image, cx - 2 + col, cy - 2 + row), expected[row][col]) << col << "," << row;
}

TEST(GraphDrawing, RowsLeftOutOfTheFitAreHollowBlueRingsOnTheTimeAxisWithoutAConcentration)
{
    KinoraState state = SampleExperiment();
    state.CurveModel = static_cast<ModelKind>(9);
    state.experiment.NotFitted = {{0, 0, 2.5, RowKind::PreDose}, {4, 135, std::nullopt, RowKind::BelowLimit}};
    const QImage image = Render(state);
    EXPECT_EQ(CountColour(image, Red), 7 * 8) << "the points as before";
    EXPECT_EQ(CountColour(image, 0xff0000ff), 2 * 8);
    // The pre-dose row at (0 min, 2.5 mkg/ml; py 107), hollow: the white of the plot shows through.
    EXPECT_EQ(At(image, 40 - 1, 287 - 107 - 2), 0xff0000ffu);
    EXPECT_EQ(At(image, 40 - 1, 287 - 107 - 1), White);
    // The value below the limit at 135 min (px 161), on the time axis, which shows through it.
    EXPECT_EQ(At(image, 201 - 1, 287 - 2), 0xff0000ffu);
    EXPECT_EQ(At(image, 201 - 1, 287), Black);
}

TEST(GraphDrawing, LargestPointsSitOnTheScaleEnds)
{
    KinoraState state = SampleExperiment();
    state.CurveModel = static_cast<ModelKind>(9);
    const QImage image = Render(state);
    // (240 min, 1) is centred on x = W - 20; (60 min, 6) on y = 30.
    EXPECT_EQ(At(image, 326, 287 - 43 - 2), Red);
    EXPECT_EQ(At(image, 327, 287 - 43 - 2), Red);
    EXPECT_EQ(At(image, 111, 28), Red);
    EXPECT_EQ(At(image, 112, 28), Red);
    EXPECT_EQ(At(image, 111, 31), Red);
}

TEST(GraphDrawing, CurvePassesOverTheMarkers)
{
    // A flat curve at 5 mkg/ml through a point at 5 mkg/ml: y = 287 - Round(5 * 25.7f) = 158.
    KinoraState state = DefaultState();
    state.params = {5, 0, 0, 0, 0};
    state.experiment.PointCount = 1;
    state.experiment.PointTime[0] = 120;
    state.experiment.PointConc[0] = 5;
    const QImage image = Render(state);
    for (int x = 181; x <= 184; ++x)
        EXPECT_EQ(At(image, x, 158), Black) << x;
    EXPECT_EQ(At(image, 182, 156), Red);
    EXPECT_EQ(At(image, 182, 157), White);
    EXPECT_EQ(At(image, 182, 159), Red);
}

TEST(GraphDrawing, StartUpPicture)
{
    const QImage image = Render(DefaultState());
    EXPECT_EQ(CountColour(image, Red), 0);
    // The curve 20 e^(-0.01 t): at 120 min 6.02 mkg/ml, y = 287 - 155.
    EXPECT_EQ(At(image, 183, 132), Black);
    // It starts above the top edge and enters the surface after about an hour.
    for (int y = 1; y < 20; ++y)
        for (int x = 41; x < 100; ++x)
            EXPECT_EQ(At(image, x, y), White) << x << "," << y;
    // The last samples, 239 and 240 min, both lie on y = 240; the polyline omits its end pixel.
    EXPECT_EQ(At(image, 326, 240), Black);
    EXPECT_EQ(At(image, 327, 240), White);
}

TEST(GraphDrawing, ModelZeroSharesTheTwoTermCurve)
{
    KinoraState zero = DefaultState();
    zero.params = {4, 0.01, 3, 0.002, 0};
    KinoraState two = zero;
    two.CurveModel = ModelKind::TwoCompartment;
    EXPECT_EQ(Render(zero), Render(two));

    KinoraState oneTerm = zero;
    oneTerm.params.ParamB = 0;
    EXPECT_NE(Render(zero), Render(oneTerm));
}

TEST(GraphDrawing, OtherCurveModelValuesDrawNoCurve)
{
    // A curve of zeros lies on the time axis and adds nothing, so it stands for "no curve".
    KinoraState flat = DefaultState();
    flat.params = {};
    KinoraState unknown = DefaultState();
    unknown.CurveModel = static_cast<ModelKind>(4);
    EXPECT_EQ(Render(unknown), Render(flat));
}

TEST(GraphDrawing, AbsorptionCurvesStartAtTheOrigin)
{
    for (const ModelKind model : {ModelKind::OneCompartmentAbsorption, ModelKind::TwoCompartmentAbsorption}) {
        KinoraState state = SampleExperiment();
        state.CurveModel = model;
        state.params = {10, 0.01, 5, 0.03, 0.05};
        const QImage image = Render(state);
        // Nothing of the curve left of the axis or below the baseline near the origin.
        for (int y = 280; y < 287; ++y)
            EXPECT_EQ(At(image, 39, y), White) << y;
        EXPECT_EQ(At(image, 41, 288), White);
    }
}

TEST(GraphDrawing, SamePictureEveryTime)
{
    const KinoraState state = SampleExperiment();
    EXPECT_EQ(Render(state), Render(state));
}

// A graph without a time or concentration scale draws its frame and axes and whatever needs no
// such scale: never a point, never the curve.
TEST(GraphDrawing, NoScaleDrawsFrameAndAxesAndNeverFails)
{
    struct Case {
        const char* name;
        double maxTime;
        double maxConc;
        QSize size;
        bool timeTicks;
        bool concTicks;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"no time", 0, 10, Designed, false, true},
        {"negative time", -5, 10, Designed, false, true},
        {"no concentration", 240, 0, Designed, true, false},
        {"both zero", 0, 0, Designed, false, false},
        {"subnormal concentration", 240, 1e-320, Designed, true, false},
        {"not a number", nan, nan, Designed, false, false},
        {"infinite", inf, inf, Designed, false, false},
        {"narrow", 240, 10, QSize(59, 327), false, true},
        {"low", 240, 10, QSize(347, 69), true, false},
    };
    for (const Case& c : cases) {
        KinoraState state = SampleExperiment();
        state.experiment.MaxTime = c.maxTime;
        state.experiment.MaxConc = c.maxConc;
        const QImage image = Render(state, c.size);
        const int W = c.size.width();
        const int H = c.size.height();
        EXPECT_EQ(CountColour(image, Unpainted), 0) << c.name;
        EXPECT_EQ(CountColour(image, Red), 0) << c.name;
        EXPECT_EQ(At(image, 0, 0), Black) << c.name;
        EXPECT_EQ(At(image, W - 1, H - 1), Black) << c.name;
        if (H > 40 && W > 40) {
            EXPECT_EQ(At(image, 40, H - 40), Black) << c.name;
            EXPECT_EQ(At(image, 40, H - 38) == Black, c.timeTicks) << c.name;
            EXPECT_EQ(At(image, 37, H - 40) == Black, c.concTicks) << c.name;
        }
    }
}

TEST(GraphDrawing, TinySurfacesNeverFail)
{
    for (const QSize size : {QSize(1, 1), QSize(2, 2), QSize(1, 400), QSize(400, 1), QSize(60, 70), QSize(61, 71)}) {
        const QImage image = Render(SampleExperiment(), size);
        EXPECT_EQ(CountColour(image, Unpainted), 0) << size.width() << "x" << size.height();
        EXPECT_EQ(At(image, 0, 0), Black);
    }
    QImage untouched(4, 4, QImage::Format_RGB32);
    untouched.fill(Unpainted);
    QPainter painter(&untouched);
    DrawGraph(painter, QSize(0, 0), SampleExperiment());
    EXPECT_EQ(untouched.pixel(0, 0), Unpainted);
}

// Typed or pasted values can make the scales anything; the graph still paints, with no more ticks
// than pixels, and a curve value that overflows is not drawn.
TEST(GraphDrawing, ValuesFarBeyondTheDesignedRangeStillPaint)
{
    struct Case {
        double maxTime;
        double maxConc;
    };
    for (const Case c : {Case{1e9, 1e9}, Case{1e300, 1e300}, Case{1e300, 6}, Case{240, 1e300}, Case{65520, 65535},
                         Case{1e-300, 1e-300}, Case{std::numeric_limits<double>::max(), 1}}) {
        for (const ModelKind model : {ModelKind::OneCompartment, ModelKind::OneCompartmentAbsorption,
                                      ModelKind::TwoCompartmentAbsorption}) {
            KinoraState state = SampleExperiment();
            state.experiment.MaxTime = c.maxTime;
            state.experiment.MaxConc = c.maxConc;
            state.experiment.PointTime[1] = 1e308;
            state.experiment.PointConc[2] = -1e308;
            state.CurveModel = model;
            state.params = {1e5, -0.5, 1e5, 100, 1e-9};  // a negative rate overflows soon
            const QImage image = Render(state);
            EXPECT_EQ(CountColour(image, Unpainted), 0) << c.maxTime << " " << c.maxConc;
            EXPECT_EQ(At(image, 0, 0), Black);
            EXPECT_EQ(At(image, 40, 288), Black) << "the tick at 0 min " << c.maxTime;
            EXPECT_EQ(At(image, 37, 287), Black) << "the tick at 0 mkg/ml " << c.maxConc;
            EXPECT_LE(TimeTickColumns(image).size(), 288u);
        }
    }
}

TEST(GraphDrawing, BeyondTheCountersTheTicksThinOut)
{
    KinoraState state = DefaultState();
    state.experiment.MaxTime = 1e9;
    state.experiment.MaxConc = 1e9;
    const QImage image = Render(state);
    const std::vector<int> columns = TimeTickColumns(image);
    ASSERT_GE(columns.size(), 2u);
    EXPECT_EQ(columns.front(), 40);
    EXPECT_LE(columns.back(), 327);
    EXPECT_GE(ConcentrationTickRows(image).size(), 2u);
}

// Long and dense scales: many ticks to a pixel, stacked labels, many curve samples to a column, a curve
// that leaves the surface or overflows. Their pictures are kept as the graph has always drawn them.
TEST(GraphDrawing, LongAndDenseScalesAreTheirKeptPictures)
{
    struct Case {
        const char* name;
        double maxTime;
        double maxConc;
        ModelKind model;
        ParameterSet params;
        QSize size;
        bool logScale;
    };
    const ParameterSet fitted{12, 0.0135, 4, 0.0052, 0.0346};
    const ParameterSet overflowing{1e5, -0.5, 1e5, 100, 1e-9};
    const ModelKind absorption = ModelKind::TwoCompartmentAbsorption;
    const QSize fullHd(1920, 1080);
    const Case cases[] = {
        {"scales_10", 10, 10, absorption, fitted, Designed, false},
        {"scales_10000", 10'000, 10'000, absorption, fitted, Designed, false},
        {"scales_1000000", 1e6, 1e6, absorption, fitted, Designed, false},
        {"concentrations_47240", 240, 47'240, absorption, fitted, Designed, false},
        {"longest_time", 65'519, 6, absorption, fitted, Designed, false},
        {"longest_time_full_hd", 65'519, 6, absorption, fitted, fullHd, false},
        {"scales_10000_full_hd", 10'000, 10'000, absorption, fitted, fullHd, false},
        {"scales_10000_one_volume", 10'000, 10'000, ModelKind::OneCompartmentAbsorption, {9000, 0.002, 0, 0.05, 0},
         Designed, false},
        {"scales_10000_overflowing", 10'000, 10'000, ModelKind::OneCompartment, overflowing, Designed, false},
        {"scales_10000_log", 10'000, 10'000, absorption, fitted, Designed, true},
        // The curve's many samples to a column: a peak within a column, rates near 0 and of several a
        // minute, a curve that grows, large coefficients, the logarithmic axis, a narrow surface.
        {"longest_time_log", 65'519, 6, absorption, fitted, Designed, true},
        {"longest_time_narrow", 65'519, 6, absorption, fitted, QSize(110, 200), false},
        {"longest_time_sharp_peak", 65'519, 20, absorption, {30, 0.0004, 5, 1e-7, 0.9}, Designed, false},
        {"longest_time_fast_rates", 65'519, 10, absorption, {8, 2.5, 6, 0.0001, 40}, fullHd, false},
        {"longest_time_growing", 65'519, 50, ModelKind::TwoCompartment, {1, 0, 1e-3, -1e-4, 0}, Designed, false},
        {"longest_time_large", 65'519, 4e280, ModelKind::TwoCompartment, {3e280, 1e-4, 1e280, 1e-6, 0}, Designed,
         false},
        {"scales_10000_one_volume_steep", 10'000, 10'000, ModelKind::OneCompartmentAbsorption,
         {9500, 0.0003, 0, 0.5, 0}, fullHd, false},
    };
    for (const Case& c : cases) {
        KinoraState state = SampleExperiment();
        state.experiment.MaxTime = c.maxTime;
        state.experiment.MaxConc = c.maxConc;
        state.CurveModel = c.model;
        state.params = c.params;
        QImage image(c.size, QImage::Format_RGB32);
        QPainter painter(&image);
        DrawGraph(painter, c.size, state, GraphOptions{c.logScale, QLatin1Char(','), GraphView::Curve, std::nullopt});
        painter.end();
        test::ExpectPicture(image, QStringLiteral("graph_") + QString::fromLatin1(c.name));
    }
}

TEST(GraphDrawing, CurveBreaksWhereItsValueOverflows)
{
    // A negative rate: e^(3 t) overflows a double beyond about 236 minutes, where the curve stops.
    KinoraState state = DefaultState();
    state.params = {1e-300, -3, 0, 0, 0};
    const QImage image = Render(state);
    EXPECT_EQ(CountColour(image, Unpainted), 0);
    for (int y = 1; y < 287; ++y)
        EXPECT_EQ(At(image, 326, y), White) << y;
}


// ---- the logarithmic concentration axis ---------------------------------------------------------

GraphOptions CommaOptions(bool logScale)
{
    GraphOptions options;
    options.logScale = logScale;
    options.decimalPoint = QLatin1Char(',');
    return options;
}

QImage RenderLog(const KinoraState& state, QSize size = Designed)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Unpainted);
    QPainter painter(&image);
    DrawGraph(painter, size, state, CommaOptions(true));
    return image;
}

// Points of the given concentrations at 30, 60, 90 ... minutes, MaxConc as given, and no curve.
KinoraState PointsOnly(std::vector<double> concs, double maxConc)
{
    KinoraState state = DefaultState();
    state.CurveModel = static_cast<ModelKind>(9);
    for (std::size_t i = 0; i < concs.size(); ++i) {
        state.experiment.PointTime[i] = 30.0 * static_cast<double>(i + 1);
        state.experiment.PointConc[i] = concs[i];
    }
    state.experiment.PointCount = static_cast<std::uint8_t>(concs.size());
    state.experiment.MaxConc = maxConc;
    return state;
}

TEST(GraphLogScale, DecadeLabelsArePlainDecimalsWithTheLocaleSeparator)
{
    struct Case {
        int decade;
        QChar separator;
        const char* label;
    };
    for (const Case c : {Case{-3, QLatin1Char(','), "0,001"}, Case{-1, QLatin1Char('.'), "0.1"}, Case{0, QLatin1Char(','), "1"},
                         Case{2, QLatin1Char(','), "100"}, Case{15, QLatin1Char(','), "1000000000000000"},
                         Case{-20, QLatin1Char(','), "1e-20"}, Case{300, QLatin1Char(','), "1e300"}})
        EXPECT_EQ(DecadeLabel(c.decade, c.separator), QString::fromLatin1(c.label)) << c.decade;
}

// The axis spans the decades from the one at or below the smallest positive concentration up to
// MaxConc, which falls on y = 30 as on the linear axis; a tick at each power of ten and at 2 .. 9 times it.
TEST(GraphLogScale, TicksStandOnTheDecadesAndTheirMultiples)
{
    struct Case {
        std::vector<double> concs;
        double maxConc;
        std::vector<int> decades;  // the rows of 10^low, 10^(low + 1), ...
        std::vector<int> rows;     // every tick
    };
    const Case cases[] = {
        // 0.1 .. 50: ky = 257 / 2.69897 in single precision.
        {{0.5, 50}, 50, {287, 192, 97},
         {30, 39, 51, 68, 97, 101, 106, 111, 118, 125, 134, 146, 163, 192, 196, 201, 207, 213, 220, 230, 242, 258, 287}},
        // Every point at 10, itself a power of ten: the axis keeps one decade, 1 .. 10.
        {{10, 10}, 10, {287, 30}, {30, 42, 55, 70, 87, 107, 132, 164, 210, 287}},
        {{0.003, 6, 2}, 6, {287, 219, 151, 83},
         {30,  35,  42,  50,  62,  83,  86,  90,  93,  98,  103, 110, 118, 130, 151, 154, 158,
          161, 166, 171, 178, 187, 199, 219, 222, 226, 230, 234, 239, 246, 255, 267, 287}},
    };
    for (const Case& c : cases) {
        const QImage image = RenderLog(PointsOnly(c.concs, c.maxConc));
        EXPECT_EQ(ConcentrationTickRows(image), c.rows) << c.maxConc;
        // The powers of ten are labelled: black text left of their ticks.
        for (const int y : c.decades) {
            bool label = false;
            for (int x = 1; x < 34; ++x)
                for (int row = y - 5; row < y + 6; ++row)
                    label = label || At(image, x, row) == Black;
            EXPECT_TRUE(label) << c.maxConc << " " << y;
        }
        // The time axis is the linear picture's.
        EXPECT_EQ(TimeTickColumns(image), (std::vector<int>{40, 112, 183, 255, 327}));
    }
}

TEST(GraphLogScale, PointsAtOrBelowZeroAreNotDrawn)
{
    // Points at 1, 0, 10 and -2 mkg/ml: only the two positive ones, centred on their decades' ticks.
    const QImage image = RenderLog(PointsOnly({1, 0, 10, -2}, 10));
    EXPECT_EQ(CountColour(image, Red), 2 * 8);
    EXPECT_EQ(ConcentrationTickRows(image).front(), 30);
    // 1 mkg/ml at 30 min sits on the baseline: its ring's top row is y = 285.
    EXPECT_EQ(At(image, 76, 285), Red);
    EXPECT_EQ(At(image, 148, 28), Red);  // 10 mkg/ml at 90 min, on y = 30
}

TEST(GraphLogScale, CurveBreaksWhereItIsNotPositiveAndIsCutAtTheAxis)
{
    // 10 e^(-0.02 t) - 2 e^(-0.001 t) falls through 0 at about 84.7 min (x = 141) and stays below.
    KinoraState state = DefaultState();
    state.CurveModel = ModelKind::TwoCompartment;
    state.params = {10, 0.02, -2, 0.001, 0};
    const double times[] = {10, 60, 120, 240};
    const double concs[] = {6, 1.2, 0.5, 0.3};
    for (int i = 0; i < 4; ++i) {
        state.experiment.PointTime[i] = times[i];
        state.experiment.PointConc[i] = concs[i];
    }
    state.experiment.PointCount = 4;
    state.experiment.MaxConc = 6;
    const QImage image = RenderLog(state);
    EXPECT_EQ(CountColour(image, Unpainted), 0);
    int curve = 0;
    for (int x = 41; x < 140; ++x)
        for (int y = 20; y < 287; ++y)
            curve += At(image, x, y) == Black;
    EXPECT_GT(curve, 90);
    for (int x = 145; x < 346; ++x)
        for (int y = 20; y < 287; ++y)
            EXPECT_NE(At(image, x, y), Black) << x << "," << y;
    // Falling towards 0 the curve leaves the axis downwards; below the baseline nothing of it shows.
    const std::vector<int> ticks = TimeTickColumns(image);
    for (int x = 41; x < 346; ++x)
        for (int y = 288; y < 300; ++y) {
            const bool tick = std::find(ticks.begin(), ticks.end(), x) != ticks.end();
            EXPECT_TRUE(tick || At(image, x, y) != Black) << x << "," << y;
        }
}

TEST(GraphLogScale, TheCurveAtThePointsWidensTheAxis)
{
    // The curve at 240 min, 20 e^(-2.4) = 1.81, lies below every point: the axis starts at 1, not 10.
    KinoraState state = PointsOnly({20, 15}, 20);
    state.CurveModel = ModelKind::OneCompartment;
    state.params = {20, 0.01, 0, 0, 0};
    state.experiment.PointTime[1] = 240;
    const std::vector<int> rows = ConcentrationTickRows(RenderLog(state));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), 287);
    EXPECT_EQ(rows.size(), 9u + 1u + 1u);  // 1 .. 9, 10, 20
}

TEST(GraphLogScale, WithoutAScaleOrFarOutItStillPaints)
{
    struct Case {
        const char* name;
        std::vector<double> concs;
        double maxConc;
        bool ticks;
    };
    const Case cases[] = {
        {"no points: the decade below MaxConc", {}, 10, true},
        {"no concentration", {0, 0}, 0, false},
        {"only negative points", {-1, -2}, 0, false},
        {"subnormal to huge", {1e-320, 1e300}, 1e300, true},
        {"not a number", {1, 2}, std::numeric_limits<double>::quiet_NaN(), false},
        {"infinite", {1, 2}, std::numeric_limits<double>::infinity(), false},
    };
    for (const Case& c : cases) {
        for (const ModelKind model : {static_cast<ModelKind>(9), ModelKind::TwoCompartmentAbsorption}) {
            KinoraState state = PointsOnly(c.concs, c.maxConc);
            state.CurveModel = model;
            state.params = {12, 0.0135, 4, 0.0052, 0.0346};
            for (const QSize size : {Designed, QSize(61, 71), QSize(1, 1)}) {
                const QImage image = RenderLog(state, size);
                EXPECT_EQ(CountColour(image, Unpainted), 0) << c.name;
                EXPECT_EQ(At(image, 0, 0), Black) << c.name;
            }
            const std::vector<int> ticks = ConcentrationTickRows(RenderLog(state));
            EXPECT_EQ(!ticks.empty(), c.ticks) << c.name;
            EXPECT_LE(ticks.size(), 257u) << c.name;
        }
    }
}

TEST(GraphLogScale, TheLinearPictureDoesNotDependOnTheSeparator)
{
    const KinoraState state = SampleExperiment();
    QImage image(Designed, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawGraph(painter, Designed, state, CommaOptions(false));
    painter.end();
    EXPECT_EQ(image, Render(state));
}

}  // namespace
}  // namespace kinora
