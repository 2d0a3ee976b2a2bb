// The non-compartmental analysis of any profile the readers can give: rows in any order, some below
// the limit, either route and AUC method, a dose or none, λz left to the best fit or chosen by hand
// (rows out of range and repeats too). It throws nothing, every figure is a finite value or says why
// there is none, and the λz rows are rows of the profile in time order.
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/nca.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kinora;
    fuzz::FuzzInput input(data, size);
    const std::uint8_t how = input.Byte();
    NcaOptions options;
    options.route = (how & 1) ? NcaRoute::IvBolus : NcaRoute::Extravascular;
    options.aucMethod = (how & 2) ? AucMethod::LinearUpLogDown : AucMethod::Linear;
    if (how & 4)
        options.dose = std::fabs(input.Value(16, 8));
    // Times and concentrations are never negative once read; a concentration may be missing.
    std::vector<NcaSample> samples(input.Byte() % 33);
    for (NcaSample& sample : samples) {
        sample.time = std::fabs(input.Value(16, 8));
        if (input.Byte() % 8 != 0)
            sample.concentration = std::fabs(input.Value(16, 8));
    }
    std::vector<std::size_t> chosen;
    if (how & 8) {
        chosen.resize(input.Byte() % 6);
        for (std::size_t& row : chosen)
            row = input.Byte() % (samples.size() + 2);
        options.lambdaZRows = std::span<const std::size_t>(chosen);
    }
    NcaResult result;
    try {
        result = ComputeNca(samples, options);
    } catch (const std::exception& fault) {
        fuzz::Fail(std::string("the analysis threw: ") + fault.what());
    }
    for (int i = 0; i < NcaFigureCount; ++i) {
        const NcaValue& figure = result.figures[static_cast<std::size_t>(i)];
        if (figure.value && !std::isfinite(*figure.value))
            fuzz::Fail("figure " + std::to_string(i) + " is not finite");
        if (!figure.value && figure.reason == NcaReason::None)
            fuzz::Fail("figure " + std::to_string(i) + " has neither a value nor a reason");
    }
    for (std::size_t k = 0; k < result.lambdaZRows.size(); ++k) {
        if (result.lambdaZRows[k] >= samples.size())
            fuzz::Fail("a λz row outside the profile");
        if (k > 0 && samples[result.lambdaZRows[k]].time < samples[result.lambdaZRows[k - 1]].time)
            fuzz::Fail("λz rows out of time order");
    }
    return 0;
}
