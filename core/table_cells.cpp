/*
 * Cuts text into cells, one line or CSV record at a time, in a Cells object that the caller owns
 * and each reading clears first. TextLines gives the lines that hold something, PastedCells parts
 * a single line, and CsvRecords walks a whole text itself, since a quoted cell may run over
 * several lines. Both cell readers go through Clear and AddCell, so both limit the kept cells in
 * the same way. TextLines and CsvRecords carry their position and line number from call to call,
 * and the two must move forward together.
 */
#include "core/table_cells.h"

#include <algorithm>

#include "core/text_lines.h"

namespace kinora::table_cells {

namespace {

// A cell into `cells`: kept while there is room, counted always.
void AddCell(Cells& cells, std::string&& cell)
{
    // Asked before the move below, because a moved-from string may hold anything.
    const bool holds = !cell.empty();
    if (cells.kept.size() < MaxColumns)
        cells.kept.push_back(std::move(cell));
    // The count goes on where `kept` stops: a row of 1200 cells keeps 1000 and counts 1200, so a
    // caller can tell that it is too wide.
    ++cells.count;
    if (holds)
        cells.filled = cells.count;
}

void Clear(Cells& cells, int line)
{
    cells.line = line;
    cells.kept.clear();
    cells.count = 0;
    cells.filled = 0;
}

}  // namespace

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A quoted cell may hold line breaks; around its words they are blanks too.
std::string_view Trimmed(std::string_view s)
{
    const auto blank = [](char c) { return IsBlank(c) || IsLineBreak(c); };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool SameWordAnyCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool TextLines::Next(std::string_view& line, int& number)
{
    while (at_ < text_.size()) {
        std::size_t end = at_;
        while (end < text_.size() && !IsLineBreak(text_[end]))
            ++end;
        line = text_.substr(at_, end - at_);
        number = line_;
        at_ = end;
        if (at_ < text_.size()) {
            at_ += LineBreakLength(text_, at_);
            ++line_;
        }
        // Blank lines are passed over but counted: in "a\n\nb" the b comes with number 3.
        if (!Trimmed(line).empty())
            return true;
    }
    return false;
}

void PastedCells(std::string_view line, char separator, Cells& cells)
{
    // The line number the caller put in stays; only the cells are emptied.
    Clear(cells, cells.line);
    if (separator == ' ') {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && IsBlank(line[i]))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && !IsBlank(line[i]))
                ++i;
            if (i > start)
                AddCell(cells, std::string(line.substr(start, i - start)));
        }
        return;
    }
    std::size_t start = 0;
    // One step past the end closes the last cell, which no separator follows.
    for (std::size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == separator) {
            AddCell(cells, std::string(Trimmed(line.substr(start, i - start))));
            start = i + 1;
        }
    // For "1;2;;" four cells were counted and two are filled, so two stay.
    cells.count = cells.filled;
    if (cells.kept.size() > cells.count)
        cells.kept.resize(cells.count);
}

CsvRecords::CsvRecords(std::string_view text) : text_(text)
{
    std::string_view first;
    int number = 0;
    if (TextLines(text).Next(first, number)) {
        if (first.find('\t') != std::string_view::npos)
            separator_ = '\t';
        else if (first.find(';') != std::string_view::npos)
            separator_ = ';';
    }
}

void CsvRecords::LineBreak()
{
    at_ += LineBreakLength(text_, at_);
    ++line_;
}

std::variant<bool, TableError> CsvRecords::Next(Cells& cells)
{
    const std::string_view s = text_;
    // Lines of blanks only hold no record.
    for (;;) {
        // A copy of the position: blanks skipped here are given back when a record follows, so a
        // leading tab that is the separator still makes an empty first cell.
        std::size_t i = at_;
        while (i < s.size() && IsBlank(s[i]))
            ++i;
        if (i == s.size()) {
            at_ = i;
            return false;
        }
        if (!IsLineBreak(s[i]))
            break;
        at_ = i;
        LineBreak();
    }
    Clear(cells, line_);
    std::size_t& i = at_;
    for (;;) {
        // A tab is a blank too, and must not be skipped where it parts cells.
        while (i < s.size() && IsBlank(s[i]) && s[i] != separator_)
            ++i;
        const int column = static_cast<int>(cells.count) + 1;
        std::string cell;
        if (i < s.size() && s[i] == '"') {
            const int quoteLine = line_;
            ++i;
            for (;;) {
                if (i >= s.size())
                    return TableError{quoteLine, column, TableMessage::OpenQuote, {}};
                if (s[i] == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        cell.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // CR LF counts as one line, at its LF; a CR counts only when no LF follows.
                if (s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n')))
                    ++line_;
                cell.push_back(s[i++]);
            }
            while (i < s.size() && IsBlank(s[i]) && s[i] != separator_)
                ++i;
            if (i < s.size() && s[i] != separator_ && !IsLineBreak(s[i]))
                return TableError{line_, column, TableMessage::TextAfterQuote, {}};
        } else {
            const std::size_t start = i;
            while (i < s.size() && s[i] != separator_ && !IsLineBreak(s[i]))
                ++i;
            cell = std::string(Trimmed(s.substr(start, i - start)));
        }
        AddCell(cells, std::move(cell));
        // Tested after the cell is added, so a text that ends in a separator still gets its last,
        // empty cell.
        if (i >= s.size())
            return true;
        if (IsLineBreak(s[i])) {
            LineBreak();
            return true;
        }
        ++i;  // the separator
    }
}

}  // namespace kinora::table_cells
