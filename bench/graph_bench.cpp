// A full paint of the graph into an image: at a full-HD surface and at the designed size.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "tests/support/sample_experiment.h"
#include "windows/graph_window.h"

namespace {

// The sample experiment after a first approximation of the two-part model with absorption.
kinora::KinoraState FittedExperiment()
{
    kinora::KinoraState state = kinora::DefaultState();
    state.experiment = kinora::test::SamplePoints();
    state.CurveModel = kinora::ModelKind::TwoCompartmentAbsorption;
    state.params = {12, 0.0135, 4, 0.0052, 0.0346};
    return state;
}

void PaintGraph(benchmark::State& bench, const kinora::KinoraState& state, const kinora::GraphOptions& options = {})
{
    const QSize size(static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)));
    QImage image(size, QImage::Format_RGB32);
    for (auto _ : bench) {
        QPainter painter(&image);
        kinora::DrawGraph(painter, size, state, options);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_PaintFittedGraph(benchmark::State& bench) { PaintGraph(bench, FittedExperiment()); }

// The same fit on the logarithmic concentration axis: decades, their multiples and the cut curve.
void BM_PaintFittedGraphLogScale(benchmark::State& bench)
{
    kinora::GraphOptions options;
    options.logScale = true;
    options.decimalPoint = QLatin1Char(',');
    PaintGraph(bench, FittedExperiment(), options);
}

// Beyond the designed range: scales of 1e9 minutes and mkg/ml.
void BM_PaintHugeScales(benchmark::State& bench)
{
    kinora::KinoraState state = FittedExperiment();
    state.experiment.MaxTime = 1e9;
    state.experiment.MaxConc = 1e9;
    PaintGraph(bench, state);
}

// The most the designed counters allow: a tick every hour and a sample every minute up to 65519.
void BM_PaintLongestDesignedTime(benchmark::State& bench)
{
    kinora::KinoraState state = FittedExperiment();
    state.experiment.MaxTime = 65519;
    PaintGraph(bench, state);
}

// Concentrations in the thousands, as in ng/ml: a tick for every unit, many to a pixel.
void BM_PaintDenseConcentrationTicks(benchmark::State& bench)
{
    kinora::KinoraState state = FittedExperiment();
    state.experiment.MaxConc = static_cast<double>(bench.range(2));
    PaintGraph(bench, state);
}

// The same maximum on both axes, from a few units to a million: a paint costs about the same at each.
void BM_PaintEqualMaxima(benchmark::State& bench)
{
    kinora::KinoraState state = FittedExperiment();
    state.experiment.MaxTime = static_cast<double>(bench.range(2));
    state.experiment.MaxConc = static_cast<double>(bench.range(2));
    PaintGraph(bench, state);
}

BENCHMARK(BM_PaintFittedGraph)->Args({1920, 1080})->Args({347, 327})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFittedGraphLogScale)->Args({1920, 1080})->Args({347, 327})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintDenseConcentrationTicks)->Args({347, 327, 6000})->Args({347, 327, 47240})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintEqualMaxima)
    ->Args({347, 327, 10})
    ->Args({347, 327, 10'000})
    ->Args({347, 327, 1'000'000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintHugeScales)->Args({1920, 1080})->Args({347, 327})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintLongestDesignedTime)->Args({1920, 1080})->Args({347, 327})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the text of the labels needs the font database
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
