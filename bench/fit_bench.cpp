// Speed of a whole study: a generated study of 1,000 ten-point subjects fitted as kinora-fit fits it,
// on one thread and on every core, both in the library call and as the program run on a file.
//
// After the usual table the program prints the speed-up of every core over one, both measured in
// this run.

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
#include <thread>

#include "bench/bench_main.h"
#include "core/point_table_text.h"
#include "fit/study.h"

namespace kinora {
namespace {

constexpr int Subjects = 1000;
constexpr double Times[PanelRows] = {10, 20, 40, 60, 90, 120, 180, 240, 360, 480};

unsigned AllCores() { return std::max(1u, std::thread::hardware_concurrency()); }

// A study of one-volume curves with absorption, each subject with its own coefficients and a few per
// cent of measurement noise; the same every run.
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
            text += "S" + std::to_string(s) + "," + std::to_string(static_cast<int>(t)) + "," + std::string(number, end) + "\n";
        }
    }
    return text;
}

const std::string& StudyText()
{
    static const std::string text = GeneratedStudy();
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

void BM_KinoraFitProgram(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kinora_fit_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path data = dir / "study.csv";
    std::ofstream(data, std::ios::binary) << StudyText();
    const std::string command = std::string(KINORA_FIT_PROGRAM) + " --model 1 --criterion 0 --jobs " +
                                std::to_string(state.range(0)) + " --report " + (dir / "report.txt").string() +
                                " --summary " + (dir / "summary.csv").string() + " " + data.string();
    for (auto _ : state) {
        const int status = std::system(command.c_str());
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
            state.SkipWithError("kinora-fit failed");
            break;
        }
    }
    std::filesystem::remove_all(dir);
    state.SetLabel(std::to_string(state.range(0)) + (state.range(0) == 1 ? " job" : " jobs"));
}

BENCHMARK(BM_FitStudy)->Arg(1)->Arg(AllCores())->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_KinoraFitProgram)->Arg(1)->Arg(AllCores())->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The console table as usual, and the wall time of each benchmark by its number of jobs for the
// speed-ups printed at the end.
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
    }

private:
    std::map<std::string, std::map<int, double>> seconds_;
};

}  // namespace
}  // namespace kinora

int main(int argc, char** argv) { return kinora::bench::RunWithReporter<kinora::SpeedUpReporter>(argc, argv); }
