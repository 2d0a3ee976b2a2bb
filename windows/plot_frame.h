#pragma once
// A plot of figures against figures inside a rectangle of a painter: two axes with their ticks, tick
// labels and titles, and the marks, lines and curves placed by their values. The diagnostic views of
// the graph and the pictures of a study are drawn on it; the designed curve view keeps its own frame.

#include <QChar>
#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace kinora {

struct PlotAxis {
    double low = 0;
    double high = 1;
    bool logarithmic = false;  // then low and high are positive
    QString title;             // with its unit: "Time, min"
};

// The axis from `low` to `high` (either order, any finite values) with a little room at both ends: on
// a linear axis the span is widened by a twentieth each way and always holds `low` and `high`; on a
// logarithmic one it runs from the decade at or below the smallest positive value to the one at or
// above the largest. A span of nothing becomes one around its value.
PlotAxis LinearAxis(double low, double high, QString title);
PlotAxis LogarithmicAxis(double smallestPositive, double largest, QString title);

class PlotFrame {
public:
    // Lays the plot out inside `area`: the tick labels and the titles take their room at the left and
    // at the bottom, and the plot's own rectangle is what is left.
    PlotFrame(QPainter& painter, QRect area, PlotAxis x, PlotAxis y, QChar decimalPoint);

    QRect PlotRect() const { return plot_; }

    // The plot's outline, the ticks with their labels and the axes' titles.
    void DrawAxes();
    // The outline and the titles alone, for a plot with nothing on its scales.
    void DrawOutline();

    // Where a pair of values stands, in device units; nothing where it has no place (0 or below on a
    // logarithmic axis). Values far beyond the axes stand just outside the plot.
    std::optional<QPointF> At(double x, double y) const;

    // The shapes below are cut to the plot's rectangle.
    void Marker(double x, double y, const QColor& pen, const QColor& fill);
    void Line(double x0, double y0, double x1, double y1, const QColor& colour, Qt::PenStyle style = Qt::SolidLine);
    // Joins the consecutive pairs that have a place; a pair without one breaks the curve.
    void Curve(const std::vector<QPointF>& values, const QColor& colour);

    // A line of text centred in the plot's rectangle, as a picture says it has nothing to show.
    void Note(const QString& text);

private:
    double Fraction(const PlotAxis& axis, double value) const;
    void Clipped(const std::function<void()>& draw);
    void DrawXTicks();
    void DrawYTicks();

    QPainter& painter_;
    QRect area_;
    QRect plot_;
    PlotAxis x_;
    PlotAxis y_;
    QChar decimalPoint_;
};

}  // namespace kinora
