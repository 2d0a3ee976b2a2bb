#pragma once
// The point table as the user typed it, and the rules by which it is counted, checked and converted.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/experiment.h"
#include "core/fit_messages.h"

namespace kinora {

// The texts of the point table, row by row (row k at [k - 1]).
struct PointRowText {
    std::string time;
    std::string conc;
    std::string weight;
    bool complete() const { return !time.empty() && !conc.empty(); }
    friend bool operator==(const PointRowText&, const PointRowText&) = default;
};

// The rows of the point table: the panel's ten at least, more when a longer table was read.
struct PointTableText : std::vector<PointRowText> {
    PointTableText() : std::vector<PointRowText>(PanelRows) {}
    explicit PointTableText(std::size_t rows)
        : std::vector<PointRowText>(std::max(rows, static_cast<std::size_t>(PanelRows)))
    {
    }
};

// The words a concentration is given as when it lies below the limit of quantification, compared
// without regard to case; "<" before a number ("<0.05", "<0,05") counts as well. Such a row has no
// concentration and is not fitted.
inline constexpr std::array<std::string_view, 8> BelowLimitWords = {"BLQ", "BQL",  "BLOQ", "<LLOQ",
                                                                    "<LOQ", "LLOQ", "ND",   "NA"};
bool IsBelowLimitText(std::string_view text);

// Number of rows in use: one less than the lowest incomplete row from row 5 on, or every row.
int CountPointRows(const PointTableText& table);

// Whether rows 1..4 are complete. The caller shows RowsIncompleteMessage when they are not.
bool FirstRowsFilled(const PointTableText& table);
inline constexpr const char* RowsIncompleteMessage = RowsIncompleteWords.panel;
// The rows are filled, but fewer of them than MinFittedPoints are measurements after the dose.
inline constexpr const char* TooFewPointsMessage = TooFewPointsWords.panel;

enum class ReadOutcome { Read, RowsIncomplete, TooFewPoints };

// Counts the rows into `experiment.PointCount` (the rows in use, less those the last conversion left
// out of the fit) and checks rows 1..4 and the number of points: the first step of reading the points
// and of reading the weights.
ReadOutcome CountRows(const PointTableText& table, Experiment& experiment);

// Counts the rows, checks rows 1..4 and converts the rows in use: a row of time 0, or whose
// concentration is below the limit of quantification, goes to `experiment.NotFitted`; the others are
// the points, with the maxima over every row. A text that does not convert throws, leaving what was
// read before it.
ReadOutcome ReadPointTable(const PointTableText& table, char decimalSeparator, Experiment& experiment);

// Every empty weight text becomes "1", every row, as the table shows it before the weights are read.
// Returns whether any text was filled.
bool FillEmptyWeights(PointTableText& table);

// Converts the weights of the rows of points 1..PointCount into `experiment.PointWeight`, an empty text
// counting as "1"; a text that is not a number throws its conversion fault. Rows not fitted are not read.
void ReadPointWeights(PointTableText table, char decimalSeparator, Experiment& experiment);

}  // namespace kinora
