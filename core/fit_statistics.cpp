/*
 * Turns fitted coefficients into residuals and summary figures in stages: plain residuals and R²,
 * the weighted sum of squares, the information criteria, then the standard errors. A stage that
 * cannot give its figure adds a line to the gaps; where later stages depend on it the function
 * returns at once, keeping what is already formed. The standard errors come from
 * InverseGramDiagonal, which factorises the weighted Jacobian instead of forming and inverting
 * JᵀWJ. Finite keeps infinities and NaN out of the optional figures.
 */
#include "core/fit_statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>

#include "core/fault.h"
#include "core/model.h"
#include "core/point_table.h"
#include "core/second_approximation.h"

namespace kinora {

namespace {

// Fixes the size of the arrays for every model; only the first p columns of a model with p
// parameters are used.
constexpr int MaxEstimated = ParameterCount;

// A column of √W J whose part beyond the columns before it is below this share of its length counts as
// their combination, as R's QR decomposition decides the rank of a gradient.
constexpr double RankTolerance = 1e-7;

using JacobianRow = CurveGradient;

std::optional<double> Finite(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// The diagonal of (XᵀX)⁻¹ for the n x p matrix X (rows of `rows`), or nothing when X has no full rank.
// The columns are scaled to unit length first, so the rank test does not depend on the parameters' units.
std::optional<std::array<double, MaxEstimated>> InverseGramDiagonal(std::span<const JacobianRow> rows, int p)
{
    std::array<double, MaxEstimated> norm{};
    for (int j = 0; j < p; ++j) {
        double sum = 0;
        for (const JacobianRow& row : rows)
            sum += row[j] * row[j];
        norm[j] = std::sqrt(sum);
        // Written as a negation so that NaN is refused too. A column of zeros, from a parameter
        // that does not move the curve at the weighted points, ends here as well.
        if (!(norm[j] > 0) || !std::isfinite(norm[j]))
            return std::nullopt;
    }
    // Gram-Schmidt, each column orthogonalised twice against the ones before it: X D⁻¹ = Q R.
    const std::size_t n = rows.size();
    std::vector<std::array<double, MaxEstimated>> q(n);
    std::array<std::array<double, MaxEstimated>, MaxEstimated> r{};
    for (int j = 0; j < p; ++j) {
        std::vector<double> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = rows[i][j] / norm[j];
        // The second pass removes what rounding left of the earlier columns after the first.
        // Adding both passes' products into r keeps X D⁻¹ = Q R true.
        for (int pass = 0; pass < 2; ++pass)
            for (int k = 0; k < j; ++k) {
                double dot = 0;
                for (std::size_t i = 0; i < n; ++i)
                    dot += q[i][k] * v[i];
                r[k][j] += dot;
                for (std::size_t i = 0; i < n; ++i)
                    v[i] -= dot * q[i][k];
            }
        double length = 0;
        for (const double x : v)
            length += x * x;
        length = std::sqrt(length);
        // The column started at length 1, so this is the share of it that the earlier columns do
        // not explain. Columns (1, 1) and (2, 2) scale to the same vector, leave about 0 and are
        // refused.
        if (!(length > RankTolerance))
            return std::nullopt;
        r[j][j] = length;
        for (std::size_t i = 0; i < n; ++i)
            q[i][j] = v[i] / length;
    }
    // R⁻¹ by back substitution; (XᵀX)⁻¹ = D⁻¹ R⁻¹ R⁻ᵀ D⁻¹.
    std::array<std::array<double, MaxEstimated>, MaxEstimated> inverse{};
    // Goes from the last row up, because row j needs the finished rows below it. For R with rows
    // (1, 0.6) and (0, 0.8), the inverse has 1 / 0.8 = 1.25 at the bottom and -0.6 * 1.25 = -0.75
    // above it.
    for (int j = p - 1; j >= 0; --j) {
        inverse[j][j] = 1 / r[j][j];
        for (int k = j + 1; k < p; ++k) {
            double sum = 0;
            for (int m = j + 1; m <= k; ++m)
                sum += r[j][m] * inverse[m][k];
            inverse[j][k] = -sum / r[j][j];
        }
    }
    std::array<double, MaxEstimated> diagonal{};
    for (int j = 0; j < p; ++j) {
        double sum = 0;
        for (int k = j; k < p; ++k)
            sum += inverse[j][k] * inverse[j][k];
        // The squared length of a row of R⁻¹, with the column scaling undone on both sides. In the
        // example above row 0 gives 1 + 0.5625 = 1.5625 before the division.
        diagonal[j] = sum / (norm[j] * norm[j]);
        if (!std::isfinite(diagonal[j]))
            return std::nullopt;
    }
    return diagonal;
}

std::string Count(int value) { return std::to_string(value); }

}  // namespace

std::string GeneralNumber(double value)
{
    char text[32];
    // Six significant digits fit easily: the longest results, such as -1.23457e-308, take 13
    // characters.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

FitStatistics ComputeFitStatistics(ModelKind model, const Experiment& points, const ParameterSet& params)
{
    FitStatistics stats;
    stats.model = model;
    // Tested before the model is used, so a kind beyond the known ones yields only this gap and no
    // estimates.
    if (static_cast<int>(model) >= ModelKindCount) {
        stats.gaps.push_back("No model curve has been fitted.");
        return stats;
    }
    const std::span<const Parameter> estimated = SearchedParameters(model);
    const int n = std::clamp<int>(points.PointCount, 0, MaxExperimentRows);
    const int p = static_cast<int>(estimated.size());
    stats.points = n;
    stats.parameters = p;
    // Listed before the points are looked at, so every later return still carries the
    // coefficients, with their errors empty.
    for (const Parameter parameter : estimated)
        stats.estimates.push_back({parameter, params[parameter], std::nullopt, std::nullopt});
    if (n == 0) {
        stats.gaps.push_back("No points have been read yet.");
        return stats;
    }

    // N counts every point of weight above 0, whether or not the curve can be computed there.
    for (int i = 0; i < n; ++i)
        stats.weightedPoints += points.PointWeight[i] > 0;

    bool negativeWeight = false;
    double sumLnWeights = 0;
    for (int i = 0; i < n; ++i) {
        const double w = points.PointWeight[i];
        double computed = 0;
        try {
            computed = ModelValue(model, points.PointTime[i], params);
        } catch (const Fault& fault) {
            // A list that stops part way would no longer match points 1..n, so none is given.
            stats.residuals.clear();
            stats.gaps.push_back("The curve cannot be computed at " + GeneralNumber(points.PointTime[i]) + " min: " + fault.message() + ".");
            return stats;
        }
        const double residual = points.PointConc[i] - computed;
        ResidualRow row{points.PointTime[i], points.PointConc[i], computed, residual, std::nullopt};
        if (w >= 0)
            row.weightedResidual = Finite(std::sqrt(w) * residual);
        negativeWeight = negativeWeight || w < 0;
        // Points of weight 0 stay out of the likelihood; their logarithm would make the sum minus
        // infinity.
        if (w > 0)
            sumLnWeights += std::log(w);
        stats.residuals.push_back(row);
    }

    // R² from the plain residuals, whatever the weights.
    double mean = 0;
    // Dividing each term instead of the total keeps the sum from overflowing when the values are
    // large.
    for (const ResidualRow& row : stats.residuals)
        mean += row.measured / n;
    double rss = 0;
    double tss = 0;
    for (const ResidualRow& row : stats.residuals) {
        rss += row.residual * row.residual;
        tss += (row.measured - mean) * (row.measured - mean);
    }
    // Compared directly, because rounding in the mean can leave tss a little above 0 for equal
    // values, and R² would then be a quotient of rounding errors.
    const bool allEqual = std::all_of(stats.residuals.begin(), stats.residuals.end(),
                                      [&](const ResidualRow& row) { return row.measured == points.PointConc[0]; });
    if (allEqual || !(tss > 0)) {
        stats.gaps.push_back("R² needs measured concentrations that differ.");
    } else {
        // Not limited to 0..1: a curve worse than the mean gives a negative figure, as rss = 8 and
        // tss = 4 give -1.
        stats.rSquared = Finite(1 - rss / tss);
        if (!stats.rSquared)
            stats.gaps.push_back("R² is out of reach: the squares are too large for a number.");
    }

    if (negativeWeight) {
        stats.gaps.push_back("A weight below 0 leaves the weighted figures undefined.");
        return stats;
    }
    double wrss = 0;
    for (int i = 0; i < n; ++i)
        wrss += points.PointWeight[i] * stats.residuals[i].residual * stats.residuals[i].residual;
    stats.wrss = Finite(wrss);
    if (!stats.wrss) {
        stats.gaps.push_back("WRSS is out of reach: the squares are too large for a number.");
        return stats;
    }

    // The information criteria, from the log-likelihood of normal errors with variances σ²/w.
    const int N = stats.weightedPoints;
    if (N == 0) {
        stats.gaps.push_back("AIC and SC need a point of weight above 0.");
    } else if (!(wrss > 0)) {
        stats.gaps.push_back("AIC and SC are unbounded: the curve passes through every weighted point.");
    } else {
        // Minus twice the log-likelihood with σ² put at wrss / N. Ten points of weight 1 with wrss
        // = 10 give 10 * (1.838 + 1 + 0) = 28.38; with p = 2, AIC is 34.38 and SC 35.29. The 1
        // added to p counts σ² as an estimated quantity.
        const double fit = N * (std::log(2 * std::numbers::pi) + 1 + std::log(wrss / N)) - sumLnWeights;
        stats.aic = Finite(fit + 2.0 * (p + 1));
        stats.schwarzCriterion = Finite(fit + std::log(static_cast<double>(N)) * (p + 1));
    }

    // The residual degrees of freedom are those of the points that take part in the fit.
    if (N <= p) {
        stats.gaps.push_back("s and the standard errors need more points of weight above 0 than parameters (N = " +
                             Count(N) + ", p = " + Count(p) + ").");
        return stats;
    }
    // N is above p here, so the divisor is at least 1: wrss = 12 with N = 8 and p = 2 gives 2.
    const double s2 = wrss / (N - p);
    stats.residualStandardError = Finite(std::sqrt(s2));

    std::vector<JacobianRow> rows;
    bool finite = true;
    for (int i = 0; i < n; ++i) {
        // Column j of the gradient has to belong to estimates[j], since only the index pairs them
        // below. Scaling by √w makes the product of the rows JᵀWJ, and a finite row of weight 0
        // adds nothing to it.
        JacobianRow row = ModelGradient(model, points.PointTime[i], params);
        const double root = std::sqrt(points.PointWeight[i]);
        for (int j = 0; j < p; ++j) {
            row[j] *= root;
            finite = finite && std::isfinite(row[j]);
        }
        rows.push_back(row);
    }
    // The factorisation runs only on finite rows, so an overflow and a singular matrix are
    // reported as different gaps.
    const std::optional<std::array<double, MaxEstimated>> diagonal =
        finite ? InverseGramDiagonal(rows, p) : std::nullopt;
    if (!finite) {
        stats.gaps.push_back("The standard errors need a finite Jacobian; it overflows at these coefficients.");
        return stats;
    }
    if (!diagonal) {
        stats.gaps.push_back("The standard errors need a regular JᵀWJ; it is singular at these coefficients.");
        return stats;
    }
    bool zeroEstimate = false;
    for (int j = 0; j < p; ++j) {
        ParameterEstimate& e = stats.estimates[j];
        // With s² = 2 and a diagonal element of 0.02 the standard error is 0.2, which is 2 % of an
        // estimate of 10.
        e.standardError = Finite(std::sqrt(s2 * (*diagonal)[j]));
        if (e.standardError && e.estimate != 0)
            e.cvPercent = Finite(100 * *e.standardError / e.estimate);
        zeroEstimate = zeroEstimate || e.estimate == 0;
    }
    // One line is enough however many estimates are 0.
    if (zeroEstimate)
        stats.gaps.push_back("CV% needs an estimate other than 0.");
    return stats;
}

}  // namespace kinora
