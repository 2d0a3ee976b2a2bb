/*
 * Holds the time and concentration rows that the non-compartmental tests pass to `ComputeNca`,
 * from a plain bolus to gaps, ties and a tail that does not fall. A row without a measured value
 * has BLQ in place of its concentration, which is distinct from a measured 0.0. The tests name
 * rows by their position in these lists, so inserting or moving a row invalidates the expected
 * indices as well as the figures.
 */
#pragma once
// The profiles of the worked non-compartmental cases, as the independent script
// tests/data/nca/reference.py lists them; the rules' tests take some of them too.

#include <optional>
#include <vector>

#include "core/nca.h"

namespace kinora::test {

// A concentration below the limit of quantification.
inline constexpr std::nullopt_t BLQ = std::nullopt;

inline const std::vector<NcaSample> BolusRows = {{5, 38.2},   {15, 27.4},  {30, 18.9},  {60, 11.6},   {90, 8.02},
                                          {120, 5.93}, {180, 3.48}, {240, 2.11}, {360, 0.804}, {480, 0.297}};
inline const std::vector<NcaSample> BolusAtDoseRows = {{0, 50.0}, {10, 31.0}, {20, 22.5}, {40, 13.1},
                                                {60, 8.9}, {120, 3.3}, {180, 1.41}};
inline const std::vector<NcaSample> BolusAfterZeroRows = {{0, 0.0}, {10, 31.0}, {20, 22.5}, {40, 13.1},
                                                   {60, 8.9}, {120, 3.3}, {180, 1.41}};
inline const std::vector<NcaSample> ExtravascularRows = {{0, 0.0},    {15, 1.91},  {30, 3.22},  {60, 4.51},
                                                  {90, 4.73},  {120, 4.42}, {180, 3.51}, {240, 2.62},
                                                  {360, 1.39}, {480, 0.752}, {720, 0.208}};
// The maximum of 5.0 occurs twice; the expected Tmax is the first, at 60.
inline const std::vector<NcaSample> PlateauRows = {{0, 0.0},   {30, 2.4},  {60, 5.0}, {90, 5.0},
                                            {120, 4.1}, {180, 2.9}, {240, 2.05}};
// Has BLQ before the first positive value, between positive values and after the last one, then a
// measured zero.
inline const std::vector<NcaSample> BelowTheLimitRows = {{0, BLQ},    {10, BLQ},   {20, 0.9},   {40, 3.1},
                                                  {60, 4.2},   {90, 3.3},   {120, BLQ},  {180, 1.6},
                                                  {240, 1.02}, {300, 0.66}, {360, BLQ},  {420, 0.0}};
// The last 4 points fit best, the last 5 within 1e-4 of it, the last 6 not.
inline const std::vector<NcaSample> TieRows = {{0, 0.0},   {10, 9.0},  {20, 12.0},  {40, 11.5}, {60, 8.17},
                                        {80, 6.01}, {100, 4.47}, {120, 3.30}, {140, 2.45}};
inline const std::vector<NcaSample> TieWithAGapRows = {{0, 0.0},   {10, 9.0}, {20, 12.0},  {40, 11.5}, {60, 8.17},
                                                {80, 6.01}, {100, BLQ}, {120, 3.30}, {140, 2.45}};
inline const std::vector<NcaSample> DoseTimeOnlyRows = {{0, 50.0}, {30, BLQ}, {60, BLQ}};
inline const std::vector<NcaSample> TwoAfterTmaxRows = {{0, 0.0}, {30, 1.0}, {60, 3.0}, {90, 2.0}, {120, 1.0}};
// After the maximum at 30 the values stay level and then rise, so no positive λz comes out.
inline const std::vector<NcaSample> RisingTailRows = {{0, 0.0}, {30, 4.0}, {60, 3.0}, {90, 3.0}, {120, 3.1}, {150, 3.2}};
inline const std::vector<NcaSample> AllBelowTheLimitRows = {{0, BLQ}, {30, BLQ}, {60, BLQ}};

}  // namespace kinora::test
