#pragma once
// Points as users already hold them: text copied from a spreadsheet, an experiment file of one subject,
// and a study file of many subjects in long format. Each is read into the point table's own texts, so
// that the panel reads them afterwards exactly as if they had been typed.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/point_table.h"

namespace kinora {

// Why a table could not be read: the line of the text (from 1) and the cell of that line (from 1, 0
// when the whole line or the whole text is at fault), and the words for the user.
struct TableError {
    int line = 0;
    int column = 0;
    std::string message;
    friend bool operator==(const TableError&, const TableError&) = default;
};

// The error as the panel's information box says it, with the line and column in front.
std::string TableErrorText(const TableError& error);

// The rows read fill the point table from row 1; the rows after them are empty in all three columns.
// Times and concentrations are written with `decimalSeparator`, weights as whole numbers; a missing
// weight leaves its field empty, which the second approximation reads as 1. A file that gives the
// dose gives it too, in whole mkg, as the dose field takes it.
struct TableContent {
    PointTableText table;
    std::optional<std::string> doseText;
    friend bool operator==(const TableContent&, const TableContent&) = default;
};
using PointTableReading = std::variant<TableContent, TableError>;

// Text copied from a spreadsheet: one row per line, two columns (time, concentration) or three (with
// the weight), separated by tabs, semicolons or blanks, each number with a decimal point or comma. A
// first line made of words is a header and is skipped. At most ten rows; none may be negative.
PointTableReading ReadPastedTable(std::string_view text, char decimalSeparator);

// An experiment file: CSV whose header names the columns time and conc, and weight if it has one.
PointTableReading ReadExperimentFile(std::string_view text, char decimalSeparator);

// A study in long format: CSV whose header names subject, time, conc and optionally weight. A subject's
// rows may be scattered through the file; they keep their order. 1 to 10 rows per subject.
struct StudySubject {
    std::string id;
    PointTableText table{};
    int rows = 0;
};
using StudyReading = std::variant<std::vector<StudySubject>, TableError>;

// The subjects in the order of their first appearance.
StudyReading ReadStudyFile(std::string_view text, char decimalSeparator);

}  // namespace kinora
