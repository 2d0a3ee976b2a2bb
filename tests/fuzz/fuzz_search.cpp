// The search on random small experiments: its result is finite, a failure is an arithmetic fault, and
// the incremental scoring gives the very search the whole scoring gives: the same trials, values, best
// error and fault. The search always ends, since every accepted trial lowers the best error and doubles
// are finitely many, but on degenerate inputs (two points, equal rates) one coordinate may creep at the
// finest step for tens of millions of sweeps: such a search is followed for a budget of sweeps and
// compared where both scorings stop, and the count of those stopped is printed at exit with the largest
// trial count of those that ended.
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
std::uint64_t stopped = 0;

void PrintStatistics()
{
    std::fprintf(stderr, "search: %llu searches, largest trial count %llu, %llu stopped at the budget\n",
                 static_cast<unsigned long long>(searches), static_cast<unsigned long long>(largestTrials),
                 static_cast<unsigned long long>(stopped));
}

struct Outcome {
    kinora::SearchProgress progress;
    std::optional<kinora::FaultKind> fault;
};

Outcome Search(const kinora::SearchInput& search, kinora::TrialScoring scoring)
{
    using namespace kinora;
    // Sweeps of the first parameter followed before the search is stopped: some seconds under the
    // sanitizers, past what ordinary experiments take by far.
    constexpr std::uint64_t Budget = 5'000'000;
    std::uint64_t calls = 0;
    Outcome outcome;
    try {
        RunSearch(
            search, [&] { return ++calls > Budget ? SearchControl::Abandon : SearchControl::Continue; },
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
    if (result.abandoned) {
        ++stopped;
        return 0;
    }
    for (Parameter p : AllParameters)
        if (!std::isfinite(result.values[p]))
            fuzz::Fail("a searched value is not finite");
    ++searches;
    if (result.trials > largestTrials)
        largestTrials = result.trials;
    return 0;
}
