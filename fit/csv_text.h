#pragma once
// The cells of kinora-fit's tables: numbers as scripts read them back, texts quoted as CSV wants.

#include <optional>
#include <string>
#include <string_view>

namespace kinora {

// The shortest text that reads back as the same number, with a point: scripts read the tables' cells
// exactly as computed.
std::string RoundTripText(double value);
// The same, or an empty cell where there is no value.
std::string OptionalRoundTripText(const std::optional<double>& value);

// A CSV cell, in quotes when it holds a separator, a quote, a line break or blanks at its ends. A text
// that a spreadsheet would run as a formula (beginning with =, +, -, @, a tab or a carriage return)
// has an apostrophe put before it; a number is left as it is.
std::string CsvCell(std::string_view text);

}  // namespace kinora
