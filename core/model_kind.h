#pragma once
// The four compartment models, the three fit criteria and the five coefficients of the model
// equations, with one description of each model: its name and caption, whether it has absorption, the
// coefficients that its first approximation estimates and its search steps, in the order it steps them,
// its texts in the report and on the panel, and its derived quantities. Everything that asks any of these
// of a model reads that description.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kinora {

enum class ModelKind : std::uint8_t {
    OneCompartment = 0,
    OneCompartmentAbsorption = 1,
    TwoCompartment = 2,
    TwoCompartmentAbsorption = 3,
};
inline constexpr int ModelKindCount = 4;

enum class FitCriterion : std::uint8_t {
    RelativeError = 0,
    LeastSquares = 1,
    Chebyshev = 2,
};
inline constexpr int FitCriterionCount = 3;

// The five coefficients of the model equations, and their order on the panel.
enum class Parameter : std::uint8_t { A, Alpha, B, Beta, K };
inline constexpr int ParameterCount = 5;
inline constexpr std::array<Parameter, ParameterCount> AllParameters = {
    Parameter::A, Parameter::Alpha, Parameter::B, Parameter::Beta, Parameter::K};

// One description of each coefficient: an amplitude (mkg/ml) or a rate (1/min) of the curve, its name
// in files and its symbol in the windows.
enum class CoefficientKind : std::uint8_t { Amplitude, Rate };
struct CoefficientDescription {
    Parameter parameter;
    CoefficientKind kind;
    std::string_view name;  // ASCII, as the study's summary heads its columns
    const char* symbol;     // UTF-8, as the fit statistics name it
};
// By Parameter.
inline constexpr std::array<CoefficientDescription, ParameterCount> Coefficients = {{
    {Parameter::A, CoefficientKind::Amplitude, "A", "A"},
    {Parameter::Alpha, CoefficientKind::Rate, "alpha", "α"},
    {Parameter::B, CoefficientKind::Amplitude, "B", "B"},
    {Parameter::Beta, CoefficientKind::Rate, "beta", "β"},
    {Parameter::K, CoefficientKind::Rate, "k", "k"},
}};
constexpr const CoefficientDescription& Describe(Parameter p) { return Coefficients[static_cast<std::size_t>(p)]; }
constexpr bool IsRate(Parameter p) { return Describe(p).kind == CoefficientKind::Rate; }

// The rates of the curves, in the order the models take them up: a model's curve depends on the first
// CurveRateCount of them, the rates among its coefficients.
inline constexpr auto CurveRates = [] {
    std::array<Parameter, std::ranges::count_if(Coefficients, [](const CoefficientDescription& c) {
                              return c.kind == CoefficientKind::Rate;
                          })>
        rates{};
    std::size_t n = 0;
    for (const CoefficientDescription& c : Coefficients)
        if (c.kind == CoefficientKind::Rate)
            rates[n++] = c.parameter;
    return rates;
}();

// The quantities derived from a fitted parameter set, as the report lists them.
enum class PkQuantity : std::uint8_t {
    HalfLifeAbsorption,
    HalfLifeDistribution,
    HalfLifeElimination,
    AbsorptionRate,
    EliminationRate,
    K21,
    K12,
    TimeOfMaximum,
    MaximumConcentration,
    DistributionVolume,
    CentralVolume,
    KineticVolume,
    StationaryVolume,
    Clearance,
    Clearance2,
    AreaUnderCurve,
    MeanResidenceTime,
    MeanResidenceTimeFrom,
};

// One run of the formula picture's text: on the line, or raised as an exponent. UTF-8.
struct FormulaPiece {
    const char* text;
    bool exponent;
};

struct ModelDescription {
    std::string_view name;  // the enumerator's name, for tests, benchmarks and diagnostics
    const char* caption;    // the panel's item for it; the fit statistics name the model by it too
    bool absorption;        // the curve rises from 0 through an absorption phase
    // The coefficients its first approximation estimates and its search steps, in the order it steps them.
    std::span<const Parameter> parameters;
    std::string_view reportTitle;                // the report's model line
    std::string_view equation;                   // the report's line before the coefficients
    std::span<const std::string_view> prefixes;  // what stands before each coefficient on the report's line
    std::span<const FormulaPiece> formula;       // the panel's picture of the equation
    std::span<const PkQuantity> quantities;      // the derived quantities, in the order computed and reported
};
// Its curve and the curve's gradient stand side by side in core/model.h.

namespace model_description {
using P = Parameter;
using Q = PkQuantity;

inline constexpr std::array<Parameter, 2> OneCompartmentParameters = {P::A, P::Alpha};
inline constexpr std::array<std::string_view, 2> OneCompartmentPrefixes = {"       A = ", "   a = "};
inline constexpr std::array<FormulaPiece, 2> OneCompartmentFormula = {{{"C= A*e", false}, {"−ατ", true}}};
inline constexpr std::array OneCompartmentQuantities = {Q::HalfLifeElimination, Q::EliminationRate,
                                                        Q::DistributionVolume, Q::Clearance, Q::AreaUnderCurve};

inline constexpr std::array<Parameter, 3> OneCompartmentAbsorptionParameters = {P::A, P::Alpha, P::Beta};
inline constexpr std::array<std::string_view, 3> OneCompartmentAbsorptionPrefixes = {"       A = ", "   a = ",
                                                                                      "    b= "};
inline constexpr std::array<FormulaPiece, 5> OneCompartmentAbsorptionFormula = {
    {{"C= A*(e", false}, {"−ατ", true}, {" − e", false}, {"−βτ", true}, {")", false}}};
inline constexpr std::array OneCompartmentAbsorptionQuantities = {
    Q::HalfLifeAbsorption, Q::HalfLifeElimination,  Q::AbsorptionRate, Q::EliminationRate, Q::TimeOfMaximum,
    Q::MaximumConcentration, Q::DistributionVolume, Q::Clearance,      Q::AreaUnderCurve};

inline constexpr std::array<Parameter, 4> TwoCompartmentParameters = {P::A, P::Alpha, P::B, P::Beta};
inline constexpr std::array<std::string_view, 4> TwoCompartmentPrefixes = {"       A = ", "   a = ", "    B = ",
                                                                            "   b= "};
inline constexpr std::array<FormulaPiece, 4> TwoCompartmentFormula = {
    {{"C= A*e", false}, {"−ατ", true}, {" + B*e", false}, {"−βτ", true}}};
inline constexpr std::array TwoCompartmentQuantities = {
    Q::HalfLifeDistribution, Q::HalfLifeElimination, Q::K21,       Q::EliminationRate,
    Q::K12,                  Q::CentralVolume,       Q::KineticVolume, Q::StationaryVolume,
    Q::Clearance,            Q::AreaUnderCurve,      Q::MeanResidenceTime};

inline constexpr std::array<std::string_view, 5> TwoCompartmentAbsorptionPrefixes = {"A = ", "   a = ", "    B = ",
                                                                                      "   b= ", "   k= "};
inline constexpr std::array<FormulaPiece, 6> TwoCompartmentAbsorptionFormula = {
    {{"C= A*e", false}, {"−ατ", true}, {" + B*e", false}, {"−βτ", true}, {" − (A+B)*e", false}, {"−κτ", true}}};
inline constexpr std::array TwoCompartmentAbsorptionQuantities = {
    Q::TimeOfMaximum,    Q::MaximumConcentration, Q::HalfLifeAbsorption, Q::HalfLifeDistribution,
    Q::HalfLifeElimination, Q::K21,               Q::EliminationRate,    Q::K12,
    Q::CentralVolume,    Q::StationaryVolume,     Q::KineticVolume,      Q::Clearance,
    Q::Clearance2,       Q::AreaUnderCurve,       Q::MeanResidenceTime,  Q::MeanResidenceTimeFrom};
}  // namespace model_description

// By model kind. The blanks of the report's texts are part of its layout.
inline constexpr std::array<ModelDescription, ModelKindCount> ModelDescriptions = {{
    {"OneCompartment", "1 Vol, No adsorption", false, model_description::OneCompartmentParameters,
     "1-part model WITHOUT resorption", "Corelation parameters of equation C=A*exp(-at)",
     model_description::OneCompartmentPrefixes, model_description::OneCompartmentFormula,
     model_description::OneCompartmentQuantities},
    {"OneCompartmentAbsorption", "1 Vol, with adsorption", true,
     model_description::OneCompartmentAbsorptionParameters, "1-part model WITH resorption",
     "Corelation parameters of equation C=A*(exp(-at)-exp(-bt))", model_description::OneCompartmentAbsorptionPrefixes,
     model_description::OneCompartmentAbsorptionFormula, model_description::OneCompartmentAbsorptionQuantities},
    {"TwoCompartment", "2 Vol, No adsorption", false, model_description::TwoCompartmentParameters,
     "2-part model WITHOUT resorption", "Corelation parameters of equation C=A*exp(-at)+B*exp(-bt)",
     model_description::TwoCompartmentPrefixes, model_description::TwoCompartmentFormula,
     model_description::TwoCompartmentQuantities},
    {"TwoCompartmentAbsorption", "2 Vol, with adsorption", true, AllParameters, "2-part model WITH resorption",
     "Corelation parameters of equation C=A*exp(-at)+B*exp(-bt)-(A+B)*exp(-kt)",
     model_description::TwoCompartmentAbsorptionPrefixes, model_description::TwoCompartmentAbsorptionFormula,
     model_description::TwoCompartmentAbsorptionQuantities},
}};
static_assert(std::ranges::all_of(ModelDescriptions, [](const ModelDescription& d) {
    return d.prefixes.size() == d.parameters.size();
}), "every coefficient of a model has its place on the report's line");

constexpr const ModelDescription& Describe(ModelKind model) { return ModelDescriptions[static_cast<std::size_t>(model)]; }
constexpr bool HasAbsorption(ModelKind model) { return Describe(model).absorption; }
constexpr std::span<const Parameter> ModelParameters(ModelKind model) { return Describe(model).parameters; }
constexpr bool UsesParameter(ModelKind model, Parameter p)
{
    return std::ranges::find(ModelParameters(model), p) != ModelParameters(model).end();
}
constexpr int CurveRateCount(ModelKind model)
{
    return static_cast<int>(std::ranges::count_if(ModelParameters(model), IsRate));
}

// The criteria's enumerator names, by criterion.
inline constexpr std::array<std::string_view, FitCriterionCount> FitCriterionNames = {"RelativeError", "LeastSquares",
                                                                                      "Chebyshev"};

}  // namespace kinora
