#pragma once
// The main of a benchmark program whose own reporter sums its figures up when every benchmark has run.

#include <benchmark/benchmark.h>

namespace kinora::bench {

template <typename Reporter>
int RunWithReporter(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace kinora::bench
