// The whole-number reading of the dose and of the MRT start time: a signed 32-bit value or the integer
// message naming the text; the MRT start time also "Range check error" outside 0..65535.
#include <string>

#include "core/experiment.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "core/pk_parameters.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kinora;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string notInteger = "'" + text + "' is not a valid integer value";
    bool isInteger = false;
    std::int32_t dose = 0;
    try {
        dose = ParseInteger(text);
        isInteger = true;
    } catch (const Fault& fault) {
        if (fault.kind() != FaultKind::NotAnInteger || fault.message() != notInteger)
            fuzz::Fail(std::string("dose: unexpected fault: ") + fault.what());
    }
    try {
        const std::uint16_t start = ParseMrtStartTime(text);
        if (!isInteger || start != dose)
            fuzz::Fail("MRT start time differs from the whole number read: " + text);
    } catch (const Fault& fault) {
        const bool expected = isInteger ? fault.kind() == FaultKind::RangeCheck && (dose < 0 || dose > 65535)
                                        : fault.kind() == FaultKind::NotAnInteger && fault.message() == notInteger;
        if (!expected)
            fuzz::Fail(std::string("MRT start time: unexpected fault: ") + fault.what());
    }
    return 0;
}
