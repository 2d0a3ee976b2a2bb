#pragma once
// Points as users already hold them: text copied from a spreadsheet, an experiment file of one subject,
// and a study file of many subjects in long format. Each is read into the point table's own texts, so
// that the panel reads them afterwards exactly as if they had been typed.
//
// Each reader takes the bytes as they come and reads them as text by one rule: UTF-8 (a byte-order mark
// in front skipped), or UTF-16 after its byte-order mark; anything else is refused, saying which
// encoding to save the file in. A table's rows are sorted by time, stably, so that replicate times keep
// their order and the rows not fitted (pre-dose, below the limit) keep their place in time; the reading
// says when it sorted.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/point_table.h"
#include "core/table_messages.h"
#include "core/units.h"

namespace kinora {

// The rows read fill the point table from row 1; the rows after them are empty in all three columns.
// Times and concentrations are written with `decimalSeparator`, weights as whole numbers; a missing
// weight leaves its field empty, which the second approximation reads as 1. A file that gives the
// dose gives it too, in whole mkg, as the dose field takes it.
struct TableContent {
    PointTableText table;
    std::optional<std::string> doseText;
    std::vector<std::string> ignoredColumns;  // the header's cells of columns not read, in their order
    bool sortedRows = false;                  // the rows were out of time order and are sorted
    friend bool operator==(const TableContent&, const TableContent&) = default;
};
using PointTableReading = std::variant<TableContent, TableError>;

// How a file names its columns, each without regard to case, a header's cell perhaps with a unit
// after the name ("TIME (h)", "Time [h]", "conc, ng/ml"):
//   the subject   subject, ID or USUBJID
//   the time      time or TAD, counted from the dose (min unless a unit is named)
//   the measured  conc, DV or CONCENTRATION (mkg/ml unless a unit is named): a number, a word of
//                 BelowLimitWords, "<" before a number, or an empty cell, all but the number read as
//                 below the limit of quantification
//   the dose      AMT or DOSE (mkg unless a unit is named): from a dosing row, or the same on every row
//   the events    EVID (0 a measurement, 1 or 4 the dose, others neither) or MDV (1: no measurement)
//   the weight    fit_weight; or weight, but only under Kinora's own header, every column one of
//                 subject, time, conc, weight: elsewhere WEIGHT, like WT and BW, is a body weight
// Other columns are not read; the reading names them. Where two names of one column stand, the earlier
// above is read. A unit named in the header counts like one given in `units`; two that differ are an
// error. A dosing row must stand at time 0, and a subject may have one dose.

// Text copied from a spreadsheet: one row per line, two columns (time, concentration) or three (with
// the weight), separated by tabs, semicolons or blanks, each number with a decimal point or comma. A
// first line made of words is a header: when it names the columns as a file does, they are read by
// their names, and otherwise it is skipped. At most MaxExperimentRows rows; none may be negative.
PointTableReading ReadPastedTable(std::string_view text, char decimalSeparator);

// An experiment file: CSV whose header names the time and concentration columns, perhaps more.
PointTableReading ReadExperimentFile(std::string_view text, char decimalSeparator, const ReadingUnits& units = {});

// A study in long format: CSV whose header names the subject, time and concentration columns. A
// subject's rows may be scattered through the file. Up to MaxExperimentRows rows per subject, its dosing
// row not counted; a subject whose rows are all doses or other events has none, and stays in the study,
// where its fit says it has too few points.
struct StudySubject {
    std::string id;
    PointTableText table{};
    int rows = 0;
    std::optional<std::string> doseText;  // the subject's own dose in whole mkg, when the file gives one
};
// What is known of a study before its subjects: the columns not read and the subjects whose rows were
// sorted by time, each in the order of the file.
struct StudyNotes {
    std::vector<std::string> ignoredColumns;  // the header's cells of columns not read
    std::vector<std::string> sortedSubjects;  // the subjects whose rows were out of time order
    std::size_t subjectCount = 0;            // how many subjects the file holds
};
struct Study : StudyNotes {
    std::vector<StudySubject> subjects;  // in the order of their first appearance
};
using StudyReading = std::variant<Study, TableError>;

StudyReading ReadStudyFile(std::string_view text, char decimalSeparator, const ReadingUnits& units = {});

// The same study handed over subject by subject, so that its reader need not hold it whole: the file
// is read through once to check it, and on any error nothing is handed over; then `notes` hears the
// notes, and `subject` each subject in the order of first appearance, as soon as its last row is read.
// Beside the file's bytes, the reading holds the subjects' names and the subjects whose rows are read
// in part (one at a time when a file keeps each subject's rows together).
struct StudyReceiver {
    std::function<void(const StudyNotes&)> notes;
    std::function<void(StudySubject&&)> subject;
};
std::optional<TableError> ReadStudyFile(std::string_view text, char decimalSeparator, const ReadingUnits& units,
                                        const StudyReceiver& receiver);

}  // namespace kinora
