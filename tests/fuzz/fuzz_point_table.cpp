// Any text pasted, dropped or given as a study, in any encoding, either fills the point table with
// rows the panel reads as the non-negative numbers they hold, in time order, or is refused with a line
// and column inside the text and words in both languages; the rows after the last one read are empty.
#include <algorithm>
#include <string>
#include <variant>

#include "core/experiment.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "core/point_table_text.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace kinora;

int LineCount(const std::string& text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r'));
}

void CheckTable(const PointTableText& table, char separator, const std::string& text)
{
    bool ended = false;
    double lastTime = 0;
    for (const PointRowText& row : table) {
        if (!row.complete()) {
            if (!row.time.empty() || !row.conc.empty() || !row.weight.empty())
                fuzz::Fail("a half-filled row from: " + text);
            ended = true;
            continue;
        }
        if (ended)
            fuzz::Fail("a row after an empty one from: " + text);
        try {
            if (ParseReal(row.time, separator) < 0 || (!IsBelowLimitText(row.conc) && ParseReal(row.conc, separator) < 0))
                fuzz::Fail("a negative point from: " + text);
            if (!row.weight.empty() && ParseReal(row.weight, separator) < 0)
                fuzz::Fail("a negative weight from: " + text);
            const double time = ParseReal(row.time, separator);
            if (time < lastTime)
                fuzz::Fail("rows out of time order from: " + text);
            lastTime = time;
        } catch (const Fault& fault) {
            fuzz::Fail("a field the panel cannot read (" + fault.message() + ") from: " + text);
        }
        if (!std::all_of(row.weight.begin(), row.weight.end(), [](char c) { return c >= '0' && c <= '9'; }))
            fuzz::Fail("a weight the field would refuse from: " + text);
    }
}

void CheckError(const TableError& error, const std::string& text)
{
    if (error.Message().empty() || error.Message(Language::English).empty() || error.line < 0 || error.line > LineCount(text) || error.column < 0)
        fuzz::Fail("an error outside the text: " + TableErrorText(error) + " from: " + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte chooses the reader and the decimal separator; the rest is the text, whole.
    const std::uint8_t how = size > 0 ? data[0] : 0;
    const char separator = (how & 1) ? ',' : '.';
    const std::string text = size > 1 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();
    const auto checkTable = [&](const PointTableReading& read) {
        if (const auto* content = std::get_if<TableContent>(&read))
            CheckTable(content->table, separator, text);
        else
            CheckError(std::get<TableError>(read), text);
    };
    switch ((how >> 1) % 3) {
    case 0: checkTable(ReadPastedTable(text, separator)); break;
    case 1: checkTable(ReadExperimentFile(text, separator)); break;
    default: {
        const StudyReading read = ReadStudyFile(text, separator);
        if (const auto* study = std::get_if<Study>(&read)) {
            for (const StudySubject& subject : study->subjects) {
                // A subject whose rows are all doses or other events has none, and stays with the study.
                if (subject.id.empty() || subject.rows < 0 || subject.rows > MaxExperimentRows)
                    fuzz::Fail("a subject without a name or rows from: " + text);
                CheckTable(subject.table, separator, text);
            }
        } else {
            CheckError(std::get<TableError>(read), text);
        }
        break;
    }
    }
    return 0;
}
