#pragma once
// Composing the plain-text report of a fit. No toolkit: the lines go to a sink.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/experiment.h"
#include "core/pk_parameters.h"

namespace kinora {

// A number in fixed-point notation with `decimals` digits after "." (whatever the locale), padded on
// the left to `width` and never cut. The value is first expanded to 18 significant digits, then cut
// after the last decimal, a following 5 or more rounding the magnitude up; a negative value keeps its
// minus sign even when every printed digit is 0. From 10^36 up it takes the ten-character exponent
// form " 1.2E+0040". A value that is not finite throws the fault it stands for.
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

// Appends the report's lines one by one, from the date line on, each as soon as its value is known.
// A failure (a dose that is no whole number, a fault in a row's equation value or in the derived
// quantities, a bad MRT start text) throws and leaves the lines appended before it.
// When `quantities` is given, each derived quantity goes to it too, by its identity and unrounded,
// just before its line is appended: it hears exactly the quantities whose lines the report holds, in
// report order, and none when the report stops before them.
void ComposeReport(const ReportInput& input, const KinoraState& state, ReportLineSink& sink,
                   PkParameterSink* quantities = nullptr);

}  // namespace kinora
