// Speed of a whole study: a generated study of 1,000 ten-point subjects fitted as kinora-fit fits it,
// on one thread and on every core, both in the library call and as the program run on a file.
//
// After the usual table the program prints the speed-up of every core over one, both measured in
// this run.
//
// Memory. kinora-fit takes the subjects from the reader as they come (the file is checked whole first,
// then each subject handed over once its last row is read), fits and analyses them on the threads with
// a few tasks per job in flight, and writes each subject's report and rows in order as soon as it and
// those before it are done: beside the file's own bytes and the reader's index of the subjects' names,
// it holds a few subjects per job, whatever their number. Peak resident memory and wall time (the best
// of three), measured with /usr/bin/time -v on a study of 200,000 subjects of bench/generated_study.h
// (36 MB), 15 jobs, one machine (shared, so the times vary by some tenths), one sitting:
//   every subject held, then written                          3,550 MB   (7.4 s)
//   written in order, the study read whole first, for
//     --model 1 --criterion 0 --report --summary               282 MB   (3.6 s)
//     --model 0,1 --criterion 0 --report --summary             282 MB   (9.2 s)
//     --nca --route ev                                         282 MB   (2.2 s)
//     --model 1 --criterion 0 --report --summary --nca         282 MB   (5.0 s)
//   read, fitted and written in one pass, for
//     --model 1 --criterion 0 --report --summary                81 MB   (3.8 s)
//     --model 0,1 --criterion 0 --report --summary              80 MB   (4.6 s)
//     --nca --route ev                                          88 MB   (1.8 s)
//     --model 1 --criterion 0 --report --summary --nca          82 MB   (3.7 s)
// (An earlier reader peaked at 663 MB on the same runs.) The one-pass fit of one model takes the time it
// took: the reading, on one thread, is as long as the fits on 15, and its first pass, which checks the
// file, must end before the first fit. The comparison and the NCA beside a fit are quicker, their
// reports and rows now made on the threads and the analysis in the same pass.
// With --plots the PDF draws every subject on its first pages, so each fit's points, coefficients,
// statistics and status are kept to the end (about 1.2 kB a fit: 776 bytes in place and some 460 on
// the heap) and, with --nca, its analysis (about 730 bytes); no report, no residuals and no derived
// quantities. The PDF itself, held until it is written, is much larger (some 11 kB a subject): 5,000
// subjects with --model 1 --criterion 0 --summary --nca --plots peak at 154 MB (180 MB read whole).
// To reproduce: build bench/generated_study.h's GeneratedStudy(200000) into a file (a few lines of
// C++ that write its string), then for each run above
//   /usr/bin/time -v build/test/fit/kinora-fit --jobs 15 OPTIONS study.csv
// with OPTIONS as listed and the outputs given files, and read "Maximum resident set size".

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/bench_main.h"
#include "bench/generated_study.h"
#include "core/point_table_text.h"
#include "fit/study.h"

namespace kinora {
namespace {

constexpr int Subjects = 1000;

const std::string& StudyText()
{
    static const std::string text = bench::GeneratedStudy(Subjects);
    return text;
}

StudyOptions Options()
{
    StudyOptions options;
    options.model = ModelKind::OneCompartmentAbsorption;
    options.criterion = FitCriterion::RelativeError;
    options.dateLine = "19.12.2026 10:00:00";
    return options;
}

void BM_FitStudy(benchmark::State& state)
{
    const auto subjects = std::get<Study>(ReadStudyFile(StudyText(), '.')).subjects;
    const auto jobs = static_cast<unsigned>(state.range(0));
    std::size_t fitted = 0;
    for (auto _ : state) {
        const std::vector<SubjectFit> fits = FitStudy(subjects, Options(), jobs);
        fitted = static_cast<std::size_t>(std::count_if(fits.begin(), fits.end(), [](const SubjectFit& f) { return f.Succeeded(); }));
        benchmark::DoNotOptimize(fits.data());
    }
    state.counters["fitted"] = static_cast<double>(fitted);
    state.SetLabel(std::to_string(jobs) + (jobs == 1 ? " job" : " jobs"));
}

// kinora-fit on every core over a study file of `subjects`, writing the report and the summary.
int RunKinoraFit(benchmark::State& state, const std::string& study, unsigned jobs)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kinora_fit_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path data = dir / "study.csv";
    std::ofstream(data, std::ios::binary) << study;
    const std::string command = std::string(KINORA_FIT_PROGRAM) + " --model 1 --criterion 0 --jobs " +
                                std::to_string(jobs) + " --report " + (dir / "report.txt").string() +
                                " --summary " + (dir / "summary.csv").string() + " " + data.string();
    int runs = 0;
    for (auto _ : state) {
        const int status = std::system(command.c_str());
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
            state.SkipWithError("kinora-fit failed");
            break;
        }
        ++runs;
    }
    std::filesystem::remove_all(dir);
    return runs;
}

void BM_KinoraFitProgram(benchmark::State& state)
{
    RunKinoraFit(state, StudyText(), static_cast<unsigned>(state.range(0)));
    state.SetLabel(std::to_string(state.range(0)) + (state.range(0) == 1 ? " job" : " jobs"));
}

// The program on every core over studies of 10,000 and 100,000 subjects with --report: the time per
// subject stays the same as the study grows.
void BM_KinoraFitReportBySize(benchmark::State& state)
{
    const int subjects = static_cast<int>(state.range(0));
    RunKinoraFit(state, bench::GeneratedStudy(subjects), bench::AllCores());
    state.SetLabel(std::to_string(subjects) + " subjects");
}

BENCHMARK(BM_FitStudy)->Arg(1)->Arg(bench::AllCores())->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_KinoraFitProgram)->Arg(1)->Arg(bench::AllCores())->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_KinoraFitReportBySize)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The console table as usual, and the wall time of each benchmark by its number of jobs (or subjects)
// for the speed-ups and the growth printed at the end.
class SpeedUpReporter : public bench::SummingReporter {
public:
    void Take(const Run& run) override
    {
        const std::string name = run.run_name.function_name;
        const int jobs = std::atoi(run.run_name.args.c_str());
        seconds_[name][jobs] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %12s %12s %10s\n", "1,000 subjects", "1 job, s", "all, s", "speed-up");
        for (const auto& [name, byJobs] : seconds_) {
            if (byJobs.size() < 2 || !byJobs.count(1))
                continue;
            const double one = byJobs.at(1), all = byJobs.rbegin()->second;
            std::printf("%-22s %12.3f %12.3f %9.2fx  (%d cores)\n", name.c_str(), one, all, one / all,
                        byJobs.rbegin()->first);
        }
        const auto bySize = seconds_.find("BM_KinoraFitReportBySize");
        if (bySize != seconds_.end() && bySize->second.count(10'000) && bySize->second.count(100'000)) {
            const double small = bySize->second.at(10'000) / 10'000, large = bySize->second.at(100'000) / 100'000;
            std::printf("\nkinora-fit --report, ms per subject: %.4f at 10,000, %.4f at 100,000, ratio %.2f\n",
                        small * 1e3, large * 1e3, large / small);
        }
    }

private:
    std::map<std::string, std::map<int, double>> seconds_;
};

}  // namespace
}  // namespace kinora

int main(int argc, char** argv) { return kinora::bench::RunWithReporter<kinora::SpeedUpReporter>(argc, argv); }
