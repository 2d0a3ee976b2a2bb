#pragma once
// The picture of the graph: the frame, the axes with their ticks, the experimental points and the
// curve of the last first approximation's model. It draws on any painter, so the window, the picture
// files and the clipboard all show the same drawing.

#include <QChar>
#include <QSize>
#include <QString>

#include "core/experiment.h"
#include "windows/diagnostic_drawing.h"

class QPainter;

namespace kinora {

// The graph's caption, which its pictures carry as their title too.
inline const QString GraphCaption = QStringLiteral("Kinora - график");

// The graph's text: the designed 8 points at 96 dots per inch.
inline constexpr int GraphFontPixels = 11;

// The views of the graph beyond the designed one; the defaults draw the designed picture.
struct GraphOptions {
    // The concentration axis in decades, from the one at or below the smallest positive concentration
    // of the points and of the curve at their times, up to MaxConc.
    bool logScale = false;
    // The decimal separator of the logarithmic axis's labels.
    QChar decimalPoint = QLatin1Char('.');
    // The curve over the points, or one of the views of the fit's residuals.
    GraphView view = GraphView::Curve;
};

// The label of a power of ten on the logarithmic axis: a plain decimal with the locale's separator
// ("0,001", "1", "100"); far beyond the concentrations of any assay the short form "1e-20".
QString DecadeLabel(int decade, QChar decimalPoint);

// Draws the whole graph for `state` on a surface of `size` pixels, on any painter: the window, an
// image, a drawing file. Never fails: a graph without a time or concentration scale (a maximum of 0,
// a surface too small for the plot frame) draws what needs no such scale, and values far beyond the
// designed range still paint in bounded time. The diagnostic views are drawn by DrawDiagnosticView.
void DrawGraph(QPainter& painter, QSize size, const KinoraState& state, const GraphOptions& options = {});

}  // namespace kinora
