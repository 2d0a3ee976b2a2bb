// The derived quantities over random parameter sets, doses, last point times and MRT start texts:
// every value handed over is finite, and every stop is one of the five computation faults.
#include <cmath>
#include <string>

#include "core/fault.h"
#include "core/pk_parameters.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

class FiniteSink final : public kinora::PkParameterSink {
public:
    void Receive(kinora::PkQuantity, double value) override
    {
        if (!std::isfinite(value))
            kinora::fuzz::Fail("a derived quantity is not finite");
    }
};

double Value(kinora::fuzz::FuzzInput& input) { return input.Value(32, 24); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kinora;
    fuzz::FuzzInput input(data, size);
    const auto model = static_cast<ModelKind>(input.Byte() % ModelKindCount);
    ParameterSet params;
    for (Parameter p : AllParameters)
        params[p] = Value(input);
    // Keep the sums' horizon small enough for many runs a second, but let it leave its range at times.
    const double lastPointTime = (input.Byte() & 0x80) ? Value(input) : static_cast<double>(input.Byte());
    const auto dose = input.Raw<std::int32_t>();
    const std::string mrtText = input.Text(12);
    FiniteSink sink;
    try {
        ComputePkParameters(model, params, lastPointTime, dose, [&] { return ParseMrtStartTime(mrtText); }, sink);
    } catch (const Fault& fault) {
        if (!fuzz::IsComputationFault(fault.kind()))
            fuzz::Fail(std::string("not a computation fault: ") + fault.what());
    }
    return 0;
}
