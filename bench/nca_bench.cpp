// Speed of the non-compartmental analysis: one typical 12-row profile by each AUC method, with the
// best fit and with hand-chosen λz points; longer profiles; and a study of 100,000 such profiles on
// one thread and on every core.
//
// After the usual table the program prints what one profile's analysis costs against reading its
// rows from text (the least any study reader does: a number per cell), both measured in this run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
#include "core/nca.h"

namespace kinora {
namespace {

// An oral dose of a one-volume drug with absorption, a pre-dose row and a few per cent of scatter,
// sampled at `rows` times spread like a study's schedule (12 rows: 0, 15, 30 min, ... 24 h).
std::vector<NcaSample> Profile(int rows, int subject = 0)
{
    std::vector<NcaSample> profile;
    for (int i = 0; i < rows; ++i) {
        const double t = i == 0 ? 0 : 15 * std::pow(1440.0 / 15, (i - 1) / double(rows - 2));
        const double scatter = 1 + 0.03 * std::sin(7.0 * i + subject);
        profile.push_back({t, 8 * (std::exp(-0.004 * t) - std::exp(-0.03 * t)) * scatter});
    }
    return profile;
}

const NcaOptions Oral{NcaRoute::Extravascular, AucMethod::Linear, 320000, 0, std::nullopt};

void BM_Nca(benchmark::State& state)
{
    const std::vector<NcaSample> profile = Profile(static_cast<int>(state.range(0)));
    NcaOptions options = Oral;
    options.aucMethod = static_cast<AucMethod>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeNca(profile, options));
    state.SetLabel(std::string(AucMethodNames[static_cast<std::size_t>(state.range(1))]));
}
BENCHMARK(BM_Nca)->ArgsProduct({{12, 100, 1000}, {0, 1}});

void BM_NcaByHand(benchmark::State& state)
{
    const std::vector<NcaSample> profile = Profile(12);
    const std::vector<std::size_t> chosen = {8, 9, 10, 11};
    NcaOptions options = Oral;
    options.lambdaZRows = chosen;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeNca(profile, options));
}
BENCHMARK(BM_NcaByHand);

// The 12 rows as a study file's cells, read back into numbers.
void BM_ReadRows(benchmark::State& state)
{
    std::vector<std::string> cells;
    for (const NcaSample& s : Profile(12)) {
        cells.push_back(std::to_string(s.time));
        cells.push_back(std::to_string(*s.concentration));
    }
    std::vector<NcaSample> rows(12);
    for (auto _ : state) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            double t = 0, c = 0;
            std::from_chars(cells[2 * i].data(), cells[2 * i].data() + cells[2 * i].size(), t);
            std::from_chars(cells[2 * i + 1].data(), cells[2 * i + 1].data() + cells[2 * i + 1].size(), c);
            rows[i] = {t, c};
        }
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadRows);

// 100,000 subjects of 12 rows, split into `jobs` runs of neighbours, one thread each.
void BM_Study(benchmark::State& state)
{
    constexpr int Subjects = 100000;
    const int jobs = static_cast<int>(state.range(0));
    std::vector<std::vector<NcaSample>> study;
    for (int s = 0; s < Subjects; ++s)
        study.push_back(Profile(12, s));
    std::vector<double> aucs(Subjects);
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int j = 0; j < jobs; ++j)
            threads.emplace_back([&, j] {
                for (std::size_t s = Subjects * j / jobs; s < std::size_t(Subjects) * (j + 1) / jobs; ++s)
                    aucs[s] = ComputeNca(study[s], Oral)[NcaFigure::AucInfObs].value.value_or(0);
            });
        for (std::thread& t : threads)
            t.join();
        benchmark::DoNotOptimize(aucs.data());
    }
}
BENCHMARK(BM_Study)
    ->Arg(1)
    ->Arg(static_cast<int>(bench::AllCores()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

class RatioReporter : public bench::SecondsReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto read = seconds_.find("BM_ReadRows");
        if (read == seconds_.end())
            return;
        std::printf("\n%-28s %12s %18s\n", "12 rows", "ns", "x reading them");
        for (const auto& [name, seconds] : seconds_)
            if (name.starts_with("BM_Nca/12/") || name == "BM_NcaByHand" || name == "BM_ReadRows")
                std::printf("%-28s %12.1f %18.2f\n", name.c_str(), seconds * 1e9, seconds / read->second);
    }
};

}  // namespace
}  // namespace kinora

int main(int argc, char** argv) { return kinora::bench::RunWithReporter<kinora::RatioReporter>(argc, argv); }
