#pragma once
// The units a file or an option may name, and their factors into the program's own: minutes, mkg/ml
// and mkg. Values are converted once, on reading; everything after works in the program's units.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kinora {

enum class Quantity : std::uint8_t { Time, Concentration, Dose };

struct Unit {
    std::string_view name;  // as written, compared without regard to case
    double factor;          // the program's units per one of this unit
    friend bool operator==(const Unit&, const Unit&) = default;
};

// The units known for each quantity, the program's own first. "mkg", "mcg", "ug" and "µg" are the
// same microgram; a dose per kg ("mg/kg") counts as the dose, so volumes and clearances come out per kg.
inline constexpr std::array<Unit, 6> TimeUnits = {{
    {"min", 1}, {"h", 60}, {"hr", 60}, {"hours", 60}, {"hour", 60}, {"minutes", 1},
}};
inline constexpr std::array<Unit, 10> ConcentrationUnits = {{
    {"mkg/ml", 1}, {"mcg/ml", 1}, {"ug/ml", 1}, {"µg/ml", 1}, {"mg/l", 1},
    {"ng/ml", 0.001}, {"mcg/l", 0.001}, {"ug/l", 0.001}, {"µg/l", 0.001}, {"mg/ml", 1000},
}};
inline constexpr std::array<Unit, 10> DoseUnits = {{
    {"mkg", 1}, {"mcg", 1}, {"ug", 1}, {"µg", 1}, {"mg", 1000},
    {"mkg/kg", 1}, {"mcg/kg", 1}, {"ug/kg", 1}, {"µg/kg", 1}, {"mg/kg", 1000},
}};

std::span<const Unit> UnitsOf(Quantity quantity);
// The names of the program's own units as its outputs write them after a figure.
namespace unit_names {
inline constexpr std::string_view Minutes = "min", PerMinute = "1/min", Concentration = "mkg/ml", Dose = "mkg",
                                  Millilitres = "ml", MillilitresPerMinute = "ml/min", Area = "mkg*min/ml",
                                  Moment = "mkg*min^2/ml", SquaredConcentration = "(mkg/ml)^2";
}  // namespace unit_names

// The program's own unit of a quantity: "min", "mkg/ml", "mkg".
std::string_view OwnUnit(Quantity quantity);
// What the quantity is called in messages: "time", "concentration", "dose".
std::string_view QuantityWord(Quantity quantity);

// The unit of that name, or none.
std::optional<Unit> FindUnit(Quantity quantity, std::string_view name);
// The names of the units of a quantity, "min, h, hr, ...", for help and messages.
std::string UnitNames(Quantity quantity);

// A column's name split from the unit its header cell names: "TIME (h)", "Time [h]" and "conc, ng/ml"
// give "TIME"/"Time"/"conc" and "h"/"h"/"ng/ml"; a cell without a unit gives an empty unit.
struct NamedColumn {
    std::string_view name;
    std::string_view unit;
};
NamedColumn SplitColumnUnit(std::string_view cell);

// The units a reading converts from: set by an option, by the header, or the program's own.
struct ReadingUnits {
    std::optional<Unit> time, concentration, dose;
    std::optional<Unit>& operator[](Quantity q)
    {
        return q == Quantity::Time ? time : q == Quantity::Concentration ? concentration : dose;
    }
    const std::optional<Unit>& operator[](Quantity q) const { return const_cast<ReadingUnits&>(*this)[q]; }
};

}  // namespace kinora
