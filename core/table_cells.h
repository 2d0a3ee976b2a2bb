#pragma once
// The lines and cells of a pasted table or a CSV file, before any cell is read as a number. Only the
// table readers use this.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/point_table_text.h"

namespace kinora::table_cells {

struct Line {
    int number = 0;  // from 1
    std::string_view text;
};

bool IsBlank(char c);
std::string_view Trimmed(std::string_view s);

// The lines that hold anything but blanks, with their numbers. CR LF, a lone CR and a lone LF each end a
// line; a byte-order mark in front (as spreadsheets write it) is no part of the first line.
std::vector<Line> TextLines(std::string_view text);

// The cells of a pasted line. Blanks as separators come in runs; a tab or a semicolon parts two cells
// each, and the empty cells a spreadsheet leaves at the end of a row are dropped.
std::vector<std::string> PastedCells(std::string_view line, char separator);

// The cells of a CSV line: a cell in double quotes may hold the separator, and "" stands for one quote.
std::variant<std::vector<std::string>, TableError> CsvCells(const Line& line, char separator);

// The separator a CSV file parts its cells with, judged from its header: spreadsheets set to a decimal
// comma write semicolons.
char CsvSeparator(std::string_view header);

}  // namespace kinora::table_cells
