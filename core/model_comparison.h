#pragma once
// Comparing fits of one subject: the choice of a model by an information criterion among the fits that
// ended ok with identifiable estimates, the extra-sum-of-squares F test of a model against the one
// nested in it, and how far the estimates of one model move when the fit criterion changes. Every
// figure is a finite value or says why there is none.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fit_statistics.h"
#include "core/model_kind.h"
#include "core/pk_parameters.h"

namespace kinora {

// A finite value, or why there is none.
struct Computed {
    std::optional<double> value;
    std::string whyNot;  // empty when there is a value
};

// The figures of one fit that a comparison reads.
struct FitFigures {
    ModelKind model = ModelKind::OneCompartment;
    bool ok = false;         // the fit ran to its end (no advice, no fault)
    int weightedPoints = 0;  // N, the points of weight above 0
    int parameters = 0;      // p, the model's estimated coefficients
    std::optional<double> wrss;
    std::optional<double> aic;               // with k = p + 1, the variance counted, as R's AIC() of nls
    std::optional<double> schwarzCriterion;  // SC (BIC), k = p + 1 as well
    std::vector<std::optional<double>> cvPercent;  // per estimated coefficient, in the model's search order
};

// The figures of a fit as its least-squares statistics give them.
FitFigures FiguresOf(bool ok, const FitStatistics& statistics);

// AICc = AIC + 2k(k + 1)/(N − k − 1) with k = p + 1, the same count of parameters as AIC's; none when
// N − k − 1 ≤ 0 or the fit has no AIC.
Computed CorrectedAic(const FitFigures& fit);

// The largest |CV%| of the estimates; none when one of them has no CV%.
Computed LargestCvPercent(const FitFigures& fit);

// The figure a model is chosen by.
enum class ChoiceFigure : std::uint8_t { Aic, Aicc, Sc };
inline constexpr int ChoiceFigureCount = 3;
// Their names as the comparison shows them, by figure.
inline constexpr std::array<std::string_view, ChoiceFigureCount> ChoiceFigureNames = {"AIC", "AICc", "SC"};

inline constexpr double DefaultMaxCvPercent = 100;

struct ChoiceRule {
    ChoiceFigure figure = ChoiceFigure::Aic;
    // An estimate is identifiable when its |CV%| is below this; a CV% that cannot be computed is not.
    double maxCvPercent = DefaultMaxCvPercent;
};

// The fit's figure `figure`.
Computed FigureOf(const FitFigures& fit, ChoiceFigure figure);

enum class Candidacy : std::uint8_t {
    Candidate,        // ok, identifiable, with the figure
    NotOk,            // the fit did not end ok
    NotIdentifiable,  // an estimate's CV% is not below the threshold or cannot be computed
    NoFigure,         // the choice figure cannot be computed
};

struct CandidateVerdict {
    ModelKind model = ModelKind::OneCompartment;
    Candidacy candidacy = Candidacy::NotOk;
    std::optional<double> figure;           // the choice figure, whenever it can be computed
    std::optional<Parameter> unidentified;  // the first estimate that is not identifiable
    std::string whyNot;                     // empty for a candidate
};

struct ModelChoice {
    std::optional<ModelKind> chosen;
    std::string whyNone;                     // empty when a model is chosen
    std::vector<CandidateVerdict> verdicts;  // one per fit, in the order given
};

// Of the fits of one subject under one criterion, the candidate with the lowest figure; on a tie the one
// with fewer coefficients, then the lower model number.
ModelChoice ChooseModel(std::span<const FitFigures> fits, const ChoiceRule& rule = {});

// The nested pairs: the smaller model is the larger one with B = 0.
inline constexpr std::array<std::pair<ModelKind, ModelKind>, 2> NestedPairs = {{
    {ModelKind::OneCompartment, ModelKind::TwoCompartment},
    {ModelKind::OneCompartmentAbsorption, ModelKind::TwoCompartmentAbsorption},
}};

// The model nested in `larger`, if it has one.
std::optional<ModelKind> NestedIn(ModelKind larger);

struct NestedFTest {
    ModelKind smaller = ModelKind::OneCompartment;
    ModelKind larger = ModelKind::TwoCompartment;
    int numeratorDf = 0;    // p_large − p_small
    int denominatorDf = 0;  // N − p_large
    // ((WRSS_small − WRSS_large)/(p_large − p_small)) / (WRSS_large/(N − p_large)). Below 0 when the larger
    // model fits worse; its p value is then 1.
    Computed f;
    Computed pValue;  // P(F > f) under the F distribution with the two degrees of freedom
};

// The extra-sum-of-squares F test of `larger` against `smaller`, a nested pair fitted to the same points.
NestedFTest CompareNested(const FitFigures& smaller, const FitFigures& larger);

// P(X > f) for X of the F distribution with d1 and d2 degrees of freedom (both above 0); none only
// when the arguments are out of range or the series does not settle.
std::optional<double> FUpperTail(double f, double d1, double d2);

// The regularized incomplete beta function I_x(a, b) for 0 ≤ x ≤ 1 and a, b above 0.
std::optional<double> RegularizedIncompleteBeta(double x, double a, double b);

// One model's estimates under one criterion: its coefficients and the derived quantities it reached.
struct CriterionEstimates {
    FitCriterion criterion = FitCriterion::RelativeError;
    std::array<std::optional<double>, ParameterCount> coefficients;     // by Parameter; none where not fitted
    std::vector<std::pair<PkQuantity, double>> quantities;              // as computed, in any order
};

// (max − min)/|median| of the values; none with fewer than two values or a median of 0.
Computed RelativeSpread(std::span<const double> values);

template <typename Key>
struct SpreadRow {
    Key key;
    std::array<std::optional<double>, FitCriterionCount> values;  // by criterion
    Computed spread;
};

struct CriterionSpread {
    ModelKind model = ModelKind::OneCompartment;
    std::vector<SpreadRow<Parameter>> coefficients;  // the model's coefficients, in its search order
    std::vector<SpreadRow<PkQuantity>> quantities;   // the model's derived quantities, in report order
};

// How far each coefficient and derived quantity of `model` moves across the criteria in `fits`; a
// criterion given twice counts once, with its first estimates.
CriterionSpread SpreadAcrossCriteria(ModelKind model, std::span<const CriterionEstimates> fits);

}  // namespace kinora
