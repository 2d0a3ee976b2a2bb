#pragma once
// The four compartment models, the three fit criteria and the five coefficients of the model
// equations, with one description of each model: its name, whether it has absorption, and the
// coefficients that its first approximation estimates and its search steps, in the order it steps them.
// Everything that asks which coefficients a model uses reads that description.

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

struct ModelDescription {
    std::string_view name;  // the enumerator's name, for tests, benchmarks and diagnostics
    bool absorption;        // the curve rises from 0 through an absorption phase
    std::span<const Parameter> parameters;
};

namespace model_parameters {
inline constexpr std::array<Parameter, 2> OneCompartment = {Parameter::A, Parameter::Alpha};
inline constexpr std::array<Parameter, 3> OneCompartmentAbsorption = {Parameter::A, Parameter::Alpha,
                                                                      Parameter::Beta};
inline constexpr std::array<Parameter, 4> TwoCompartment = {Parameter::A, Parameter::Alpha, Parameter::B,
                                                            Parameter::Beta};
}  // namespace model_parameters

// By model kind.
inline constexpr std::array<ModelDescription, ModelKindCount> ModelDescriptions = {{
    {"OneCompartment", false, model_parameters::OneCompartment},
    {"OneCompartmentAbsorption", true, model_parameters::OneCompartmentAbsorption},
    {"TwoCompartment", false, model_parameters::TwoCompartment},
    {"TwoCompartmentAbsorption", true, AllParameters},
}};

constexpr const ModelDescription& Describe(ModelKind model) { return ModelDescriptions[static_cast<std::size_t>(model)]; }
constexpr bool HasAbsorption(ModelKind model) { return Describe(model).absorption; }
constexpr std::span<const Parameter> ModelParameters(ModelKind model) { return Describe(model).parameters; }
constexpr bool UsesParameter(ModelKind model, Parameter p)
{
    return std::ranges::find(ModelParameters(model), p) != ModelParameters(model).end();
}

// The criteria's enumerator names, by criterion.
inline constexpr std::array<std::string_view, FitCriterionCount> FitCriterionNames = {"RelativeError", "LeastSquares",
                                                                                      "Chebyshev"};

}  // namespace kinora
