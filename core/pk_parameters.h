#pragma once
// The pharmacokinetic quantities derived from a fitted parameter set, computed one by one in each
// model's fixed order and handed over as soon as each is known.

#include <cstdint>
#include <functional>
#include <span>

#include "core/experiment.h"

namespace kinora {

// The quantities of a model, in the order they are computed and reported: its description's.
inline std::span<const PkQuantity> PkQuantities(ModelKind model) { return Describe(model).quantities; }

// A quantity's name in files and tables, ASCII ("half_life_elimination"), and its unit, the program's
// own ("min").
std::string_view QuantityName(PkQuantity quantity);
std::string_view QuantityUnit(PkQuantity quantity);
// A coefficient's unit: 1/min for a rate, mkg/ml for an amplitude.
std::string_view ParameterUnit(Parameter parameter);

class PkParameterSink {
public:
    virtual ~PkParameterSink() = default;
    // Receives each quantity once it is known; may throw to stop the sequence.
    virtual void Receive(PkQuantity quantity, double value) = 0;
};

// Supplies the MRT start time in whole minutes (0..65535) or throws a Fault.
using MrtStartTimeSource = std::function<std::uint16_t()>;

inline constexpr std::int64_t MaxWholeMinutes = 65535;

// The MRT start time read from its text: "'%s' is not a valid integer value" for a text that is no
// whole number, "Range check error" outside 0..65535.
std::uint16_t ParseMrtStartTime(std::string_view text);

// Whole part of 20 x the last point time; outside 0..65535 "Range check error".
std::uint16_t SumHorizon(double lastPointTime);

// Sum over whole minutes t = first..last of t * C(t), C the curve of `model`; 0 when last < first.
double MomentSum(ModelKind model, const ParameterSet& params, std::int64_t first, std::int64_t last);

// Computes the quantities of `model` in order, handing each to `sink` at once. The first fault throws
// a Fault; what the sink received stays received.
void ComputePkParameters(ModelKind model, const ParameterSet& params, double lastPointTime, std::int32_t dose,
                         const MrtStartTimeSource& mrtStartTime, PkParameterSink& sink);

}  // namespace kinora
