// A typed or pasted number either converts to a finite double or fails with the conversion message
// naming exactly that text, under both decimal separators.
#include <cmath>

#include "core/experiment.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kinora;
    fuzz::FuzzInput input(data, size);
    const char separator = (input.Byte() & 1) ? ',' : '.';
    const std::string text = input.Rest();
    try {
        const double value = ParseReal(text, separator);
        if (!std::isfinite(value))
            fuzz::Fail("not finite: " + text);
    } catch (const Fault& fault) {
        if (fault.kind() != FaultKind::NotAFloat || fault.message() != "'" + text + "' is not a valid floating point value")
            fuzz::Fail(std::string("unexpected fault: ") + fault.what());
    }
    return 0;
}
