#pragma once
// The experiment typed on the main panel, its numeric copy, the parameter set of the model equations,
// and the rules by which the point table is counted, checked and converted.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kinora {

inline constexpr int MaxPoints = 10;
inline constexpr int RequiredRows = 4;  // rows 1..4 must always be filled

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

// The model group's and criterion group's item captions, by index.
inline constexpr std::array<const char*, ModelKindCount> ModelCaptions = {
    "1 Vol, No adsorption", "1 Vol, with adsorption", "2 Vol, No adsorption", "2 Vol, with adsorption"};
inline constexpr std::array<const char*, FitCriterionCount> CriterionCaptions = {
    "Наим.отн. погреш.", "Наим. квадраты", "Чебышева"};

// The numeric side of the experiment. Arrays are indexed from 0: point i lives at [i - 1].
struct Experiment {
    std::array<double, MaxPoints> PointTime{};
    std::array<double, MaxPoints> PointConc{};
    std::array<double, MaxPoints> PointWeight{};
    std::uint8_t PointCount = 0;
    double MaxTime = 0;
    double MaxConc = 0;
};

// The five coefficients of the model equations, and their order on the panel.
enum class Parameter : std::uint8_t { A, Alpha, B, Beta, K };
inline constexpr int ParameterCount = 5;
inline constexpr std::array<Parameter, ParameterCount> AllParameters = {
    Parameter::A, Parameter::Alpha, Parameter::B, Parameter::Beta, Parameter::K};

struct ParameterSet {
    double ParamA = 0;
    double ParamAlpha = 0;
    double ParamB = 0;
    double ParamBeta = 0;
    double ParamK = 0;

    double& operator[](Parameter p)
    {
        switch (p) {
        case Parameter::A: return ParamA;
        case Parameter::Alpha: return ParamAlpha;
        case Parameter::B: return ParamB;
        case Parameter::Beta: return ParamBeta;
        case Parameter::K: break;
        }
        return ParamK;
    }
    double operator[](Parameter p) const { return const_cast<ParameterSet&>(*this)[p]; }
    friend bool operator==(const ParameterSet&, const ParameterSet&) = default;
};

// The whole shared state: one instance, owned by the main panel for the life of the process.
struct KinoraState {
    Experiment experiment;
    ParameterSet params;
    ModelKind CurveModel = ModelKind::OneCompartment;
};

// The start-up defaults set by the main panel's creation handler.
KinoraState DefaultState();

// The texts of the point table, row by row (row k at [k - 1]).
struct PointRowText {
    std::string time;
    std::string conc;
    std::string weight;
    bool complete() const { return !time.empty() && !conc.empty(); }
    friend bool operator==(const PointRowText&, const PointRowText&) = default;
};
using PointTableText = std::array<PointRowText, MaxPoints>;

// Number of rows in use: one less than the lowest incomplete row among rows 5..10, or 10.
std::uint8_t CountPointRows(const PointTableText& table);

// Whether rows 1..4 are complete. The caller shows RowsIncompleteMessage when they are not.
bool FirstRowsFilled(const PointTableText& table);
inline constexpr const char* RowsIncompleteMessage = "Первые 4 ряда должны быть заполнены";

enum class ReadOutcome { Read, RowsIncomplete };

// Counts the rows into `experiment.PointCount`, checks rows 1..4 and converts rows 1..PointCount into
// the points and the maxima. A text that does not convert throws, leaving what was read before it.
ReadOutcome ReadPointTable(const PointTableText& table, char decimalSeparator, Experiment& experiment);

// The first step of reading the weights: every empty weight text becomes "1", all ten rows.
// Returns whether any text was filled.
bool FillEmptyWeights(PointTableText& table);

// The second step: converts the weights of rows 1..PointCount into `experiment.PointWeight`.
void ReadPointWeights(const PointTableText& table, char decimalSeparator, Experiment& experiment);

// A real number typed by the user: blanks, an optional sign, digits with at most one `decimalSeparator`
// (either side of it may be empty, so a lone separator reads as 0), an optional exponent, blanks.
// Anything else, and a value beyond double's range, throws "'%s' is not a valid floating point value".
double ParseReal(std::string_view text, char decimalSeparator);

// A signed 32-bit whole number with optional leading blanks and sign, nothing after the digits.
// Anything else throws "'%s' is not a valid integer value".
std::int32_t ParseInteger(std::string_view text);
std::optional<std::int32_t> TryParseInteger(std::string_view text);

// The panel's fixed-point display of the parameters.
struct ParameterDisplay {
    Parameter parameter;
    int spinEditor;  // 1..5
    double DisplayScale;
};
inline constexpr std::array<ParameterDisplay, ParameterCount> ParameterDisplays = {{
    {Parameter::A, 1, 1000.0},
    {Parameter::Alpha, 2, 1000000.0},
    {Parameter::B, 3, 1000.0},
    {Parameter::Beta, 4, 1000000.0},
    {Parameter::K, 5, 1000000.0},
}};
double DisplayScale(Parameter p);

inline constexpr std::int32_t SpinMinimum = 0;
inline constexpr std::int32_t SpinMaximum = 100000000;

// TakeParameter: the value a spin editor's text gives its parameter (a text that is not a whole number
// counts as 0).
double TakenValue(std::string_view spinText, Parameter p);

// PublishParameter: the whole number a spin editor shows for a parameter value, rounded halves to even
// and clamped to the editor's range. Beyond signed 32 bits "Range check error", beyond 64 bits the
// rounding itself fails with "Invalid floating point operation".
std::int32_t PublishedValue(double value, Parameter p);

}  // namespace kinora
