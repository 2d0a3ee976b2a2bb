#pragma once
// The pictures by which a fit is judged beyond its curve: the weighted residuals against time and
// against the predicted concentration, the observed against the predicted concentrations, and for a
// study every subject's points and curve over each other. Each is drawn on any painter, so the graph
// window, its picture files, its clipboard and kinora-fit's study pages show the same drawing.

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/experiment.h"
#include "core/fit_statistics.h"

class QPainter;

namespace kinora {

struct GraphOptions;

// What the graph shows: the designed curve over the points, or a view of its residuals.
enum class GraphView : std::uint8_t { Curve, ResidualsOverTime, ResidualsOverPrediction, ObservedOverPredicted };
inline constexpr int GraphViewCount = 4;

struct GraphViewDescription {
    const char* caption;  // the menu's item, and the title of the view's picture
    const char* key;      // the name the view is remembered by between runs
};
inline constexpr std::array<GraphViewDescription, GraphViewCount> GraphViewDescriptions = {{
    {"Кривая", "curve"},
    {"Остатки от времени", "residualsOverTime"},
    {"Остатки от прогноза", "residualsOverPrediction"},
    {"Наблюдаемые и расчетные", "observedOverPredicted"},
}};

inline const GraphViewDescription& Describe(GraphView view) { return GraphViewDescriptions[static_cast<int>(view)]; }

// The picture's words when there is no fit to judge yet.
inline const QString NoFitYet = QStringLiteral("Подгонки еще нет");

// The points of a fit with what the curve gives at their times: the rows of its statistics, under the
// curve's model with the points' weights; or the words why there are none.
struct FitResiduals {
    std::vector<ResidualRow> rows;
    QString absent;  // empty when there are rows
};
FitResiduals ResidualsOf(const KinoraState& state);

// One fit among several in a picture: its residuals, and the colours of its marks.
struct FitSeries {
    const FitResiduals* residuals;
    QColor pen;
    QColor fill;
};

// A diagnostic view of the fits inside `area`: its title, the axes with their titles and units, the
// zero line or the line of identity, and the marks. Observed against predicted takes both axes alike,
// logarithmic when `logScale` is set. Without any rows the picture says why.
void DrawDiagnosticPlot(QPainter& painter, QRect area, GraphView view, std::span<const FitSeries> fits, bool logScale,
                        QChar decimalPoint);

// The whole graph surface in a diagnostic view, as the graph window shows it.
void DrawDiagnosticView(QPainter& painter, QSize size, const KinoraState& state, const GraphOptions& options);

// A subject of a study in the picture of all profiles over each other.
struct StudyProfile {
    const KinoraState* state;  // the points and the fitted curve
    QString name;
    QColor colour;
    bool fitted;  // whether its curve is drawn
};

// Every subject's points and fitted curve on one semilogarithmic picture inside `area`, one colour a
// subject, with a legend of the names when there are at most `legendLimit` subjects.
void DrawStudyProfiles(QPainter& painter, QRect area, std::span<const StudyProfile> profiles, QChar decimalPoint,
                       std::size_t legendLimit = 12);

// The colour of the `index`-th subject: hues far apart for neighbours.
QColor SubjectColour(std::size_t index);

}  // namespace kinora
