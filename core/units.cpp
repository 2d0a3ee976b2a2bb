/*
 * Looks up units by name in the fixed tables of units.h and cuts a header cell into a name and a
 * unit. UnitsOf picks the table, and the other lookups go through it. FindUnit returns a copy of
 * the entry, but SplitColumnUnit returns views into the cell, whose text must outlive them.
 */
#include "core/units.h"

#include <algorithm>
#include <utility>

#include "core/table_cells.h"

namespace kinora {

namespace {

using table_cells::SameWordAnyCase;
using table_cells::Trimmed;

}  // namespace

std::span<const Unit> UnitsOf(Quantity quantity)
{
    switch (quantity) {
    case Quantity::Time: return TimeUnits;
    case Quantity::Concentration: return ConcentrationUnits;
    case Quantity::Dose: break;
    }
    return DoseUnits;
}

std::string_view OwnUnit(Quantity quantity) { return UnitsOf(quantity).front().name; }

std::string_view QuantityWord(Quantity quantity)
{
    switch (quantity) {
    case Quantity::Time: return "time";
    case Quantity::Concentration: return "concentration";
    case Quantity::Dose: break;
    }
    return "dose";
}

std::optional<Unit> FindUnit(Quantity quantity, std::string_view name)
{
    name = Trimmed(name);
    for (const Unit& unit : UnitsOf(quantity))
        if (SameWordAnyCase(unit.name, name))
            return unit;
    return std::nullopt;
}

std::string UnitNames(Quantity quantity)
{
    std::string names;
    for (const Unit& unit : UnitsOf(quantity))
        names += (names.empty() ? "" : ", ") + std::string(unit.name);
    return names;
}

NamedColumn SplitColumnUnit(std::string_view cell)
{
    cell = Trimmed(cell);
    for (const auto& [open, close] : {std::pair{'(', ')'}, std::pair{'[', ']'}}) {
        // In "TIME (h)" `at` is 5 and the size 8, so the unit is the one character from 6, without
        // the closing bracket.
        const std::size_t at = cell.find(open);
        if (at != std::string_view::npos && cell.back() == close)
            return {Trimmed(cell.substr(0, at)), Trimmed(cell.substr(at + 1, cell.size() - at - 2))};
    }
    // Brackets are tried before the comma, so "conc, total (ng/ml)" keeps "conc, total" as its
    // name.
    const std::size_t comma = cell.find(',');
    if (comma != std::string_view::npos)
        return {Trimmed(cell.substr(0, comma)), Trimmed(cell.substr(comma + 1))};
    return {cell, {}};
}

}  // namespace kinora
