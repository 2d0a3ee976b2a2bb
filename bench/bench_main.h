#pragma once
// The main of a benchmark program whose own reporter sums its figures up when every benchmark has run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace kinora::bench {

// The threads a run on every core uses: one at least, where the system cannot tell.
inline unsigned AllCores() { return std::max(1u, std::thread::hardware_concurrency()); }

// The console table as usual; each run that stands for a benchmark's figure (the median when the
// benchmarks are repeated, otherwise the one run) goes to Take for the summary printed at the end.
class SummingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || median))
                Take(run);
        }
    }

protected:
    virtual void Take(const Run& run) = 0;
};

// A summing reporter that keeps each benchmark's figure in seconds, by its name, for a table of ratios.
class SecondsReporter : public SummingReporter {
protected:
    void Take(const Run& run) override
    {
        seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    std::map<std::string, double> seconds_;
};

template <typename Reporter>
int RunWithReporter(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace kinora::bench
