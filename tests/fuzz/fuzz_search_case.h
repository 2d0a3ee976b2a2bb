#pragma once
// How the search target reads a small experiment and its start off a fuzzer's input: four to ten points,
// weights 0..10, and start values as the spin editors can hold them. The core tests read the seed inputs
// the same way.

#include "core/second_approximation.h"
#include "tests/fuzz/fuzz_input.h"

namespace kinora::fuzz {

inline SearchInput DecodeSearchCase(FuzzInput& input)
{
    const auto small = [&input](double scale) { return input.Byte() * scale; };
    SearchInput search;
    search.model = static_cast<ModelKind>(input.Byte() % ModelKindCount);
    search.criterion = static_cast<FitCriterion>(input.Byte() % FitCriterionCount);
    search.points.PointCount = static_cast<std::uint8_t>(4 + input.Byte() % 7);
    for (int i = 0; i < search.points.PointCount; ++i) {
        search.points.PointTime[i] = small(2.0);
        search.points.PointConc[i] = small(0.1);
        search.points.PointWeight[i] = input.Byte() % 11;
    }
    search.start.ParamA = small(0.25);
    search.start.ParamAlpha = small(0.0005);
    search.start.ParamB = small(0.25);
    search.start.ParamBeta = small(0.0005);
    search.start.ParamK = small(0.0005);
    search.startError = input.Raw<std::uint16_t>() / 100.0;
    return search;
}

}  // namespace kinora::fuzz
