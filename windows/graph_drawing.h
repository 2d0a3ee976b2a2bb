#pragma once
// The picture of the graph: the frame, the axes with their ticks, the experimental points and the
// curve of the last first approximation's model. It draws on any painter, so the window, the picture
// files and the clipboard all show the same drawing.

#include <QSize>

#include "experiment.h"

class QPainter;

namespace kinora {

// The graph's text: the designed 8 points at 96 dots per inch.
inline constexpr int GraphFontPixels = 11;

// Draws the whole graph for `state` on a surface of `size` pixels. Never fails: a graph without a
// time or concentration scale (a maximum of 0, a surface too small for the plot frame) draws what
// needs no such scale, and values far beyond the designed range still paint in bounded time.
void DrawGraph(QPainter& painter, QSize size, const KinoraState& state);

}  // namespace kinora
