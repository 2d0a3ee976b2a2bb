#pragma once
// The point table as the user typed it, and the rules by which it is counted, checked and converted.

#include <array>
#include <cstdint>
#include <string>

#include "core/experiment.h"

namespace kinora {

// The texts of the point table, row by row (row k at [k - 1]).
struct PointRowText {
    std::string time;
    std::string conc;
    std::string weight;
    bool complete() const { return !time.empty() && !conc.empty(); }
    friend bool operator==(const PointRowText&, const PointRowText&) = default;
};
using PointTableText = std::array<PointRowText, MaxPoints>;

// Number of rows in use: one less than the lowest incomplete row among rows 5..10, or 10.
std::uint8_t CountPointRows(const PointTableText& table);

// Whether rows 1..4 are complete. The caller shows RowsIncompleteMessage when they are not.
bool FirstRowsFilled(const PointTableText& table);
inline constexpr const char* RowsIncompleteMessage = "Первые 4 ряда должны быть заполнены";

enum class ReadOutcome { Read, RowsIncomplete };

// Counts the rows into `experiment.PointCount` and checks rows 1..4: the first step of reading the
// points and of reading the weights.
ReadOutcome CountRows(const PointTableText& table, Experiment& experiment);

// Counts the rows into `experiment.PointCount`, checks rows 1..4 and converts rows 1..PointCount into
// the points and the maxima. A text that does not convert throws, leaving what was read before it.
ReadOutcome ReadPointTable(const PointTableText& table, char decimalSeparator, Experiment& experiment);

// Every empty weight text becomes "1", all ten rows, as the table shows it before the weights are read.
// Returns whether any text was filled.
bool FillEmptyWeights(PointTableText& table);

// Converts the weights of rows 1..PointCount into `experiment.PointWeight`, an empty text counting as
// "1"; a text that is not a number throws its conversion fault.
void ReadPointWeights(PointTableText table, char decimalSeparator, Experiment& experiment);

}  // namespace kinora
