#pragma once
// Composing the plain-text report of a fit. No toolkit: the lines go to a sink.

#include <cstdint>
#include <string>
#include <string_view>

#include "experiment.h"

namespace kinora {

// A number in fixed-point notation with `decimals` digits after ".", padded on the left to `width`
// and never cut; from 10^36 up in the ten-character exponent form.
std::string FormatFixed(double value, int width, int decimals);

class ReportLineSink {
public:
    virtual ~ReportLineSink() = default;
    virtual void AppendLine(std::string_view line) = 0;
};

struct ReportInput {
    ModelKind model = ModelKind::OneCompartment;  // the model selected on the panel
    std::string dateLine;                         // the local date and time, as the locale writes them
    std::string doseText;                         // as typed
    std::string mrtStartText;                     // as typed
};

// Appends the report's lines one by one, from the date line on. A failure throws and leaves the lines
// appended before it.
void ComposeReport(const ReportInput& input, const KinoraState& state, ReportLineSink& sink);

}  // namespace kinora
