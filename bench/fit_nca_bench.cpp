// Speed of kinora-fit --nca on the generated study of 100,000 ten-row subjects: reading the study file, the
// analysis of every subject on one thread and on every core, and writing its table.
//
// After the usual table the program prints each step's time against reading the file, all measured
// in this run: the analysis on every core must take well under the reading.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/bench_main.h"
#include "bench/generated_study.h"
#include "core/point_table_text.h"
#include "fit/study_nca.h"

namespace kinora {
namespace {

constexpr int Subjects = 100000;

const std::string& StudyText()
{
    static const std::string text = bench::GeneratedStudy(Subjects);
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
BENCHMARK(BM_StudyNca)->Arg(1)->Arg(static_cast<int>(bench::AllCores()))->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StudyNcaTable(benchmark::State& state)
{
    const std::vector<NcaResult> results =
        StudyNca(Study(), NcaRoute::Extravascular, AucMethod::Linear, 320000, bench::AllCores());
    for (auto _ : state)
        benchmark::DoNotOptimize(StudyNcaTable(Study(), results));
}
BENCHMARK(BM_StudyNcaTable)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public bench::SecondsReporter {
public:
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
};

}  // namespace
}  // namespace kinora

int main(int argc, char** argv) { return kinora::bench::RunWithReporter<kinora::RatioReporter>(argc, argv); }
