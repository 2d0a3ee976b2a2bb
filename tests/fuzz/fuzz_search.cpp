// The search on random small experiments: it ends (the trials are counted and the largest count is
// printed at exit), its result is finite, and a failure is an arithmetic fault.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fault.h"
#include "fuzz_search_case.h"

namespace {

std::uint64_t largestTrials = 0;
std::uint64_t searches = 0;

void PrintStatistics()
{
    std::fprintf(stderr, "search: %llu searches, largest trial count %llu\n",
                 static_cast<unsigned long long>(searches), static_cast<unsigned long long>(largestTrials));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kinora;
    static const bool registered = std::atexit(PrintStatistics) == 0;
    (void)registered;

    fuzz::FuzzInput input(data, size);
    const SearchInput search = fuzz::DecodeSearchCase(input);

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
