#pragma once
// The lines and cells of a pasted table or a CSV file, before any cell is read as a number, read one
// line (or CSV record) at a time, so that a reading holds one line's cells, whatever the text's size.
// Only the table readers use this.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/table_messages.h"

namespace kinora::table_cells {

bool IsBlank(char c);
// Without the blanks and line breaks around it.
std::string_view Trimmed(std::string_view s);
// Whether two words are the same, the case of their Latin letters aside.
bool SameWordAnyCase(std::string_view a, std::string_view b);

// The most columns a header may name; the empty cells a spreadsheet leaves after the last column do
// not count.
inline constexpr std::size_t MaxColumns = 1000;

// The cells of one line (or CSV record).
struct Cells {
    int line = 0;                    // the line it begins on, from 1
    std::vector<std::string> kept;   // its first cells, at most MaxColumns
    std::size_t count = 0;           // all its cells
    std::size_t filled = 0;          // its cells up to the last one that holds anything
};

// The lines of a text that hold anything but blanks, one after another. CR LF, a lone CR and a lone
// LF each end a line.
class TextLines {
public:
    explicit TextLines(std::string_view text) : text_(text) {}
    // The next line that holds anything, false after the last.
    bool Next(std::string_view& line, int& number);

private:
    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
};

// The cells of a pasted line. Blanks as separators come in runs; a tab or a semicolon parts two cells
// each, and the empty cells a spreadsheet leaves at the end of a row are dropped.
void PastedCells(std::string_view line, char separator, Cells& cells);

// A CSV text record by record. A record ends at a line break outside quotes; a cell in double quotes
// may hold the separator, line breaks, and "" for one quote. Lines of blanks only are skipped. The
// separator is judged from the first line: spreadsheets set to a decimal comma write semicolons.
class CsvRecords {
public:
    explicit CsvRecords(std::string_view text);
    // The next record's cells, false after the last.
    std::variant<bool, TableError> Next(Cells& cells);

private:
    void LineBreak();
    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    char separator_ = ',';
};

}  // namespace kinora::table_cells
