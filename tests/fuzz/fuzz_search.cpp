// The search on random small experiments: it ends (the trials are counted and the largest count is
// printed at exit), its result is finite, a failure is an arithmetic fault, and the incremental scoring
// gives the very search the whole scoring gives: the same trials, values, best error and fault.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/fault.h"
#include "tests/fuzz/fuzz_search_case.h"

namespace {

std::uint64_t largestTrials = 0;
std::uint64_t searches = 0;

void PrintStatistics()
{
    std::fprintf(stderr, "search: %llu searches, largest trial count %llu\n",
                 static_cast<unsigned long long>(searches), static_cast<unsigned long long>(largestTrials));
}

struct Outcome {
    kinora::SearchProgress progress;
    std::optional<kinora::FaultKind> fault;
};

Outcome Search(const kinora::SearchInput& search, kinora::TrialScoring scoring)
{
    using namespace kinora;
    // A run past this many sweeps of the first parameter counts as one that does not end.
    constexpr std::uint64_t Patience = 50'000'000;
    std::uint64_t calls = 0;
    Outcome outcome;
    try {
        RunSearch(
            search, [&] { return ++calls > Patience ? SearchControl::Abandon : SearchControl::Continue; },
            outcome.progress, scoring);
    } catch (const Fault& fault) {
        outcome.fault = fault.kind();
    }
    return outcome;
}

bool Identical(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kinora;
    static const bool registered = std::atexit(PrintStatistics) == 0;
    (void)registered;

    fuzz::FuzzInput input(data, size);
    const SearchInput search = fuzz::DecodeSearchCase(input);
    const Outcome incremental = Search(search, TrialScoring::Incremental);
    const Outcome whole = Search(search, TrialScoring::Whole);

    const SearchResult& result = incremental.progress.result;
    const SearchResult& reference = whole.progress.result;
    if (incremental.fault != whole.fault || result.trials != reference.trials ||
        result.abandoned != reference.abandoned || !Identical(incremental.progress.best, whole.progress.best))
        fuzz::Fail("the incremental search parts from the whole one");
    for (Parameter p : AllParameters)
        if (!Identical(result.values[p], reference.values[p]))
            fuzz::Fail("the incremental search ends elsewhere than the whole one");

    if (incremental.fault) {
        const FaultKind kind = *incremental.fault;
        if (kind != FaultKind::DivisionByZero && kind != FaultKind::InvalidOperation && kind != FaultKind::Overflow)
            fuzz::Fail(std::string("not an arithmetic fault: ") + FaultMessage(kind));
        return 0;
    }
    if (result.abandoned)
        fuzz::Fail("the search did not end");
    for (Parameter p : AllParameters)
        if (!std::isfinite(result.values[p]))
            fuzz::Fail("a searched value is not finite");
    ++searches;
    if (result.trials > largestTrials)
        largestTrials = result.trials;
    return 0;
}
