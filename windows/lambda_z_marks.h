#pragma once
// From a non-compartmental analysis of the graph's rows to the λz marks the graph draws: one rule for
// the graph window and for the study's pictures, so a subject's page marks what the panel marks.

#include <cstddef>
#include <span>
#include <vector>

#include "core/experiment.h"
#include "core/nca.h"
#include "windows/graph_drawing.h"

namespace kinora {

// The graph's rows as the analysis reads them: every row with a measured concentration or a value
// below the limit, in the table's order (pre-dose rows included; a dosing row gives none), and for each
// the point of the fit it is (-1 for a row left out of the fit).
struct GraphSampleRows {
    std::vector<NcaSample> samples;
    std::vector<int> points;
};
GraphSampleRows GraphSamples(const Experiment& experiment);

// The marks of `result`, an analysis of the samples whose points of the fit are `samplePoints`: the
// points of the sample rows `marked` (a row left out of the fit, or beyond the samples, has none), and
// the λz line when the analysis found λz.
LambdaZMarks LambdaZMarksOf(const NcaResult& result, std::span<const int> samplePoints,
                            std::span<const std::size_t> marked);
// The same with the rows of the analysis's own λz regression marked.
LambdaZMarks LambdaZMarksOf(const NcaResult& result, std::span<const int> samplePoints);

}  // namespace kinora
