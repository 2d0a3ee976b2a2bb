// The report composed for random states: a whole report, or a partial one ended by one of its faults,
// and never an infinite or NaN number on any line.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "core/fault.h"
#include "report/report.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

class CheckedLines final : public kinora::ReportLineSink {
public:
    void AppendLine(std::string_view line) override
    {
        std::string lower(line);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.find("inf") != std::string::npos && lower.find("-infinity)") == std::string::npos)
            kinora::fuzz::Fail("a report line shows an infinity: " + std::string(line));
        if (lower.find("nan") != std::string::npos)
            kinora::fuzz::Fail("a report line shows a NaN: " + std::string(line));
        ++lines;
    }
    int lines = 0;
};

double Value(kinora::fuzz::FuzzInput& input) { return input.Value(24, 20); }

// Texts typed into the dose and MRT fields, without letters that would spell "inf" or "nan".
std::string FieldText(kinora::fuzz::FuzzInput& input)
{
    std::string text = input.Text(12);
    for (char& c : text)
        if (std::isalpha(static_cast<unsigned char>(c)))
            c = 'x';
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kinora;
    fuzz::FuzzInput input(data, size);
    KinoraState state = DefaultState();
    ReportInput report;
    report.model = static_cast<ModelKind>(input.Byte() % ModelKindCount);
    report.dateLine = "18.12.2026 22:25:16";
    report.doseText = (input.Byte() & 1) ? std::string("100000") : FieldText(input);
    report.mrtStartText = (input.Byte() & 1) ? std::string("480") : FieldText(input);
    for (Parameter p : AllParameters)
        state.params[p] = Value(input);
    const std::uint8_t count = input.Byte() % (PanelRows + 1);
    state.experiment.PointCount = count < RequiredRows && count != 0 ? RequiredRows : count;
    for (int i = 0; i < state.experiment.PointCount; ++i) {
        // Last point times stay small enough for the sums to run fast.
        state.experiment.PointTime[i] = std::fmod(std::fabs(Value(input)), 400.0);
        state.experiment.PointConc[i] = Value(input);
    }
    CheckedLines sink;
    try {
        ComposeReport(report, state, sink);
    } catch (const Fault& fault) {
        if (!fuzz::IsComputationFault(fault.kind()))
            fuzz::Fail(std::string("not a report fault: ") + fault.what());
        if (sink.lines < 2)
            fuzz::Fail("a failed report lost its date line and empty line");
    }
    return 0;
}
