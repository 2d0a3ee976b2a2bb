#include "windows/diagnostic_drawing.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "core/fault.h"
#include "core/model.h"
#include "core/units.h"
#include "windows/graph_drawing.h"
#include "windows/plot_frame.h"
#include "windows/window_fonts.h"

namespace kinora {

namespace {

const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor White(255, 255, 255);
const QColor Guide(128, 128, 128);  // the zero line and the line of identity

// An axis title: the axis's name and the program's own unit of its figures.
QString AxisTitle(const char* name, std::string_view unit)
{
    return QString::fromUtf8(name) + QStringLiteral(", ") + QString::fromUtf8(unit);
}

const QString TimeTitle = AxisTitle("Time", unit_names::Minutes);
const QString ResidualTitle = AxisTitle("Weighted residual", unit_names::Concentration);
const QString PredictedTitle = AxisTitle("Predicted C", unit_names::Concentration);
const QString ObservedTitle = AxisTitle("Observed C", unit_names::Concentration);
const QString ConcentrationTitle = AxisTitle("C", unit_names::Concentration);

// The samples a study's curve is drawn through: enough for a smooth line at the size of a page.
constexpr int ProfileSamples = 200;

bool ValidModel(ModelKind model) { return static_cast<int>(model) < ModelKindCount; }

// A figure of a mark: the horizontal and vertical value of one row in a view, or nothing where the
// row has no mark there (a weight below 0 has no weighted residual).
std::optional<QPointF> MarkOf(GraphView view, const ResidualRow& row)
{
    switch (view) {
    case GraphView::ResidualsOverTime:
        if (row.weightedResidual)
            return QPointF(row.time, *row.weightedResidual);
        return std::nullopt;
    case GraphView::ResidualsOverPrediction:
        if (row.weightedResidual)
            return QPointF(row.computed, *row.weightedResidual);
        return std::nullopt;
    case GraphView::ObservedOverPredicted: return QPointF(row.computed, row.measured);
    case GraphView::Curve: break;
    }
    return std::nullopt;
}

struct Extent {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    double smallestPositive = std::numeric_limits<double>::infinity();
    void Take(double v)
    {
        if (!std::isfinite(v))
            return;
        low = std::min(low, v);
        high = std::max(high, v);
        if (v > 0)
            smallestPositive = std::min(smallestPositive, v);
    }
    bool Empty() const { return low > high; }
};

// The axes of a view over the marks: time or prediction from 0 across, the residuals around 0, and
// observed against predicted alike on both axes.
std::pair<PlotAxis, PlotAxis> AxesOf(GraphView view, const Extent& across, const Extent& up, bool logScale)
{
    if (view == GraphView::ObservedOverPredicted) {
        Extent both = across;
        both.Take(up.low);
        both.Take(up.high);
        both.smallestPositive = std::min(across.smallestPositive, up.smallestPositive);
        if (logScale)
            return {LogarithmicAxis(both.smallestPositive, both.high, PredictedTitle),
                    LogarithmicAxis(both.smallestPositive, both.high, ObservedTitle)};
        const double low = std::min(0.0, both.low);
        return {LinearAxis(low, both.high, PredictedTitle), LinearAxis(low, both.high, ObservedTitle)};
    }
    const double largest = std::max(std::fabs(up.low), std::fabs(up.high));
    const PlotAxis residuals = LinearAxis(-largest, largest, ResidualTitle);
    const QString title = view == GraphView::ResidualsOverTime ? TimeTitle : PredictedTitle;
    return {LinearAxis(std::min(0.0, across.low), across.high, title), residuals};
}

// The title of a picture on its top line; the rest of `area` is left for the plot.
QRect Titled(QPainter& painter, QRect area, const QString& title)
{
    const int line = painter.fontMetrics().height();
    painter.setPen(Black);
    painter.drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignHCenter | Qt::AlignTop, title);
    return area.adjusted(0, line, 0, 0);
}

}  // namespace

FitResiduals ResidualsOf(const KinoraState& state)
{
    FitResiduals result;
    if (state.experiment.PointCount == 0 || !ValidModel(state.CurveModel)) {
        result.absent = NoFitYet;
        return result;
    }
    FitStatistics stats = ComputeFitStatistics(state.CurveModel, state.experiment, state.params);
    result.rows = std::move(stats.residuals);
    if (result.rows.empty())
        result.absent = stats.gaps.empty() ? NoFitYet : QString::fromStdString(stats.gaps.front());
    return result;
}

void DrawDiagnosticPlot(QPainter& painter, QRect area, GraphView view, std::span<const FitSeries> fits, bool logScale,
                        QChar decimalPoint)
{
    const QRect plotArea = Titled(painter, area, QString::fromUtf8(Describe(view).caption));
    Extent across, up;
    QString absent;
    for (const FitSeries& fit : fits) {
        for (const ResidualRow& row : fit.residuals->rows)
            if (const std::optional<QPointF> mark = MarkOf(view, row)) {
                across.Take(mark->x());
                up.Take(mark->y());
            }
        if (absent.isEmpty())
            absent = fit.residuals->absent;
    }
    const bool logAxes = logScale && view == GraphView::ObservedOverPredicted;
    if (across.Empty()) {
        // Nothing to place: the frame of the view with the reason in it.
        const auto [x, y] = AxesOf(view, {}, {}, false);
        PlotFrame frame(painter, plotArea, LinearAxis(0, 1, x.title), LinearAxis(0, 1, y.title), decimalPoint);
        frame.DrawOutline();
        if (absent.isEmpty())  // rows, but none with a weighted residual
            absent = QStringLiteral("Веса ниже 0: взвешенных остатков нет");
        frame.Note(absent);
        return;
    }
    const auto [x, y] = AxesOf(view, across, up, logAxes);
    PlotFrame frame(painter, plotArea, x, y, decimalPoint);
    frame.DrawAxes();
    if (view == GraphView::ObservedOverPredicted)
        frame.Line(x.low, x.low, x.high, x.high, Guide, Qt::DashLine);
    else
        frame.Line(x.low, 0, x.high, 0, Guide, Qt::DashLine);
    for (const FitSeries& fit : fits)
        for (const ResidualRow& row : fit.residuals->rows)
            if (const std::optional<QPointF> mark = MarkOf(view, row))
                frame.Marker(mark->x(), mark->y(), fit.pen, fit.fill);
}

void DrawDiagnosticView(QPainter& painter, QSize size, const KinoraState& state, const GraphOptions& options)
{
    if (!BeginGraphPicture(painter, size))
        return;
    const int W = size.width();
    const int H = size.height();
    // The white surface inside a one-pixel black frame on its outermost pixels, as the curve view.
    painter.fillRect(QRect(0, 0, W, H), White);
    painter.setPen(Black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, W - 1, H - 1));
    const FitResiduals residuals = ResidualsOf(state);
    const FitSeries fit{&residuals, Red, White};
    DrawDiagnosticPlot(painter, QRect(4, 4, W - 8, H - 8), options.view, std::span(&fit, 1), options.logScale,
                       options.decimalPoint);
    painter.restore();
}

void DrawStudyProfiles(QPainter& painter, QRect area, std::span<const StudyProfile> profiles, QChar decimalPoint,
                       std::size_t legendLimit)
{
    const QRect plotArea = Titled(painter, area, QStringLiteral("All subjects: points and fitted curves"));
    Extent times, concs;
    times.Take(0);
    const auto curveAt = [](const KinoraState& s, double t) -> std::optional<double> {
        try {
            return ModelValue(s.CurveModel, t, s.params);
        } catch (const Fault&) {
            return std::nullopt;
        }
    };
    for (const StudyProfile& p : profiles) {
        const Experiment& e = p.state->experiment;
        for (int i = 0; i < e.PointCount; ++i) {
            times.Take(e.PointTime[i]);
            concs.Take(e.PointConc[i]);
            if (p.fitted && ValidModel(p.state->CurveModel))
                concs.Take(curveAt(*p.state, e.PointTime[i]).value_or(0));
        }
    }
    PlotFrame frame(painter, plotArea, LinearAxis(0, times.high, TimeTitle),
                    LogarithmicAxis(concs.smallestPositive, concs.high, ConcentrationTitle), decimalPoint);
    if (!(concs.smallestPositive < HUGE_VAL)) {
        frame.DrawOutline();
        frame.Note(QStringLiteral("No positive concentrations"));
        return;
    }
    frame.DrawAxes();
    for (const StudyProfile& p : profiles) {
        const Experiment& e = p.state->experiment;
        if (p.fitted && ValidModel(p.state->CurveModel)) {
            double last = 0;
            for (int i = 0; i < e.PointCount; ++i)
                last = std::max(last, e.PointTime[i]);
            std::vector<QPointF> curve;
            curve.reserve(ProfileSamples + 1);
            for (int k = 0; k <= ProfileSamples; ++k) {
                const double t = last * k / ProfileSamples;
                curve.emplace_back(t, curveAt(*p.state, t).value_or(std::numeric_limits<double>::quiet_NaN()));
            }
            frame.Curve(curve, p.colour);
        }
        for (int i = 0; i < e.PointCount; ++i)
            frame.Marker(e.PointTime[i], e.PointConc[i], p.colour, White);
    }
    if (profiles.size() > legendLimit)
        return;
    // The legend: a short line in each colour and the subject's name, down the plot's right side.
    const QRect plot = frame.PlotRect();
    const QFontMetrics metrics = painter.fontMetrics();
    int widest = 0;
    for (const StudyProfile& p : profiles)
        widest = std::max(widest, metrics.horizontalAdvance(p.name));
    const int left = plot.right() - widest - 24;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const int y = plot.top() + 4 + static_cast<int>(i) * metrics.height();
        painter.fillRect(QRect(left - 2, y, widest + 24, metrics.height()), White);
        painter.setPen(QPen(profiles[i].colour, 0));
        painter.drawLine(left, y + metrics.height() / 2, left + 14, y + metrics.height() / 2);
        painter.setPen(Black);
        painter.drawText(QRect(left + 18, y, widest + 4, metrics.height()), Qt::AlignLeft | Qt::AlignTop, profiles[i].name);
    }
}

QColor SubjectColour(std::size_t index)
{
    // Hues a golden angle apart, a little darker than full so that thin lines show on white.
    return QColor::fromHsv(static_cast<int>((index * 137) % 360), 220, 200);
}

}  // namespace kinora
