#pragma once
// A generated study for the benchmarks: one-volume curves with absorption at ten times, each subject
// with its own coefficients and a few per cent of measurement noise; the same every run.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace kinora::bench {

inline std::string GeneratedStudy(int subjects)
{
    constexpr double Times[] = {10, 20, 40, 60, 90, 120, 180, 240, 360, 480};
    std::uint64_t seed = 12345;
    const auto uniform = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53);
    };
    std::string text = "subject,time,conc\n";
    for (int s = 1; s <= subjects; ++s) {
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

}  // namespace kinora::bench
