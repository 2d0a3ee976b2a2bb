#include "report.h"

#include "fault.h"

namespace kinora {

std::string FormatFixed(double value, int width, int decimals)
{
    (void)value;
    (void)decimals;
    return std::string(static_cast<std::size_t>(width), ' ');
}

void ComposeReport(const ReportInput& input, const KinoraState& state, ReportLineSink& sink)
{
    (void)state;
    sink.AppendLine(input.dateLine);
    sink.AppendLine("");
}

}  // namespace kinora
