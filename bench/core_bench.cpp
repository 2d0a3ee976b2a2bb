// Speed of the computation core: one weighted error, the whole second approximation on the sample
// table and on ten, 16, 32 and 100 points of a two-volume curve, one fixed run of trials scored over
// those lengths, the longest search the fuzzer has met, and the moment sum behind the mean residence
// times at its longest horizon.
//
// After the usual table the program prints, for each experiment, model and criterion, what one trial
// step of the search costs, scored incrementally and whole, against a bare weighted error over the same
// points, and the time of the longest search scored both ways; all measured in this run. Each search
// takes a path of its own, with its own mix of amplitude trials (which form no exponential) and rate
// trials, so these ratios do not show how a trial's cost grows with the points.
//
// The fixed trials do: the same trials at every length (64 per searched parameter), each scored
// incrementally and, right after, bare, and their ratio set beside that of ten points. Against a bare
// error, a trial costs no more at 16, 32 or 100 points than at ten. One run,
//   build/test/bench/kinora_core_bench --benchmark_filter=BM_FixedTrials
// (add --benchmark_repetitions=5 for medians), the time of an incremental trial over a bare error:
//
//   model, criterion                          ten      16      32     100
//   OneCompartment, RelativeError           0.351   0.349   0.340   0.334
//   OneCompartment, LeastSquares            0.343   0.321   0.316   0.314
//   OneCompartment, Chebyshev               0.469   0.436   0.410   0.395
//   OneCompartmentAbsorption, RelativeError 0.294   0.274   0.259   0.250
//   OneCompartmentAbsorption, LeastSquares  0.267   0.241   0.228   0.219
//   OneCompartmentAbsorption, Chebyshev     0.372   0.340   0.314   0.297
//   TwoCompartment, RelativeError           0.255   0.245   0.226   0.217
//   TwoCompartment, LeastSquares            0.227   0.208   0.195   0.185
//   TwoCompartment, Chebyshev               0.347   0.317   0.292   0.276
//   TwoCompartmentAbsorption, RelativeError 0.232   0.217   0.198   0.182
//   TwoCompartmentAbsorption, LeastSquares  0.219   0.195   0.170   0.156
//   TwoCompartmentAbsorption, Chebyshev     0.300   0.276   0.256   0.242
//
// Five runs on a shared machine, each from the quickest replays: a ratio moved by at most 0.04 from
// run to run (mostly by less than 0.01), and in every run each longer profile's ratio stayed below
// that of ten points.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_main.h"
#include "tests/fuzz/fuzz_search_case.h"

#include "core/first_approximation.h"
#include "core/incremental_error.h"
#include "core/fitting_sequence.h"
#include "core/model.h"
#include "core/parameter_display.h"
#include "core/pk_parameters.h"
#include "core/second_approximation.h"
#include "tests/support/case_names.h"
#include "tests/support/sample_experiment.h"

namespace kinora {
namespace {

// A model and a criterion by the names of their kinds, from a benchmark's argument.
std::string ModelName(std::int64_t model) { return test::ModelName(static_cast<int>(model)); }
std::string CriterionName(std::int64_t criterion) { return test::CriterionName(static_cast<int>(criterion)); }
const char* const ExperimentNames[] = {"sample", "ten points", "16 points", "32 points", "100 points"};
constexpr int LabelWidth = 52;  // the longest label: "100 points, TwoCompartmentAbsorption, RelativeError"
constexpr int LongerProfiles[] = {16, 32, 100};

// `n` points of the same falling two-volume curve, 5 to 240 min apart in geometric steps, each a few
// per cent off in a fixed pattern: how the search's cost per trial grows with the points.
Experiment LongerProfile(int n)
{
    std::vector<double> times, concs;
    for (int i = 0; i < n; ++i) {
        const double t = 5 * std::pow(48.0, static_cast<double>(i) / (n - 1));
        times.push_back(t);
        concs.push_back((8 * std::exp(-0.05 * t) + 2 * std::exp(-0.008 * t)) * (1 + 0.03 * std::sin(2.3 * i)));
    }
    return test::PointsAt(times, concs);
}

// The sample table typed at start-up, which rises to its third point, and ten points of a falling
// two-volume curve (8 e^(-0.05 t) + 2 e^(-0.008 t), a few per cent off) on which the two-volume models
// search for tens of thousands of trials.
Experiment BenchExperiment(int which)
{
    if (which >= 2)
        return LongerProfile(LongerProfiles[which - 2]);
    return which == 0 ? test::SamplePoints()
                      : test::PointsAt({5, 10, 20, 30, 45, 60, 90, 120, 180, 240},
                                       {8.397, 6.498, 4.74, 3.325, 2.328, 1.57, 1.073, 0.77, 0.489, 0.284});
}

SearchInput PanelSearch(int experiment, ModelKind model, FitCriterion criterion)
{
    return SearchAsThePanelStarts(model, criterion, BenchExperiment(experiment));
}

// Arguments: experiment, model, criterion (and for the searches the scoring).
std::string Label(const benchmark::State& state)
{
    return std::string(ExperimentNames[state.range(0)]) + ", " + ModelName(state.range(1)) + ", " +
           CriterionName(state.range(2));
}

SearchInput PanelSearch(const benchmark::State& state)
{
    return PanelSearch(static_cast<int>(state.range(0)), static_cast<ModelKind>(state.range(1)),
                       static_cast<FitCriterion>(state.range(2)));
}

void BM_WeightedError(benchmark::State& state)
{
    const SearchInput in = PanelSearch(state);
    const ModelKind model = in.model;
    const FitCriterion criterion = in.criterion;
    ParameterSet trial = in.start;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trial);
        double err = WeightedError(model, criterion, in.points, trial);
        benchmark::DoNotOptimize(err);
    }
    state.SetLabel(Label(state));
}

// The same evaluation with each result feeding the next trial, as in the search, where every trial
// waits for the verdict on the one before: latency rather than throughput.
void BM_WeightedErrorChained(benchmark::State& state)
{
    const SearchInput in = PanelSearch(state);
    const ModelKind model = in.model;
    const FitCriterion criterion = in.criterion;
    ParameterSet trial = in.start;
    for (auto _ : state) {
        const double err = WeightedError(model, criterion, in.points, trial);
        trial.ParamA += err * 0.0;  // not folded away: err could be infinite as far as the compiler knows
    }
    benchmark::DoNotOptimize(trial);
    state.SetLabel(Label(state));
}

// The whole search of `in` under one scoring, its trials counted.
void RunSearchBench(benchmark::State& state, const SearchInput& in, TrialScoring scoring)
{
    // What the panel's callback costs without the event loop: a call through the std::function.
    const std::function<SearchControl()> onEvents = [] { return SearchControl::Continue; };
    std::uint64_t trials = 0;
    for (auto _ : state) {
        SearchProgress progress;
        RunSearch(in, onEvents, progress, scoring);
        trials = progress.result.trials;
        benchmark::DoNotOptimize(progress);
    }
    state.counters["trials"] = static_cast<double>(trials);
    state.counters["per_trial"] = benchmark::Counter(static_cast<double>(trials) * state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

constexpr std::int64_t Incremental = static_cast<std::int64_t>(TrialScoring::Incremental);
constexpr std::int64_t Whole = static_cast<std::int64_t>(TrialScoring::Whole);

void BM_Search(benchmark::State& state)
{
    RunSearchBench(state, PanelSearch(state), static_cast<TrialScoring>(state.range(3)));
    state.SetLabel(Label(state));
}

// One fixed run of trials, the same for every length: from the start of the ten-point search, for
// each step factor, a few sweeps over the model's searched parameters, each stepped as the search steps
// a parameter whose first two steps improve and whose third does not: two steps kept, a third undone,
// one the other way undone. The direction turns from sweep to sweep, so the values go back and forth,
// and every trial is a step of one parameter, amplitudes and rates in the model's proportion.
std::vector<ParameterSet> FixedTrials(ModelKind model, const ParameterSet& start)
{
    constexpr int sweeps = 8;
    std::vector<ParameterSet> trials;
    ParameterSet v = start;
    bool multiply = true;
    for (const double f : SearchStepFactors) {
        for (int s = 0; s < sweeps; ++s, multiply = !multiply) {
            for (const Parameter p : SearchedParameters(model)) {
                const auto step = [&](bool up) { return up ? v[p] * f : v[p] / f; };
                for (int kept = 0; kept < 2; ++kept) {
                    v[p] = step(multiply);
                    trials.push_back(v);
                }
                const double at = v[p];
                for (const bool up : {multiply, !multiply}) {
                    v[p] = step(up);
                    trials.push_back(v);
                    v[p] = at;
                }
            }
        }
    }
    return trials;
}

// The fixed trials over an experiment's points, scored incrementally as the search scores them and,
// right after, each by a bare weighted error, so that both are timed side by side whatever else the
// machine is doing. Every length starts from the ten-point start, so its trials are the very same
// values and find and form the same kept exponentials; only the points differ. Their times per trial
// go to the counters; the benchmark's own time is the mean replay scored incrementally.
void BM_FixedTrials(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto model = static_cast<ModelKind>(state.range(1));
    const auto criterion = static_cast<FitCriterion>(state.range(2));
    const Experiment points = BenchExperiment(static_cast<int>(state.range(0)));
    const std::vector<ParameterSet> trials = FixedTrials(model, PanelSearch(1, model, criterion).start);
    const WeightedErrorFunction weightedError = WeightedErrorFor(model, criterion);
    // One scoring for every replay, as for every trial of a search: each replay finds what the one
    // before it left, the same at every length.
    IncrementalError incremental(model, criterion, points);
    for (const ParameterSet& trial : trials) {
        const double scored = incremental(trial);
        const double whole = weightedError(points, trial);
        if (std::bit_cast<std::uint64_t>(scored) != std::bit_cast<std::uint64_t>(whole)) {
            state.SkipWithError("the incremental scoring differs from the weighted error");
            return;
        }
    }
    // The quickest replay of each: what the machine's other work adds to a replay falls away.
    Clock::duration scored = Clock::duration::max(), bare = Clock::duration::max();
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const ParameterSet& trial : trials) {
            double err = incremental(trial);
            benchmark::DoNotOptimize(err);
        }
        const auto middle = Clock::now();
        for (const ParameterSet& trial : trials) {
            double err = weightedError(points, trial);
            benchmark::DoNotOptimize(err);
        }
        const auto end = Clock::now();
        scored = std::min(scored, middle - start);
        bare = std::min(bare, end - middle);
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    const double count = static_cast<double>(trials.size());
    state.counters["trials"] = count;
    state.counters["ns_trial"] = std::chrono::duration<double, std::nano>(scored).count() / count;
    state.counters["ns_error"] = std::chrono::duration<double, std::nano>(bare).count() / count;
    state.SetLabel(Label(state));
}

// The longest search the fuzzer has met, read from its input as the search target reads it.
SearchInput LongestSearch()
{
    const auto path = std::filesystem::path(__FILE__).parent_path() / "../tests/data/long_searches/longest";
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    fuzz::FuzzInput input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return fuzz::DecodeSearchCase(input);
}

void BM_LongestSearch(benchmark::State& state)
{
    RunSearchBench(state, LongestSearch(), static_cast<TrialScoring>(state.range(0)));
    state.SetLabel(state.range(0) == Incremental ? "incremental" : "whole");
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
    state.SetLabel(ModelName(state.range(0)));
}

BENCHMARK(BM_WeightedError)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2, 3}, {0, 1, 2}});
BENCHMARK(BM_WeightedErrorChained)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2, 3}, {0, 1, 2}});
BENCHMARK(BM_Search)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2, 3}, {0, 1, 2}, {Incremental, Whole}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedTrials)->ArgsProduct({{1, 2, 3, 4}, {0, 1, 2, 3}, {0, 1, 2}})->UseManualTime();
BENCHMARK(BM_LongestSearch)->Arg(Incremental)->Arg(Whole)->Iterations(1)->Unit(benchmark::kSecond);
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

// The console table as usual, and the seconds of one bare evaluation and of one search trial under
// each scoring kept by label, for the ratios printed at the end (run with --benchmark_repetitions for
// medians).
class RatioReporter : public bench::SummingReporter {
public:
    void Take(const Run& run) override
    {
        const std::string& name = run.run_name.function_name;
        const std::string& args = run.run_name.args;  // the scoring comes last
        const double perIteration = Seconds(run.GetAdjustedCPUTime(), run.time_unit);
        const auto trials = run.counters.find("trials");
        const double count = trials != run.counters.end() ? trials->second.value : 0;
        const bool incremental = !args.empty() && args.back() == '0' + Incremental;
        if (name == "BM_WeightedError") {
            bare_[run.report_label] = perIteration;
        } else if (name == "BM_Search" && count > 0) {
            Trials& t = trial_[run.report_label];
            t.count = count;
            (incremental ? t.incremental : t.whole) = perIteration / count;
        } else if (name == "BM_FixedTrials" && count > 0) {
            replays_[run.report_label] = {count, run.counters.at("ns_trial").value, run.counters.at("ns_error").value};
        } else if (name == "BM_LongestSearch" && count > 0) {
            longestTrials_ = count;
            (incremental ? longestIncremental_ : longestWhole_) = perIteration;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        PrintSearches();
        PrintFixedTrials();
        if (longestIncremental_ > 0 && longestWhole_ > 0)
            std::printf("\nlongest search, %.0f trials: whole %.2f s, incremental %.2f s, %.2f times faster\n",
                        longestTrials_, longestWhole_, longestIncremental_, longestWhole_ / longestIncremental_);
    }

private:
    void PrintSearches() const
    {
        if (trial_.empty())
            return;
        std::printf("\n%-*s %9s %13s %13s %13s %9s %9s\n", LabelWidth, "search", "trials", "ns/trial inc",
                    "ns/trial whole", "ns/error", "inc/error", "whole/err");
        for (const auto& [label, t] : trial_) {
            const auto bare = bare_.find(label);
            if (bare == bare_.end() || t.incremental == 0 || t.whole == 0)
                continue;
            std::printf("%-*s %9.0f %13.2f %13.2f %13.2f %9.3f %9.3f\n", LabelWidth, label.c_str(), t.count,
                        t.incremental * 1e9, t.whole * 1e9, bare->second * 1e9, t.incremental / bare->second,
                        t.whole / bare->second);
        }
    }

    // Each model and criterion at every length in turn, its ratio beside that of ten points.
    void PrintFixedTrials() const
    {
        if (replays_.empty())
            return;
        std::printf("\n%-*s %9s %13s %13s %11s %9s\n", LabelWidth, "fixed trials", "trials", "ns/trial", "ns/error",
                    "trial/error", "/ten's");
        for (int model = 0; model < ModelKindCount; ++model) {
            for (int criterion = 0; criterion < FitCriterionCount; ++criterion) {
                const std::string names = ", " + ModelName(model) + ", " + CriterionName(criterion);
                const auto ten = replays_.find(ExperimentNames[1] + names);
                for (std::size_t e = 1; e < std::size(ExperimentNames); ++e) {
                    const auto r = replays_.find(ExperimentNames[e] + names);
                    if (r == replays_.end() || r->second.error <= 0)
                        continue;
                    const double ratio = r->second.trial / r->second.error;
                    std::printf("%-*s %9.0f %13.2f %13.2f %11.3f", LabelWidth, r->first.c_str(), r->second.count,
                                r->second.trial, r->second.error, ratio);
                    if (ten != replays_.end() && ten->second.error > 0 && ten->second.trial > 0)
                        std::printf(" %9.3f", ratio / (ten->second.trial / ten->second.error));
                    std::printf("\n");
                }
            }
        }
    }

    struct Replay {
        double count = 0;  // trials in the run
        double trial = 0;  // nanoseconds per trial, scored incrementally
        double error = 0;  // nanoseconds per bare weighted error of the same trial
    };
    struct Trials {
        double count = 0;
        double incremental = 0;  // seconds per trial
        double whole = 0;
    };
    std::map<std::string, double> bare_;
    std::map<std::string, Trials> trial_;
    std::map<std::string, Replay> replays_;
    double longestTrials_ = 0;
    double longestIncremental_ = 0;
    double longestWhole_ = 0;
};

}  // namespace
}  // namespace kinora

int main(int argc, char** argv) { return kinora::bench::RunWithReporter<kinora::RatioReporter>(argc, argv); }
