#pragma once
// The picture of the graph: the frame, the axes with their ticks, the experimental points and the
// curve of the last first approximation's model. It draws on any painter, so the window, the picture
// files and the clipboard all show the same drawing.

#include <QChar>
#include <QColor>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>
#include <span>

#include "core/experiment.h"
#include "windows/diagnostic_drawing.h"

class QPainter;
class QPoint;

namespace kinora {

// The graph's caption, which its pictures carry as their title too.
inline const QString GraphCaption = QStringLiteral("Kinora - график");

// The graph's text: the designed 8 points at 96 dots per inch.
inline constexpr int GraphFontPixels = 11;

// The terminal phase a non-compartmental analysis found, drawn over the graph while its window is
// open: the points of its λz regression, and its line ln C = intercept - λz t (the dose at time 0)
// from the first of those points to the last.
struct LambdaZMarks {
    struct Line {
        double intercept;
        double lambdaZ;
        double from;  // min
        double to;
        friend bool operator==(const Line&, const Line&) = default;
    };
    std::vector<int> points;  // the experiment's points, from 0
    std::optional<Line> line;
    friend bool operator==(const LambdaZMarks&, const LambdaZMarks&) = default;
};

// The views of the graph beyond the designed one; the defaults draw the designed picture.
struct GraphOptions {
    // The concentration axis in decades, from the one at or below the smallest positive concentration
    // of the points and of the curve at their times, up to MaxConc.
    bool logScale = false;
    // The decimal separator of the logarithmic axis's labels.
    QChar decimalPoint = QLatin1Char('.');
    // The curve over the points, or one of the views of the fit's residuals.
    GraphView view = GraphView::Curve;
    // The λz points and line over the points and the curve; none in the designed picture.
    std::optional<LambdaZMarks> lambdaZ;
};

// The label of a power of ten on the logarithmic axis: a plain decimal with the locale's separator
// ("0,001", "1", "100"); far beyond the concentrations of any assay the short form "1e-20".
QString DecadeLabel(int decade, QChar decimalPoint);

// Starts a graph picture of `size` on `painter`: saves its state (the caller restores it), draws without
// antialiasing, clipped to the surface, in the pictures' face. False, with nothing started, for an empty
// surface.
bool BeginGraphPicture(QPainter& painter, QSize size);

// Draws the whole graph for `state` on a surface of `size` pixels, on any painter: the window, an
// image, a drawing file. Never fails: a graph without a time or concentration scale (a maximum of 0,
// a surface too small for the plot frame) draws what needs no such scale, and values far beyond the
// designed range still paint in bounded time. The diagnostic views are drawn by DrawDiagnosticView.
void DrawGraph(QPainter& painter, QSize size, const KinoraState& state, const GraphOptions& options = {});

// The experimental point drawn nearest to `pixel` on a surface of `size`, within a few pixels of its
// marker's centre; none when no point is drawn there.
std::optional<int> PointNearPixel(QSize size, const KinoraState& state, const GraphOptions& options, QPoint pixel);
// A curve of its own colour over the points.
struct GraphCurve {
    ModelKind model = ModelKind::OneCompartment;
    ParameterSet params;
    QColor colour;
};

// The graph of the points of `experiment` with the given curves instead of the state's one, each in its
// colour; the axes and the points as DrawGraph draws them.
void DrawGraphCurves(QPainter& painter, QSize size, const Experiment& experiment, std::span<const GraphCurve> curves,
                     const GraphOptions& options = {});

}  // namespace kinora
