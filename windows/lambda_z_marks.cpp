/*
 * Turns the experiment's rows into samples for the analysis, then carries the analysis's row
 * numbers back to points of the fit for the graph; the two lists are filled in step, so one index
 * serves both.
 */
#include "windows/lambda_z_marks.h"

namespace kinora {

GraphSampleRows GraphSamples(const Experiment& experiment)
{
    GraphSampleRows rows;
    for (const ExperimentRow& row : ExperimentRows(experiment)) {
        if (row.kind == RowKind::Dosing)
            continue;
        rows.samples.push_back({row.time, row.concentration});
        rows.points.push_back(row.point);
    }
    return rows;
}

LambdaZMarks LambdaZMarksOf(const NcaResult& result, std::span<const int> samplePoints,
                            std::span<const std::size_t> marked)
{
    LambdaZMarks marks;
    // With samplePoints {0, -1, 1} and rows 1, 2 and 5 marked, just row 2 yields a mark: point 1.
    for (const std::size_t row : marked)
        if (row < samplePoints.size() && samplePoints[row] >= 0)
            marks.points.push_back(samplePoints[row]);
    const NcaResult& f = result;
    // The line needs all four figures; with one missing it stays unset.
    if (f[NcaFigure::LambdaZ].value && f[NcaFigure::LambdaZIntercept].value && f[NcaFigure::LambdaZLower].value &&
        f[NcaFigure::LambdaZUpper].value)
        marks.line = LambdaZMarks::Line{*f[NcaFigure::LambdaZIntercept].value, *f[NcaFigure::LambdaZ].value,
                                        *f[NcaFigure::LambdaZLower].value, *f[NcaFigure::LambdaZUpper].value};
    return marks;
}

LambdaZMarks LambdaZMarksOf(const NcaResult& result, std::span<const int> samplePoints)
{
    return LambdaZMarksOf(result, samplePoints, result.lambdaZRows);
}

}  // namespace kinora
