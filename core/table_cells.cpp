#include "core/table_cells.h"

#include "core/text_lines.h"

namespace kinora::table_cells {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The lines that hold anything but blanks, with their numbers. CR LF, a lone CR and a lone LF each end a
// line; a byte-order mark in front (as spreadsheets write it) is no part of the first line.
std::vector<Line> TextLines(std::string_view text)
{
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    std::vector<Line> lines;
    int number = 1;
    for (const std::string_view line : SplitLines(text)) {
        if (!Trimmed(line).empty())
            lines.push_back({number, line});
        ++number;
    }
    return lines;
}

// The cells of a pasted line. Blanks as separators come in runs; a tab or a semicolon parts two cells
// each, and the empty cells a spreadsheet leaves at the end of a row are dropped.
std::vector<std::string> PastedCells(std::string_view line, char separator)
{
    std::vector<std::string> cells;
    if (separator == ' ') {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && IsBlank(line[i]))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && !IsBlank(line[i]))
                ++i;
            if (i > start)
                cells.emplace_back(line.substr(start, i - start));
        }
        return cells;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == separator) {
            cells.emplace_back(Trimmed(line.substr(start, i - start)));
            start = i + 1;
        }
    while (!cells.empty() && cells.back().empty())
        cells.pop_back();
    return cells;
}

// The cells of a CSV line: a cell in double quotes may hold the separator, and "" stands for one quote.
std::variant<std::vector<std::string>, TableError> CsvCells(const Line& line, char separator)
{
    std::vector<std::string> cells;
    const std::string_view s = line.text;
    std::size_t i = 0;
    for (;;) {
        while (i < s.size() && IsBlank(s[i]) && s[i] != separator)
            ++i;
        std::string cell;
        if (i < s.size() && s[i] == '"') {
            ++i;
            for (;;) {
                if (i >= s.size())
                    return TableError{line.number, static_cast<int>(cells.size()) + 1, "кавычка не закрыта"};
                if (s[i] == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        cell.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell.push_back(s[i++]);
            }
            while (i < s.size() && IsBlank(s[i]) && s[i] != separator)
                ++i;
            if (i < s.size() && s[i] != separator)
                return TableError{line.number, static_cast<int>(cells.size()) + 1, "после кавычки ещё текст"};
        } else {
            const std::size_t start = i;
            while (i < s.size() && s[i] != separator)
                ++i;
            cell = std::string(Trimmed(s.substr(start, i - start)));
        }
        cells.push_back(std::move(cell));
        if (i >= s.size())
            return cells;
        ++i;  // the separator
    }
}

// The separator a CSV file parts its cells with, judged from its header: spreadsheets set to a decimal
// comma write semicolons.
char CsvSeparator(std::string_view header)
{
    if (header.find('\t') != std::string_view::npos)
        return '\t';
    if (header.find(';') != std::string_view::npos)
        return ';';
    return ',';
}


}  // namespace kinora::table_cells
