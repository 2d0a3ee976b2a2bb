// Speed of a study's PDF: the pages of a generated study of 1,000 fitted subjects drawn as
// kinora-fit --plots draws them, beside the fit of the same study on every core, both measured in this
// run. The toolkit's PDF writer takes one page at a time, so the pages are drawn on one thread.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>

#include "bench/bench_main.h"
#include "bench/generated_study.h"
#include "core/point_table_text.h"
#include "fit/study_plots.h"

namespace kinora {
namespace {

constexpr int Subjects = 1000;

StudyOptions Options()
{
    StudyOptions options;
    options.model = ModelKind::OneCompartmentAbsorption;
    options.criterion = FitCriterion::LeastSquares;
    options.dateLine = "19.12.2026 10:00:00";
    return options;
}

const std::vector<SubjectFit>& Fits()
{
    static const std::vector<SubjectFit> fits = FitStudy(
        std::get<Study>(ReadStudyFile(bench::GeneratedStudy(Subjects), '.')).subjects, Options(), bench::AllCores());
    return fits;
}

void BM_FitStudy(benchmark::State& state)
{
    const auto subjects = std::get<Study>(ReadStudyFile(bench::GeneratedStudy(Subjects), '.')).subjects;
    for (auto _ : state)
        benchmark::DoNotOptimize(FitStudy(subjects, Options(), bench::AllCores()).data());
}

void BM_StudyPlots(benchmark::State& state)
{
    const std::vector<StudyPlotFit> plots = StudyPlotFits(Fits(), Options());
    const auto summary = StudySummaryCells(Fits(), Options().model, Options().criterion, StudySummaryMainColumns(Options().model));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = StudyPlotsPdf(plots, summary);
        bytes = static_cast<std::size_t>(pdf.size());
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(BM_FitStudy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_StudyPlots)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

class RatioReporter : public bench::SummingReporter {
public:
    void Take(const Run& run) override
    {
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        (run.run_name.function_name == "BM_FitStudy" ? fit_ : plots_) = seconds;
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (fit_ > 0 && plots_ > 0)
            std::printf("\n1,000 subjects: fit on %u cores %.3f s, their PDF %.3f s (%.1fx the fit)\n", bench::AllCores(), fit_,
                        plots_, plots_ / fit_);
    }

private:
    double fit_ = 0;
    double plots_ = 0;
};

}  // namespace
}  // namespace kinora

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication toolkit(argc, argv);
    return kinora::bench::RunWithReporter<kinora::RatioReporter>(argc, argv);
}
