#include "fit/csv_text.h"

#include <array>
#include <charconv>

namespace kinora {

std::string RoundTripText(double value)
{
    std::array<char, 32> text{};
    const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() ? std::string(text.data(), end) : std::string();
}

std::string OptionalRoundTripText(const std::optional<double>& value)
{
    return value ? RoundTripText(*value) : std::string();
}

namespace {

// The whole text is one number, as RoundTripText writes them.
bool IsNumber(std::string_view text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string CsvCell(std::string_view text)
{
    // A spreadsheet runs a text beginning so as a formula ("=cmd|' /C calc'!A0" for a subject's name):
    // an apostrophe before it makes it show the text. A number ("-0.5") is no text and stays as it is.
    constexpr std::string_view FormulaStarts = "=+-@\t\r";
    if (!text.empty() && FormulaStarts.find(text.front()) != std::string_view::npos && !IsNumber(text))
        return CsvCell("'" + std::string(text));
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote)
        return std::string(text);
    std::string cell = "\"";
    for (char c : text) {
        if (c == '"')
            cell.push_back('"');
        cell.push_back(c);
    }
    return cell + "\"";
}

}  // namespace kinora
