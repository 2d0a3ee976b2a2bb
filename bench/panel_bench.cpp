// What the panel adds to the work it starts: the search's event callback against an empty one, a
// manual step with its score and graph redraw, and a graph paint on a large surface.
//
// Run: kinora_panel_bench (headless by default; compare the two search figures of one run).
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <benchmark/benchmark.h>

#include "core/fitting_sequence.h"
#include "core/model.h"
#include "core/second_approximation.h"
#include "panel/main_panel.h"
#include "panel/program.h"
#include "panel/radio_group.h"
#include "panel/search_events.h"
#include "panel/spin_edit.h"
#include "windows/dialogs.h"
#include "windows/graph_window.h"
#include "windows/program_names.h"

namespace kinora {
namespace {

// The program as a user has it after choosing model 1 and running the first approximation.
struct FittedProgram {
    QtDialogs dialogs;
    Program program{dialogs};
    MainPanel& panel = program.Panel();

    FittedProgram()
    {
        panel.SetDecimalSeparator('.');
        program.Show();
        panel.ModelChoice()->Item(static_cast<int>(ModelKind::OneCompartmentAbsorption))->click();
        panel.CommandButton(MainPanel::Command::FirstApproximation)->click();
        QCoreApplication::processEvents();
    }
};

// Made in main, inside the application's lifetime.
FittedProgram* fittedProgram = nullptr;
FittedProgram& Fitted() { return *fittedProgram; }

// The heaviest search of the sample: model 1 under least squares from the first approximation.
SearchInput SampleSearch()
{
    Experiment points = Fitted().panel.State().experiment;
    for (int i = 0; i < points.PointCount; ++i)
        points.PointWeight[static_cast<std::size_t>(i)] = 1;
    const SearchInput input =
        SearchAsThePanelStarts(ModelKind::OneCompartmentAbsorption, FitCriterion::LeastSquares, points);
    return input;
}

void BM_SearchEmptyCallback(benchmark::State& bench)
{
    const SearchInput input = SampleSearch();
    std::uint64_t trials = 0;
    for (auto _ : bench) {
        const SearchResult result = RunSearch(input, [] { return SearchControl::Continue; });
        trials = result.trials;
        benchmark::DoNotOptimize(result.values);
    }
    bench.counters["trials"] = static_cast<double>(trials);
}
BENCHMARK(BM_SearchEmptyCallback)->Unit(benchmark::kMillisecond);

void BM_SearchPanelCallback(benchmark::State& bench)
{
    const SearchInput input = SampleSearch();
    std::uint64_t trials = 0;
    for (auto _ : bench) {
        SearchEventPump pump;
        const SearchResult result = RunSearch(input, std::ref(pump));
        trials = result.trials;
        benchmark::DoNotOptimize(result.values);
    }
    bench.counters["trials"] = static_cast<double>(trials);
}
BENCHMARK(BM_SearchPanelCallback)->Unit(benchmark::kMillisecond);

// One user's step of the A editor in manual mode: the change handler, the score and the graph redraw
// at the designed size.
void BM_ManualStep(benchmark::State& bench)
{
    MainPanel& panel = Fitted().panel;
    if (!panel.ManualModeBox()->isChecked())
        panel.ManualModeBox()->click();
    panel.ManualStepChoice()->Item(0)->click();  // "x 1"
    SpinEdit* spin = panel.CoefficientEditor(Parameter::A);
    int direction = 1;
    for (auto _ : bench) {
        spin->stepBy(direction);
        direction = -direction;
    }
    bench.counters["graph width"] = Fitted().program.Graph().Surface()->width();
    bench.counters["graph height"] = Fitted().program.Graph().Surface()->height();
}
BENCHMARK(BM_ManualStep)->Unit(benchmark::kMicrosecond);

void BM_GraphPaint1920x1080(benchmark::State& bench)
{
    const KinoraState& state = Fitted().panel.State();
    QImage surface(1920, 1080, QImage::Format_RGB32);
    for (auto _ : bench) {
        QPainter painter(&surface);
        DrawGraph(painter, surface.size(), state);
    }
}
BENCHMARK(BM_GraphPaint1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace

void RunBenchmarks()
{
    FittedProgram fitted;
    fittedProgram = &fitted;
    benchmark::RunSpecifiedBenchmarks();
    fittedProgram = nullptr;
}

}  // namespace kinora

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kinora::SetProgramNames();
    benchmark::Initialize(&argc, argv);
    kinora::RunBenchmarks();
    benchmark::Shutdown();
    return 0;
}
