/*
 * Supplies the start-up state and rebuilds the table's row order by merging the fitted points with
 * the rows left out of the fit, which are stored apart.
 */
#include "core/experiment.h"

namespace kinora {

KinoraState DefaultState()
{
    KinoraState s;
    s.params.ParamA = 10;
    s.params.ParamAlpha = 10.0 / 1000;
    s.params.ParamB = 10;
    s.params.ParamBeta = 10.0 / 1000;
    s.params.ParamK = 10.0 / 2000;
    s.experiment.MaxConc = 10;
    s.experiment.MaxTime = 240;
    return s;
}

std::vector<ExperimentRow> ExperimentRows(const Experiment& experiment)
{
    std::vector<ExperimentRow> rows;
    const std::vector<NotFittedRow>& notFitted = experiment.NotFitted;
    const int points = std::max(experiment.PointCount, 0);
    rows.reserve(static_cast<std::size_t>(points) + notFitted.size());
    std::size_t k = 0;
    int point = 0;
    // The fitted points fill the table's rows that no row left out of the fit holds.
    for (int row = 0; point < points || k < notFitted.size(); ++row) {
        // With left-out rows 0 and 3 and three points, the result is row 0, points 0 and 1, row 3,
        // point 2. Once the points run out, the remaining left-out rows follow whatever their
        // number, so the loop ends.
        if (k < notFitted.size() && (notFitted[k].row <= row || point == points)) {
            const NotFittedRow& r = notFitted[k++];
            rows.push_back({r.time, r.concentration, r.kind, -1});
        } else {
            rows.push_back({experiment.PointTime[static_cast<std::size_t>(point)],
                            experiment.PointConc[static_cast<std::size_t>(point)], RowKind::Measured, point});
            ++point;
        }
    }
    return rows;
}

}  // namespace kinora
