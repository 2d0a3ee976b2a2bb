// Speed of kinora-fit --nca on a study of 100,000 ten-row subjects: reading the study file, the
// analysis of every subject on one thread and on every core, and writing its table.
//
// After the usual table the program prints each step's time against reading the file, all measured
// in this run: the analysis on every core must take well under the reading.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "bench/bench_main.h"
#include "core/point_table_text.h"
#include "fit/study_nca.h"

namespace kinora {
namespace {

constexpr int Subjects = 100000;
constexpr double Times[PanelRows] = {10, 20, 40, 60, 90, 120, 180, 240, 360, 480};

unsigned AllCores() { return std::max(1u, std::thread::hardware_concurrency()); }

// Oral doses of a one-volume drug, each subject with its own coefficients and a few per cent of
// noise; the same every run.
std::string GeneratedStudy()
{
    std::uint64_t seed = 12345;
    const auto uniform = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53);
    };
    std::string text = "subject,time,conc\n";
    for (int s = 1; s <= Subjects; ++s) {
        const double a = 5 + 10 * uniform(), alpha = 0.004 + 0.01 * uniform(), beta = alpha * (3 + 4 * uniform());
        for (double t : Times) {
            const double c = a * (std::exp(-alpha * t) - std::exp(-beta * t)) * (0.95 + 0.1 * uniform());
            char number[32];
            const auto end = std::to_chars(number, number + sizeof number, c, std::chars_format::fixed, 4).ptr;
            text += "S" + std::to_string(s) + "," + std::to_string(static_cast<int>(t)) + "," +
                    std::string(number, end) + "\n";
        }
    }
    return text;
}

const std::string& StudyText()
{
    static const std::string text = GeneratedStudy();
    return text;
}

const std::vector<StudySubject>& Study()
{
    static const std::vector<StudySubject> subjects =
        std::get<kinora::Study>(ReadStudyFile(StudyText(), '.')).subjects;
    return subjects;
}

void BM_ReadStudyFile(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadStudyFile(StudyText(), '.'));
}
BENCHMARK(BM_ReadStudyFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StudyNca(benchmark::State& state)
{
    const auto jobs = static_cast<unsigned>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(StudyNca(Study(), NcaRoute::Extravascular, AucMethod::Linear, 320000, jobs));
}
BENCHMARK(BM_StudyNca)->Arg(1)->Arg(static_cast<int>(AllCores()))->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StudyNcaTable(benchmark::State& state)
{
    const std::vector<NcaResult> results =
        StudyNca(Study(), NcaRoute::Extravascular, AucMethod::Linear, 320000, AllCores());
    for (auto _ : state)
        benchmark::DoNotOptimize(StudyNcaTable(Study(), results));
}
BENCHMARK(BM_StudyNcaTable)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public bench::SummingReporter {
public:
    void Take(const Run& run) override
    {
        seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto read = seconds_.find("BM_ReadStudyFile/real_time");
        if (read == seconds_.end())
            return;
        std::printf("\n%-36s %10s %16s\n", "100,000 subjects", "ms", "x reading them");
        for (const auto& [name, seconds] : seconds_)
            std::printf("%-36s %10.1f %16.3f\n", name.c_str(), seconds * 1e3, seconds / read->second);
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace kinora

int main(int argc, char** argv) { return kinora::bench::RunWithReporter<kinora::RatioReporter>(argc, argv); }
