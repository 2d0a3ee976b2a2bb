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

std::string CsvCell(std::string_view text)
{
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
