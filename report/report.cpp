#include "report/report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "core/fault.h"
#include "core/model.h"
#include "core/number_text.h"
#include "core/pk_parameters.h"

namespace kinora {

namespace {

// The 18 significant digits of `magnitude` (>= 0) and the power of ten of the first one:
// magnitude ~ d0.d1d2...d17 x 10^exponent.
struct DecimalExpansion {
    std::array<char, 18> digits{};
    int exponent = 0;
};

DecimalExpansion Expand(double magnitude)
{
    // "%.17e" gives exactly 18 significant digits, correctly rounded: "d.ddddddddddddddddde+XX".
    char text[40];
    std::snprintf(text, sizeof text, "%.17e", magnitude);
    DecimalExpansion e;
    e.digits[0] = text[0];
    std::copy_n(text + 2, 17, e.digits.begin() + 1);
    e.exponent = std::atoi(text + 20);
    return e;
}

// Adds one to a string of decimal digits, growing it on a carry out of the first digit.
void Increment(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

std::string PadLeft(std::string text, int width)
{
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// " 1.2E+0040": sign or blank, two significant digits, a signed four-digit exponent.
std::string ExponentForm(bool negative, const DecimalExpansion& e)
{
    std::string digits(e.digits.begin(), e.digits.begin() + 2);
    int exponent = e.exponent;
    if (e.digits[2] >= '5') {
        Increment(digits);
        if (digits.size() > 2) {  // 9.95 became 10.0
            digits.pop_back();
            ++exponent;
        }
    }
    char text[24];
    std::snprintf(text, sizeof text, "%c%c.%cE%c%04d", negative ? '-' : ' ', digits[0], digits[1],
                  exponent < 0 ? '-' : '+', std::abs(exponent));
    return text;
}

// The whole number round(magnitude x 10^decimals), half away from zero on the 18-digit expansion.
std::string ScaledDigits(const DecimalExpansion& e, int decimals)
{
    const int kept = e.exponent + decimals + 1;  // how many of the 18 digits lie at or above 10^-decimals
    const int available = static_cast<int>(e.digits.size());
    if (kept >= available)
        return std::string(e.digits.begin(), e.digits.end()) + std::string(static_cast<std::size_t>(kept - available), '0');
    if (kept < 0)
        return "0";
    std::string digits = kept == 0 ? std::string("0") : std::string(e.digits.begin(), e.digits.begin() + kept);
    if (e.digits[static_cast<std::size_t>(kept)] >= '5')
        Increment(digits);
    return digits;
}

}  // namespace

std::string FormatFixed(double value, int width, int decimals)
{
    if (!std::isfinite(value))
        throw Fault(std::isnan(value) ? FaultKind::InvalidOperation : FaultKind::Overflow);
    decimals = std::max(decimals, 0);
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    const DecimalExpansion expansion = Expand(magnitude);
    if (magnitude >= 1e36)  // 1e36 is the first double at or above 10^36
        return PadLeft(ExponentForm(negative, expansion), width);

    std::string digits = ScaledDigits(expansion, decimals);
    const std::size_t fraction = static_cast<std::size_t>(decimals);
    if (digits.size() < fraction + 1)
        digits.insert(0, fraction + 1 - digits.size(), '0');
    if (fraction > 0)
        digits.insert(digits.size() - fraction, 1, '.');
    if (negative)
        digits.insert(0, 1, '-');
    return PadLeft(std::move(digits), width);
}

namespace {

using Q = PkQuantity;

// How a quantity is written: its field width and decimals.
struct NumberFormat {
    int width;
    int decimals;
};

constexpr NumberFormat TimeFormat{4, 0};
constexpr NumberFormat ConcentrationFormat{4, 2};
constexpr NumberFormat AmountFormat{6, 3};  // coefficients A and B, half-lives, maxima, volumes, clearances
constexpr NumberFormat RateFormat{8, 5};
constexpr NumberFormat AreaFormat{8, 1};  // the area under the curve and the mean residence times

std::string Format(double value, NumberFormat f) { return FormatFixed(value, f.width, f.decimals); }

NumberFormat QuantityFormat(PkQuantity q)
{
    switch (q) {
    case Q::AbsorptionRate:
    case Q::EliminationRate:
    case Q::K21:
    case Q::K12:
        return RateFormat;
    case Q::AreaUnderCurve:
    case Q::MeanResidenceTime:
    case Q::MeanResidenceTimeFrom:
        return AreaFormat;
    default:
        return AmountFormat;
    }
}

// A parameter line's label, by quantity; the trailing blanks are part of the layout.
constexpr std::array<std::string_view, static_cast<std::size_t>(Q::MeanResidenceTimeFrom)> QuantityLabels = {
    "Half-resorption period, min     ",              // HalfLifeAbsorption
    "Half-distribution period, min     ",            // HalfLifeDistribution
    "Half-elimination period, min     ",             // HalfLifeElimination
    "Resorption constanta             ",             // AbsorptionRate
    "Elimination constanta            ",             // EliminationRate
    "K21                              ",             // K21
    "K12                              ",             // K12
    "Time maximum concentr.receive, min     ",       // TimeOfMaximum
    "Maximum concentration, mkg/ml     ",            // MaximumConcentration
    "Distribution volume, ml           ",            // DistributionVolume
    "Distribution volume in centr.camera, ml    ",   // CentralVolume
    "Kinetical distribution volume, ml    ",         // KineticVolume
    "Stationary distribution volume, ml    ",        // StationaryVolume
    "Clirens, ml/min                  ",             // Clearance
    "Clirens 2, ml/min                 ",            // Clearance2
    "Area under curve                 ",             // AreaUnderCurve
    "MRT                              ",             // MeanResidenceTime
};

// The labels that one model words or pads otherwise; the partial MRT's label is built from its start
// time (MrtFromLabel).
struct LabelOfModel {
    ModelKind model;
    PkQuantity quantity;
    std::string_view label;
};
constexpr std::array LabelsOfModels = {
    LabelOfModel{ModelKind::OneCompartment, Q::DistributionVolume, "Distribution volume, ml          "},
    LabelOfModel{ModelKind::TwoCompartmentAbsorption, Q::MeanResidenceTime, "MRT (0-Infinity)                 "},
};

std::string_view QuantityLabel(ModelKind model, PkQuantity quantity)
{
    for (const LabelOfModel& own : LabelsOfModels)
        if (own.model == model && own.quantity == quantity)
            return own.label;
    const auto index = static_cast<std::size_t>(quantity);
    return index < QuantityLabels.size() ? QuantityLabels[index] : std::string_view();
}

std::string CoefficientLine(ModelKind model, const ParameterSet& p)
{
    const ModelDescription& description = Describe(model);
    std::string line;
    std::size_t i = 0;
    for (Parameter parameter : description.parameters) {
        line += std::string(description.prefixes[i++]) + Format(p[parameter], IsRate(parameter) ? RateFormat : AmountFormat);
    }
    return line;
}

std::string MrtFromLabel(std::string_view mrtStartText)
{
    return "MRT (" + std::string(mrtStartText) + "-Infinity)" + std::string(14, ' ');
}

// Turns each derived quantity into its report line the moment it arrives.
class ParameterLines final : public PkParameterSink {
public:
    ParameterLines(ModelKind model, std::string_view mrtStartText, ReportLineSink& sink, PkParameterSink* values)
        : model_(model), mrtStartText_(mrtStartText), sink_(sink), values_(values)
    {
    }

    void Receive(PkQuantity quantity, double value) override
    {
        std::string line = Label(quantity) + Format(value, QuantityFormat(quantity));
        if (values_ != nullptr)
            values_->Receive(quantity, value);
        sink_.AppendLine(line);
    }

private:
    std::string Label(PkQuantity quantity) const
    {
        if (quantity == Q::MeanResidenceTimeFrom)
            return MrtFromLabel(mrtStartText_);
        return std::string(QuantityLabel(model_, quantity));
    }

    ModelKind model_;
    std::string_view mrtStartText_;
    ReportLineSink& sink_;
    PkParameterSink* values_;  // the optional second consumer of the quantities
};

constexpr std::string_view ColumnGap = "           ";  // 11 blanks between the columns of the point table

// A row without a concentration shows this in the experiment's column.
constexpr std::string_view BelowLimitShown = "BLQ";

// What follows a row of the point table that is no point of the fit.
std::string_view NotFittedMark(RowKind kind)
{
    switch (kind) {
    case RowKind::Measured: break;
    case RowKind::PreDose: return "   not fitted: pre-dose";
    case RowKind::BelowLimit: return "   not fitted: below the limit of quantification";
    case RowKind::Dosing: return "   not fitted: dose";
    }
    return {};
}

}  // namespace

void ComposeReport(const ReportInput& input, const KinoraState& state, ReportLineSink& sink,
                   PkParameterSink* quantities)
{
    sink.AppendLine(input.dateLine);
    sink.AppendLine("");
    const std::int32_t dose = ParseInteger(input.doseText);

    const ModelDescription& model = Describe(input.model);
    for (const std::string_view line : {"                                 REPORT",
                                        "                    about pharmacoconetical research",
                                        "                   of ...............................", ""})
        sink.AppendLine(line);
    sink.AppendLine(model.reportTitle);
    sink.AppendLine("");
    sink.AppendLine("Doza      " + input.doseText + " mkg");
    sink.AppendLine("");
    sink.AppendLine(model.equation);
    sink.AppendLine(CoefficientLine(input.model, state.params));
    for (const std::string_view line : {"", "             PARAMETERS", "", "   TIME       EXPERIMENT     EQUATION"})
        sink.AppendLine(line);

    // The rows as the last fitting step read them, not as the table shows them now; those left out of
    // the fit stand in their places, marked.
    const Experiment& experiment = state.experiment;
    for (const ExperimentRow& row : ExperimentRows(experiment)) {
        const double computed = ModelValue(input.model, row.time, state.params);
        const std::string measured = row.concentration ? Format(*row.concentration, ConcentrationFormat)
                                                       : PadLeft(std::string(BelowLimitShown), ConcentrationFormat.width);
        sink.AppendLine(Format(row.time, TimeFormat) + std::string(ColumnGap) + measured + std::string(ColumnGap) +
                        Format(computed, ConcentrationFormat) + std::string(NotFittedMark(row.kind)));
    }
    for (const std::string_view line : {"", "", "      PHARMAKOKINETIC`S PARAMETERS", ""})
        sink.AppendLine(line);

    const int points = experiment.PointCount;
    const double lastPointTime = points > 0 ? experiment.PointTime[static_cast<std::size_t>(points - 1)] : 0.0;
    ParameterLines parameterLines(input.model, input.mrtStartText, sink, quantities);
    ComputePkParameters(
        input.model, state.params, lastPointTime, dose,
        [&input] { return ParseMrtStartTime(input.mrtStartText); }, parameterLines);

    sink.AppendLine("");
    sink.AppendLine(std::string(57, '='));
}

}  // namespace kinora
