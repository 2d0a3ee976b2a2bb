#pragma once
// Non-compartmental analysis of one concentration profile: the observed peak and last concentration,
// the terminal rate constant λz from a log-linear regression over the last points, the areas under the
// curve and its first moment by the trapezoid rules, and the clearance and volumes these give with
// the dose. No model is assumed.
//
// Units are the program's own: time in min, concentration in mkg/ml, dose in mkg; so areas are in
// mkg*min/ml, clearance in ml/min and volumes in ml. Times of the results are counted from the dose.
//
// How the rows are read:
// - A row without a concentration is below the limit of quantification: before the first positive
//   concentration it counts as 0, after it as missing (no part of any figure).
// - Rows before the dose time are no part of the profile.
// - The areas start at the dose time: from C0 for an IV bolus, from the concentration measured at
//   the dose time for an extravascular dose, or 0 when none was measured there.
// - C0 (IV bolus) is the positive concentration measured at the dose time; when there is none (no row
//   there, or a pre-dose 0), it is back-extrapolated log-linearly from the first two positive points
//   after the dose when they fall, and otherwise it is the first positive concentration.
//
// λz, best fit: ln C regressed on t over the last 3, 4, ... positive points after the dose, taken
// from Tmax on (an IV bolus may include Cmax, an extravascular dose only the points after it). A
// regression whose slope is not negative is no candidate. The candidate with the largest adjusted R²
// is taken, and of the candidates within 1e-4 of that largest value, the one with the most points.
// Hand-chosen points replace the best fit; each must be a positive concentration after the dose.
//
// Every figure is a value or the reason it has none; never an infinity or NaN.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model_kind.h"
#include "core/units.h"

namespace kinora {

// One row of a profile: a time and a measured concentration, or none for a value below the limit of
// quantification.
struct NcaSample {
    double time;
    std::optional<double> concentration;
};

enum class NcaRoute : std::uint8_t { IvBolus, Extravascular };
inline constexpr int NcaRouteCount = 2;
// The routes' names on the command line, by route.
inline constexpr std::array<std::string_view, NcaRouteCount> NcaRouteNames = {"iv", "ev"};

// The route a model stands for: a curve without absorption starts at its peak, as after an IV bolus;
// one with absorption rises first, as after an extravascular dose.
constexpr NcaRoute NcaRouteOf(ModelKind model)
{
    const bool known = static_cast<int>(model) < ModelKindCount;
    return known && HasAbsorption(model) ? NcaRoute::Extravascular : NcaRoute::IvBolus;
}

// Linear trapezoid, or linear where the concentration rises or stays and logarithmic where it falls
// (both ends positive).
enum class AucMethod : std::uint8_t { Linear, LinearUpLogDown };
inline constexpr int AucMethodCount = 2;
// The methods' names on the command line, by method.
inline constexpr std::array<std::string_view, AucMethodCount> AucMethodNames = {"linear", "linear-log"};

struct NcaOptions {
    NcaRoute route = NcaRoute::Extravascular;
    AucMethod aucMethod = AucMethod::Linear;
    std::optional<double> dose;  // mkg; without a positive dose there is no clearance nor volume
    double doseTime = 0;         // min
    // The rows (indices into the samples, in any order, repeats allowed) chosen by hand for λz; none
    // for the best fit.
    std::optional<std::span<const std::size_t>> lambdaZRows;
};

// Every figure, in the order of the summary's columns: first the figures of the usual NCA export,
// then the rest.
enum class NcaFigure : std::uint8_t {
    Cmax,
    Tmax,  // the first time at Cmax
    Tlast,
    Clast,  // the last positive concentration
    LambdaZ,
    LambdaZLower,  // the time of the first λz point
    LambdaZUpper,  // the time of the last λz point
    LambdaZPointCount,
    Rsq,
    RsqAdjusted,
    HalfLife,  // ln 2 / λz
    AucLast,
    AucAll,  // to the last measured row, zeros after Tlast included
    AucInfObs,  // AUClast + Clast / λz
    AucInfPred,  // AUClast + the regression's Clast / λz
    AucPercentExtrapObs,
    AumcLast,
    AumcInfObs,
    MrtLast,
    MrtInfObs,
    ClearanceObs,  // CL, or CL/F for an extravascular dose
    VzObs,  // Vz, or Vz/F
    VssObs,  // IV bolus only: MRT∞ · CL
    Tlag,  // extravascular only: the last time before the first positive concentration
    C0,  // IV bolus only
    LambdaZIntercept,  // ln C of the λz line at the dose time
    Span,  // (upper - lower) / half-life
};
inline constexpr int NcaFigureCount = 27;
// The figures of the usual NCA export, Cmax to Vss_obs, are the first this many.
inline constexpr int NcaExportFigureCount = 23;

struct NcaFigureDescription {
    std::string_view name;  // the column's name
    std::string_view unit;  // in the program's units; empty for a pure number
    bool whole;             // a count
};

// By figure.
inline constexpr std::array<NcaFigureDescription, NcaFigureCount> NcaFigureDescriptions = {{
    {"Cmax", unit_names::Concentration, false},
    {"Tmax", unit_names::Minutes, false},
    {"Tlast", unit_names::Minutes, false},
    {"Clast", unit_names::Concentration, false},
    {"Lambda_z", unit_names::PerMinute, false},
    {"Lambda_z_lower", unit_names::Minutes, false},
    {"Lambda_z_upper", unit_names::Minutes, false},
    {"No_points_lambda_z", "", true},
    {"Rsq", "", false},
    {"Rsq_adjusted", "", false},
    {"HL_Lambda_z", unit_names::Minutes, false},
    {"AUClast", unit_names::Area, false},
    {"AUCall", unit_names::Area, false},
    {"AUCINF_obs", unit_names::Area, false},
    {"AUCINF_pred", unit_names::Area, false},
    {"AUC_Percentage_Extrap_obs", "%", false},
    {"AUMClast", unit_names::Moment, false},
    {"AUMCINF_obs", unit_names::Moment, false},
    {"MRTlast", unit_names::Minutes, false},
    {"MRTINF_obs", unit_names::Minutes, false},
    {"Cl_obs", unit_names::MillilitresPerMinute, false},
    {"Vz_obs", unit_names::Millilitres, false},
    {"Vss_obs", unit_names::Millilitres, false},
    {"Tlag", unit_names::Minutes, false},
    {"C0", unit_names::Concentration, false},
    {"Lambda_z_intercept", "", false},
    {"Span", "", false},
}};

constexpr const NcaFigureDescription& Describe(NcaFigure figure)
{
    return NcaFigureDescriptions[static_cast<std::size_t>(figure)];
}

// The figure's column header: its name and its unit in parentheses, "AUClast (mkg*min/ml)", or the
// name alone for a pure number.
std::string NcaColumnHeader(NcaFigure figure);

// Why a figure has no value.
enum class NcaReason : std::uint8_t {
    None,
    NoMeasuredConcentration,
    NoPositiveConcentration,
    IvBolusOnly,
    ExtravascularOnly,
    TooFewPoints,
    NotDeclining,
    ChosenPointUnusable,
    NoDose,
    DivisionByZero,    // the arithmetic faults, in the program's usual words
    InvalidOperation,
    Overflow,
};

// The reason in words: "fewer than 3 points for λz", "no dose", ...
std::string_view NcaReasonText(NcaReason reason);

struct NcaValue {
    std::optional<double> value;  // always finite
    NcaReason reason = NcaReason::None;  // when there is no value
};

struct NcaResult {
    std::array<NcaValue, NcaFigureCount> figures;
    // The rows (indices into the samples) of the λz regression, in time order; empty without λz.
    std::vector<std::size_t> lambdaZRows;

    const NcaValue& operator[](NcaFigure figure) const { return figures[static_cast<std::size_t>(figure)]; }
    NcaValue& operator[](NcaFigure figure) { return figures[static_cast<std::size_t>(figure)]; }
};

// Whether a row can be one of the λz points: a positive concentration measured after the dose.
bool UsableForLambdaZ(const NcaSample& sample, double doseTime);

// The analysis of one profile. The rows may come in any order; rows of equal time keep theirs.
NcaResult ComputeNca(std::span<const NcaSample> samples, const NcaOptions& options);

}  // namespace kinora
