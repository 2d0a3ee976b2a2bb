/*
 * Maps data values to pixels inside a framed plot and draws the axes, points, lines and curves
 * there. An axis is first built from the data's range, then the constructor measures labels with
 * the painter's current font to fix the plot rectangle, so the font should stay the same until the
 * axes are drawn. Fraction is the shared mapping: it gives a position along an axis, 0 at the low
 * end and 1 at the high one, which the drawing methods scale to pixels. Data is drawn under a clip
 * to the plot, while ticks and titles lie outside it.
 */
#include "windows/plot_frame.h"

#include <QFontMetrics>
#include <QLineF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "windows/graph_drawing.h"

namespace kinora {

namespace {

constexpr int TickLength = 4;
constexpr int Gap = 3;  // between a tick, its label and the axis's title

const QColor Black(0, 0, 0);

bool Finite(double v) { return std::isfinite(v); }

// The step of about `wanted` ticks over `span`: 1, 2 or 5 times a power of ten.
double NiceStep(double span, int wanted)
{
    // A span of 11 with 6 ticks wanted gives raw 1.83 and decade 1, so the step is 2; a raw step
    // of 7 passes 5 and becomes 10. A zero span gives 0 and a negative one NaN, which Ticks
    // rejects.
    const double raw = span / std::max(wanted, 1);
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * decade >= raw)
            return factor * decade;
    return 10 * decade;
}

// A tick's value in as many decimals as its step needs, with the separator given.
QString TickText(double value, double step, QChar decimalPoint)
{
    // A step of 0.5 has logarithm -0.3, floored to -1, hence one decimal; a step of 20 clamps to
    // none. The small addend stops a step such as 0.001 from gaining a decimal when its logarithm
    // lands just below a whole number.
    const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 12);
    if (std::fabs(value) < step * 1e-6)
        value = 0;  // no "-0" where the sum of steps misses zero by a rounding
    QString text = QString::number(value, 'f', decimals);
    if (decimalPoint != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

struct Tick {
    double value;
    QString label;  // empty for an unlabelled tick
};

// The ticks of an axis drawn along `pixels`, labels at least `spacing` pixels apart.
std::vector<Tick> Ticks(const PlotAxis& axis, int pixels, int spacing, QChar decimalPoint)
{
    std::vector<Tick> ticks;
    if (!axis.logarithmic) {
        const double step = NiceStep(axis.high - axis.low, std::max(2, pixels / std::max(spacing, 1)));
        if (!(step > 0) || !Finite(step))
            return ticks;
        // Ticks are whole multiples of the step, so errors don't build up along the axis. The 1e-9
        // tolerances keep a tick lying exactly on a limit, and the count is capped at 200. From
        // -0.5 to 10.5 with step 2 they are 0, 2, 4, 6, 8 and 10.
        for (double k = std::ceil(axis.low / step - 1e-9); k * step <= axis.high + step * 1e-9 && ticks.size() < 200; ++k)
            ticks.push_back({k * step, TickText(k * step, step, decimalPoint)});
        return ticks;
    }
    // The limits are taken as whole powers of ten, as LogarithmicAxis makes them; others would be
    // rounded to the nearest decade.
    const int low = static_cast<int>(std::lround(std::log10(axis.low)));
    const int high = static_cast<int>(std::lround(std::log10(axis.high)));
    const double decadePixels = static_cast<double>(pixels) / std::max(high - low, 1);
    int every = 1;
    // Thins the labels through 1, 2, 5, 10, 20 and so on. With 20 pixels a decade and a spacing of
    // 50, 1 and 2 give 20 and 40 pixels, so 5 is taken. The cap ends the loop even if the axis has
    // no pixels.
    while (every * decadePixels < spacing && every < 1000)
        every = every == 1 ? 2 : every == 2 ? 5 : every * 2;
    for (int decade = low; decade <= high; ++decade) {
        // Decades whose exponent is not a multiple of the interval keep a tick without a label.
        ticks.push_back({std::pow(10.0, decade), decade % every == 0 ? DecadeLabel(decade, decimalPoint) : QString()});
        // The ticks at 2 to 9 times a decade need at least 30 pixels for it, and the top decade
        // has none because they would lie past the axis.
        if (decadePixels >= 30 && decade < high)
            for (int multiple = 2; multiple <= 9; ++multiple)
                ticks.push_back({multiple * std::pow(10.0, decade), QString()});
    }
    return ticks;
}

// Cuts the segment to the fractions [lo, hi] on both axes (Liang-Barsky); false when nothing is left.
bool ClipFractions(QPointF& a, QPointF& b, double lo, double hi)
{
    // The kept part of the segment runs from `enter` to `leave`, as fractions of its length; each
    // edge can only narrow it.
    double enter = 0, leave = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const auto edge = [&](double p, double q) {
        // A segment parallel to an edge never crosses it, so it survives only if it lies on the
        // inner side; this also avoids dividing by zero.
        if (p == 0)
            return q >= 0;
        const double s = q / p;
        if (p < 0)
            enter = std::max(enter, s);
        else
            leave = std::min(leave, s);
        return enter <= leave;
    };
    if (!edge(-dx, a.x() - lo) || !edge(dx, hi - a.x()) || !edge(-dy, a.y() - lo) || !edge(dy, hi - a.y()))
        return false;
    // b is moved first because both ends are computed from the original a. From (-1, 0.5) to (1,
    // 0.5) within [0, 1], enter is 0.5 and a becomes (0, 0.5).
    b = QPointF(a.x() + leave * dx, a.y() + leave * dy);
    a = QPointF(a.x() + enter * dx, a.y() + enter * dy);
    return true;
}

}  // namespace

PlotAxis LinearAxis(double low, double high, QString title)
{
    // Limits that are not finite become 0 and 0, which the widening below turns into an axis
    // around zero.
    if (!Finite(low) || !Finite(high))
        low = high = 0;
    if (low > high)
        std::swap(low, high);
    double span = high - low;
    // Equal or nearly equal limits would make Fraction divide by almost nothing. Two limits of 100
    // become 50 and 150, then 45 and 155 with the margin.
    if (!(span > std::max(std::fabs(low), std::fabs(high)) * 1e-9)) {
        const double around = std::max(std::fabs(low), 1.0);
        low -= around / 2;
        high += around / 2;
        span = high - low;
    }
    return {low - span / 20, high + span / 20, false, std::move(title)};
}

PlotAxis LogarithmicAxis(double smallestPositive, double largest, QString title)
{
    constexpr double Widest = 300;  // decades a double spans
    // With no usable positive minimum the maximum stands in for it, or 1 if that is unusable too,
    // so the logarithms below get positive values.
    if (!(smallestPositive > 0) || !Finite(smallestPositive))
        smallestPositive = largest > 0 && Finite(largest) ? largest : 1;
    if (!(largest >= smallestPositive) || !Finite(largest))
        largest = smallestPositive;
    // Limits move out to whole decades: 0.3 and 250 give 0.1 and 1000. The 1e-12 keeps a value
    // that is already a power of ten from gaining a decade through rounding.
    double low = std::clamp(std::floor(std::log10(smallestPositive) + 1e-12), -Widest, Widest);
    double high = std::clamp(std::ceil(std::log10(largest) - 1e-12), -Widest, Widest);
    // Data sitting on a single power of ten still needs a width: 10 and 10 give an axis from 10 to
    // 100.
    if (high <= low)
        high = low + 1;
    return {std::pow(10.0, low), std::pow(10.0, high), true, std::move(title)};
}

PlotFrame::PlotFrame(QPainter& painter, QRect area, PlotAxis x, PlotAxis y, QChar decimalPoint)
    : painter_(painter), area_(area), x_(std::move(x)), y_(std::move(y)), decimalPoint_(decimalPoint)
{
    const QFontMetrics metrics = painter_.fontMetrics();
    const int line = metrics.height();
    const int bottom = TickLength + Gap + line + Gap + line + Gap;
    int labels = 0;
    // The height below the plot does not depend on the labels, so the y ticks can be laid out
    // first, just to find the widest label and from it the left margin.
    for (const Tick& tick : Ticks(y_, area.height() - bottom, 2 * line, decimalPoint_))
        labels = std::max(labels, metrics.horizontalAdvance(tick.label));
    const int left = Gap + line + Gap + labels + Gap + TickLength;
    // The x labels are centred on their ticks, so the last one can stick out past the plot by half
    // its width.
    const int right = std::max(Gap, metrics.horizontalAdvance(QStringLiteral("0000")) / 2);
    // At least 2 pixels each way, since positions are scaled by the size minus one.
    plot_ = QRect(area.left() + left, area.top() + line / 2, std::max(area.width() - left - right, 2),
                  std::max(area.height() - bottom - line / 2, 2));
}

double PlotFrame::Fraction(const PlotAxis& axis, double value) const
{
    if (!axis.logarithmic)
        return (value - axis.low) / (axis.high - axis.low);
    // Equal ratios take equal lengths: on an axis from 1 to 1000 the value 10 lies at 1/3. The
    // value must be positive, which At and Curve check first.
    const double low = std::log10(axis.low);
    return (std::log10(value) - low) / (std::log10(axis.high) - low);
}

std::optional<QPointF> PlotFrame::At(double x, double y) const
{
    if (!Finite(x) || !Finite(y) || (x_.logarithmic && !(x > 0)) || (y_.logarithmic && !(y > 0)))
        return std::nullopt;
    constexpr double Beyond = 2;  // fractions of the plot: far enough to be cut away, near enough to draw
    const double fx = std::clamp(Fraction(x_, x), -Beyond, 1 + Beyond);
    const double fy = std::clamp(Fraction(y_, y), -Beyond, 1 + Beyond);
    // Pixels grow downwards, so y is measured up from the bottom. The size minus one puts fraction
    // 1 on the last pixel inside the rectangle.
    return QPointF(plot_.left() + fx * (plot_.width() - 1), plot_.bottom() - fy * (plot_.height() - 1));
}

void PlotFrame::Clipped(const std::function<void()>& draw)
{
    painter_.save();
    // Intersecting keeps a clip the caller has already set, and the save and restore also undo the
    // pens and brushes set by `draw`.
    painter_.setClipRect(plot_, Qt::IntersectClip);
    draw();
    painter_.restore();
}

void PlotFrame::DrawAxes()
{
    // The outline goes first because it leaves the black pen set, and the tick methods draw with
    // whatever pen they find.
    DrawOutline();
    DrawXTicks();
    DrawYTicks();
}

void PlotFrame::DrawOutline()
{
    painter_.setPen(Black);
    painter_.setBrush(Qt::NoBrush);
    // An outline drawn with a thin pen covers one pixel more than the rectangle's size, hence the
    // trim to stay within the plot.
    painter_.drawRect(plot_.adjusted(0, 0, -1, -1));
    const QFontMetrics metrics = painter_.fontMetrics();
    const int line = metrics.height();
    painter_.setPen(Black);
    painter_.drawText(QRect(plot_.left(), area_.bottom() - line - Gap + 1, plot_.width(), line),
                      Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, x_.title);
    painter_.save();
    // The origin moves to the middle of the left side before the turn, so the title reads upwards
    // and its rectangle is centred on the plot's height. Without the restore the ticks would be
    // drawn rotated.
    painter_.translate(area_.left() + Gap, plot_.center().y());
    painter_.rotate(-90);
    painter_.drawText(QRect(-plot_.height() / 2, 0, plot_.height(), line),
                      Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, y_.title);
    painter_.restore();
}

void PlotFrame::DrawXTicks()
{
    const QFontMetrics metrics = painter_.fontMetrics();
    // Room for the upper limit's text or "0,001", whichever is wider, plus 12 pixels between
    // neighbours.
    const int spacing = std::max(metrics.horizontalAdvance(TickText(x_.high, (x_.high - x_.low) / 5, decimalPoint_)),
                                 metrics.horizontalAdvance(QStringLiteral("0,001"))) + 12;
    for (const Tick& tick : Ticks(x_, plot_.width(), spacing, decimalPoint_)) {
        const double x = plot_.left() + Fraction(x_, tick.value) * (plot_.width() - 1);
        // Skips ticks outside the plot; the half pixel keeps those that rounding puts just past an
        // end.
        if (x < plot_.left() - 0.5 || x > plot_.right() + 0.5)
            continue;
        const int length = tick.label.isEmpty() ? TickLength / 2 : TickLength;
        painter_.drawLine(QLineF(x, plot_.bottom() + 1, x, plot_.bottom() + length));
        if (tick.label.isEmpty())
            continue;
        const int width = metrics.horizontalAdvance(tick.label);
        painter_.drawText(QRect(static_cast<int>(std::lround(x)) - width / 2, plot_.bottom() + TickLength + Gap, width,
                                metrics.height()),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, tick.label);
    }
}

void PlotFrame::DrawYTicks()
{
    const QFontMetrics metrics = painter_.fontMetrics();
    // The spacing of two text lines is the one the constructor measured the labels with; changing
    // it in one place could make labels outgrow the left margin.
    for (const Tick& tick : Ticks(y_, plot_.height(), 2 * metrics.height(), decimalPoint_)) {
        const double y = plot_.bottom() - Fraction(y_, tick.value) * (plot_.height() - 1);
        if (y < plot_.top() - 0.5 || y > plot_.bottom() + 0.5)
            continue;
        const int length = tick.label.isEmpty() ? TickLength / 2 : TickLength;
        painter_.drawLine(QLineF(plot_.left() - length, y, plot_.left() - 1, y));
        if (tick.label.isEmpty())
            continue;
        const int width = metrics.horizontalAdvance(tick.label);
        painter_.drawText(QRect(plot_.left() - TickLength - Gap - width, static_cast<int>(std::lround(y)) - metrics.height() / 2,
                                width, metrics.height()),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, tick.label);
    }
}

void PlotFrame::Marker(double x, double y, const QColor& pen, const QColor& fill)
{
    const std::optional<QPointF> at = At(x, y);
    // A marker centred up to 3 pixels outside is let through, so that its visible edge is drawn
    // and the clip cuts the rest.
    if (!at || !QRectF(plot_).adjusted(-3, -3, 3, 3).contains(*at))
        return;
    Clipped([&] {
        painter_.setPen(pen);
        painter_.setBrush(fill);
        // Centres are rounded to whole pixels so that the small circles look alike.
        painter_.drawEllipse(QPointF(std::round(at->x()), std::round(at->y())), 2, 2);
    });
}

void PlotFrame::Line(double x0, double y0, double x1, double y1, const QColor& colour, Qt::PenStyle style)
{
    const std::optional<QPointF> a = At(x0, y0), b = At(x1, y1);
    // If either end has no position, such as zero on a logarithmic axis, the whole line is left
    // out.
    if (!a || !b)
        return;
    Clipped([&] {
        // Width 0 is a cosmetic pen: one pixel wide whatever the painter's scale.
        painter_.setPen(QPen(colour, 0, style));
        painter_.drawLine(QLineF(*a, *b));
    });
}

void PlotFrame::Curve(const std::vector<QPointF>& values, const QColor& colour)
{
    // In fractions of the plot, cut a little outside it, so that a curve leaving the plot ends at its
    // edge and a curve far beyond it costs nothing.
    std::vector<QPolygonF> pieces(1);
    std::optional<QPointF> previous;
    const auto fraction = [&](const QPointF& v) -> std::optional<QPointF> {
        if (!Finite(v.x()) || !Finite(v.y()) || (x_.logarithmic && !(v.x() > 0)) || (y_.logarithmic && !(v.y() > 0)))
            return std::nullopt;
        return QPointF(Fraction(x_, v.x()), Fraction(y_, v.y()));
    };
    const auto pixel = [&](const QPointF& f) {
        return QPointF(plot_.left() + f.x() * (plot_.width() - 1), plot_.bottom() - f.y() * (plot_.height() - 1));
    };
    for (const QPointF& value : values) {
        const std::optional<QPointF> here = fraction(value);
        if (previous && here) {
            QPointF a = *previous, b = *here;
            if (ClipFractions(a, b, -0.01, 1.01)) {
                // A segment that starts where the last one ended extends the same polyline; after
                // a gap or a return into the plot it starts a new one, so separate parts are not
                // joined.
                if (pieces.back().isEmpty() || pieces.back().back() != pixel(a)) {
                    if (!pieces.back().isEmpty())
                        pieces.emplace_back();
                    pieces.back() << pixel(a);
                }
                pieces.back() << pixel(b);
            }
        }
        // A value without a position clears this, which breaks the curve: with the third of five
        // values NaN, only 1 to 2 and 4 to 5 are drawn.
        previous = here;
    }
    Clipped([&] {
        painter_.setPen(QPen(colour, 0));
        painter_.setBrush(Qt::NoBrush);
        for (const QPolygonF& piece : pieces)
            if (piece.size() > 1)
                painter_.drawPolyline(piece);
    });
}

void PlotFrame::Note(const QString& text)
{
    painter_.setPen(Black);
    painter_.drawText(plot_, Qt::AlignCenter | Qt::TextWordWrap, text);
}

}  // namespace kinora
