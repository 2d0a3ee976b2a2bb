// The search on random small experiments: it ends (the trials are counted and the largest count is
// printed at exit), its result is finite, and a failure is an arithmetic fault.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/fault.h"
#include "tests/fuzz/fuzz_input.h"
#include "core/second_approximation.h"

namespace {

std::uint64_t largestTrials = 0;
std::uint64_t searches = 0;

void PrintStatistics()
{
    std::fprintf(stderr, "search: %llu searches, largest trial count %llu\n",
                 static_cast<unsigned long long>(searches), static_cast<unsigned long long>(largestTrials));
}

double Small(kinora::fuzz::FuzzInput& input, double scale) { return input.Byte() * scale; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kinora;
    static const bool registered = std::atexit(PrintStatistics) == 0;
    (void)registered;

    fuzz::FuzzInput input(data, size);
    SearchInput search;
    search.model = static_cast<ModelKind>(input.Byte() % ModelKindCount);
    search.criterion = static_cast<FitCriterion>(input.Byte() % FitCriterionCount);
    search.points.PointCount = static_cast<std::uint8_t>(4 + input.Byte() % 7);
    for (int i = 0; i < search.points.PointCount; ++i) {
        search.points.PointTime[i] = Small(input, 2.0);
        search.points.PointConc[i] = Small(input, 0.1);
        search.points.PointWeight[i] = input.Byte() % 11;
    }
    // Start values as the spin editors can hold them.
    search.start.ParamA = Small(input, 0.25);
    search.start.ParamAlpha = Small(input, 0.0005);
    search.start.ParamB = Small(input, 0.25);
    search.start.ParamBeta = Small(input, 0.0005);
    search.start.ParamK = Small(input, 0.0005);
    search.startError = input.Raw<std::uint16_t>() / 100.0;

    // A run past this many sweeps of the first parameter counts as one that does not end.
    constexpr std::uint64_t Patience = 50'000'000;
    std::uint64_t calls = 0;
    try {
        const SearchResult result = RunSearch(search, [&] {
            return ++calls > Patience ? SearchControl::Abandon : SearchControl::Continue;
        });
        if (result.abandoned)
            fuzz::Fail("the search did not end");
        for (Parameter p : AllParameters)
            if (!std::isfinite(result.values[p]))
                fuzz::Fail("a searched value is not finite");
        ++searches;
        if (result.trials > largestTrials)
            largestTrials = result.trials;
    } catch (const Fault& fault) {
        if (fault.kind() != FaultKind::DivisionByZero && fault.kind() != FaultKind::InvalidOperation &&
            fault.kind() != FaultKind::Overflow)
            fuzz::Fail(std::string("not an arithmetic fault: ") + fault.what());
    }
    return 0;
}
