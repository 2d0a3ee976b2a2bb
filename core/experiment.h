#pragma once
// The program's state: the experiment typed on the main panel in its numeric form, the parameter set of
// the model equations, and the model of the last first approximation.

#include <array>
#include <cstdint>

#include "core/model_kind.h"

namespace kinora {

inline constexpr int MaxPoints = 10;
inline constexpr int RequiredRows = 4;  // rows 1..4 must always be filled

// The numeric side of the experiment. Arrays are indexed from 0: point i lives at [i - 1].
struct Experiment {
    std::array<double, MaxPoints> PointTime{};
    std::array<double, MaxPoints> PointConc{};
    std::array<double, MaxPoints> PointWeight{};
    std::uint8_t PointCount = 0;
    double MaxTime = 0;
    double MaxConc = 0;
    friend bool operator==(const Experiment&, const Experiment&) = default;
};

struct ParameterSet {
    double ParamA = 0;
    double ParamAlpha = 0;
    double ParamB = 0;
    double ParamBeta = 0;
    double ParamK = 0;

    double& operator[](Parameter p)
    {
        switch (p) {
        case Parameter::A: return ParamA;
        case Parameter::Alpha: return ParamAlpha;
        case Parameter::B: return ParamB;
        case Parameter::Beta: return ParamBeta;
        case Parameter::K: break;
        }
        return ParamK;
    }
    double operator[](Parameter p) const { return const_cast<ParameterSet&>(*this)[p]; }
    friend bool operator==(const ParameterSet&, const ParameterSet&) = default;
};

// The whole shared state: one instance, owned by the main panel for the life of the process.
struct KinoraState {
    Experiment experiment;
    ParameterSet params;
    ModelKind CurveModel = ModelKind::OneCompartment;
};

// The start-up defaults set by the main panel's creation handler.
KinoraState DefaultState();

// The dose (mkg) and MRT start time (min) as the panel's fields hold them at start-up.
inline constexpr struct { const char* dose; const char* mrtStart; } StartFieldTexts{"100000", "480"};

}  // namespace kinora
