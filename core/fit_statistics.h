#pragma once
// The standard least-squares statistics of a fit: the weighted residual sum of squares, the residual
// standard error, R², the information criteria, the standard errors of the estimates and the
// residuals. They hold for the coefficients whichever criterion produced them.

#include <optional>
#include <string>
#include <vector>

#include "core/experiment.h"
#include "core/point_table.h"

namespace kinora {

struct ParameterEstimate {
    Parameter parameter;
    double estimate = 0;
    std::optional<double> standardError;  // from s² (JᵀWJ)⁻¹ with the model's analytic Jacobian
    std::optional<double> cvPercent;      // 100 SE / estimate
};

struct ResidualRow {
    double time = 0;
    double measured = 0;
    double computed = 0;
    double residual = 0;                         // measured - computed
    std::optional<double> weightedResidual;      // √w (measured - computed); none for a weight below 0
};

// Every figure is finite; a figure that cannot be formed is empty, and `gaps` says why, one line each.
struct FitStatistics {
    ModelKind model = ModelKind::OneCompartment;
    int points = 0;          // n
    int parameters = 0;      // p, the model's estimated parameters
    int weightedPoints = 0;  // N, the points of weight above 0
    std::optional<double> wrss;                   // Σ w (measured - computed)²
    std::optional<double> residualStandardError;  // s = √(WRSS / (N - p))
    std::optional<double> rSquared;               // unweighted
    std::optional<double> aic;                    // as R's AIC() gives it for a weighted nls fit
    std::optional<double> schwarzCriterion;       // BIC: ln N (p + 1) in place of 2 (p + 1)
    std::vector<ParameterEstimate> estimates;     // the model's parameters in their search order
    std::vector<ResidualRow> residuals;           // points 1..n
    std::vector<std::string> gaps;
};

// The statistics of `params` under `model` over points 1..PointCount with their weights.
FitStatistics ComputeFitStatistics(ModelKind model, const Experiment& points, const ParameterSet& params);

// A number in the words of a gap, or of why a figure was not computed: printf's shortest general form,
// six significant digits ("%g").
std::string GeneralNumber(double value);

}  // namespace kinora
