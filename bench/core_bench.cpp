// Speed of the computation core: one weighted error, the whole second approximation on the sample
// table, and the moment sum behind the mean residence times at its longest horizon.
//
// After the usual table the program prints, for each model and criterion, what one trial step of the
// search costs against a bare weighted error over the same points, both measured in this run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "core/first_approximation.h"
#include "core/model.h"
#include "core/parameter_display.h"
#include "core/pk_parameters.h"
#include "tests/support/sample_experiment.h"
#include "core/second_approximation.h"

namespace kinora {
namespace {

const char* const ModelNames[] = {"model 0", "model 1", "model 2", "model 3"};
const char* const CriterionNames[] = {"relative", "squares", "chebyshev"};

// The search as the panel starts it on the sample: from the first approximation's published values
// where the model accepts the rising sample (models 1 and 3), otherwise from the start-up parameters
// typed into the editors; E0 from the shown error of those values.
SearchInput SampleSearch(ModelKind model, FitCriterion criterion)
{
    SearchInput in;
    in.model = model;
    in.criterion = criterion;
    in.points = test::SamplePoints();
    ParameterSet start = DefaultState().params;
    if (!CheckShape(model, in.points))
        EstimateParameters(model, in.points, start);
    for (Parameter p : SearchedParameters(model))
        in.start[p] = PublishedValue(start[p], p) / DisplayScale(p);
    const double shown = ComputeError(model, criterion, in.points, in.start, [](std::int64_t) {});
    in.startError = static_cast<double>(ShownError(shown)) / 100;
    return in;
}

std::string Label(int model, int criterion)
{
    return std::string(ModelNames[model]) + ", " + CriterionNames[criterion];
}

void BM_WeightedError(benchmark::State& state)
{
    const auto model = static_cast<ModelKind>(state.range(0));
    const auto criterion = static_cast<FitCriterion>(state.range(1));
    const SearchInput in = SampleSearch(model, criterion);
    ParameterSet trial = in.start;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trial);
        double err = WeightedError(model, criterion, in.points, trial);
        benchmark::DoNotOptimize(err);
    }
    state.SetLabel(Label(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}

// The same evaluation with each result feeding the next trial, as in the search, where every trial
// waits for the verdict on the one before: latency rather than throughput.
void BM_WeightedErrorChained(benchmark::State& state)
{
    const auto model = static_cast<ModelKind>(state.range(0));
    const auto criterion = static_cast<FitCriterion>(state.range(1));
    const SearchInput in = SampleSearch(model, criterion);
    ParameterSet trial = in.start;
    for (auto _ : state) {
        const double err = WeightedError(model, criterion, in.points, trial);
        trial.ParamA += err * 0.0;  // not folded away: err could be infinite as far as the compiler knows
    }
    benchmark::DoNotOptimize(trial);
    state.SetLabel(Label(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}

void BM_Search(benchmark::State& state)
{
    const auto model = static_cast<ModelKind>(state.range(0));
    const auto criterion = static_cast<FitCriterion>(state.range(1));
    const SearchInput in = SampleSearch(model, criterion);
    // What the panel's callback costs without the event loop: a call through the std::function.
    const std::function<SearchControl()> onEvents = [] { return SearchControl::Continue; };
    std::uint64_t trials = 0;
    for (auto _ : state) {
        SearchResult r = RunSearch(in, onEvents);
        trials = r.trials;
        benchmark::DoNotOptimize(r);
    }
    state.counters["trials"] = static_cast<double>(trials);
    state.counters["per_trial"] = benchmark::Counter(static_cast<double>(trials) * state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(Label(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}

void BM_MomentSum(benchmark::State& state)
{
    const auto model = static_cast<ModelKind>(state.range(0));
    const ParameterSet p{12, 0.013516, 16, 0.011552, 0.020794};
    const std::uint16_t horizon = SumHorizon(3276.75);  // 65535
    for (auto _ : state) {
        double sum = MomentSum(model, p, 1, horizon);
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(ModelNames[state.range(0)]);
}

BENCHMARK(BM_WeightedError)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}});
BENCHMARK(BM_WeightedErrorChained)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}});
BENCHMARK(BM_Search)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MomentSum)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

double Seconds(double value, benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond: return value * 1e-9;
    case benchmark::kMicrosecond: return value * 1e-6;
    case benchmark::kMillisecond: return value * 1e-3;
    case benchmark::kSecond: return value;
    }
    return value;
}

// The console table as usual, and the seconds of one bare evaluation and of one search trial kept
// by label, for the ratios printed at the end (run with --benchmark_repetitions for medians).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the median stands for the run; otherwise the one run does.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median))
                continue;
            const std::string name = run.benchmark_name();
            const double perIteration = Seconds(run.GetAdjustedCPUTime(), run.time_unit);
            if (name.rfind("BM_WeightedError/", 0) == 0) {
                bare_[run.report_label] = perIteration;
            } else if (name.rfind("BM_Search/", 0) == 0) {
                const auto trials = run.counters.find("trials");
                if (trials != run.counters.end() && trials->second.value > 0)
                    trial_[run.report_label] = {perIteration / trials->second.value, trials->second.value};
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %10s %14s %14s %8s\n", "search on the sample", "trials", "ns per trial", "ns per error",
                    "ratio");
        for (const auto& [label, trial] : trial_) {
            const auto bare = bare_.find(label);
            if (bare == bare_.end())
                continue;
            std::printf("%-22s %10.0f %14.2f %14.2f %8.3f\n", label.c_str(), trial.second, trial.first * 1e9,
                        bare->second * 1e9, trial.first / bare->second);
        }
    }

private:
    std::map<std::string, double> bare_;
    std::map<std::string, std::pair<double, double>> trial_;  // seconds per trial, trials of one run
};

}  // namespace
}  // namespace kinora

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    kinora::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
