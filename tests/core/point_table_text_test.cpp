// Reading points as users hold them: spreadsheet text, an experiment file, a study in long format.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/point_table_text.h"
#include "core/text_lines.h"

namespace kinora {
namespace {

// Feeds text to the readers for pasted tables, experiment files and studies, and compares what
// comes back: either the rows as text, or an error with its line, column and Russian words. Tables
// of cases go through ExpectEach, where the type of the case picks the overload: a good case
// demands a successful reading, a bad one demands a TableError. Tests that also look at doses,
// units, ignored columns or sort notes call the readers directly and open the result variant
// themselves. Line splitting, cell quoting, message texts and the streaming study reader have
// direct tests of their own.
PointTableText Rows(std::vector<PointRowText> rows)
{
    PointTableText table{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        table[i] = rows[i];
    return table;
}

// ExpectEach reaches the rows through this function, so using it with another Result type takes a
// TableOf for that type.
const PointTableText& TableOf(const TableContent& content) { return content.table; }

// The readers in the program's own units.
const auto ReadFile = [](std::string_view text, char separator) { return ReadExperimentFile(text, separator); };
// ReadStudyFile also has an overload that takes a receiver, so its bare name could not be deduced
// as ExpectEach's Reader. The lambda fixes the two-argument call and leaves the units at their
// default.
const auto ReadStudy = [](std::string_view text, char separator) { return ReadStudyFile(text, separator); };

// An input that must be read, with the rows it must give; the name is printed when the case fails.
struct GoodCase {
    const char* name;
    std::string text;
    // The decimal separator the cells are rewritten to, not the one that splits columns: with '.'
    // the cell "4,5" becomes "4.5", with ',' the cell "0.5" becomes "0,5".
    char separator;
    // Cells are compared as text, so "1.5E+01" must come back as written and would not match "15".
    PointTableText expected;
};

// An error as the panel says it: its place and its Russian words.
struct Said {
    // Lines and columns count from 1, and 0 means no such place: column 0 blames the whole line,
    // and 0 in both blames the whole input.
    int line = 0;
    int column = 0;
    std::string message;
    friend bool operator==(const Said&, const Said&) = default;
    // GoogleTest prints both sides of a failed comparison through this operator; without it a
    // mismatch would show as raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const Said& said)
    {
        return out << said.line << ":" << said.column << ": " << said.message;
    }
};
// Message() is called without a language and so gives the Russian text, which is why the expected
// messages in the cases are Russian.
Said SaidOf(const TableError& error) { return {error.line, error.column, error.Message()}; }

// An input that must be refused. It has no separator because its ExpectEach overload reads with
// '.' throughout.
struct BadCase {
    const char* name;
    std::string text;
    Said expected;
};

// The unnamed last argument carries only a type: passing TableContent{} tells the template which
// alternative of the reading counts as success.
template <typename Reader, typename Result, std::size_t N>
void ExpectEach(Reader read, const GoodCase (&cases)[N], Result)
{
    for (const GoodCase& c : cases) {
        const auto reading = read(c.text, c.separator);
        // ASSERT_TRUE returns from this helper at the first case that is not read, so later cases
        // of the table are skipped while the calling test goes on. The std::get in the message
        // runs only on failure, when the variant holds the error.
        ASSERT_TRUE(std::holds_alternative<Result>(reading))
            << c.name << ": " << TableErrorText(std::get<TableError>(reading));
        EXPECT_EQ(TableOf(std::get<Result>(reading)), c.expected) << c.name;
    }
}

// Chosen when the table holds BadCase entries; no Result type is needed, since the only acceptable
// alternative is TableError.
template <typename Reader, std::size_t N>
void ExpectEach(Reader read, const BadCase (&cases)[N])
{
    for (const BadCase& c : cases) {
        const auto reading = read(c.text, '.');
        ASSERT_TRUE(std::holds_alternative<TableError>(reading)) << c.name;
        // Line, column and words are compared together, so a right message at a wrong place still
        // fails.
        EXPECT_EQ(SaidOf(std::get<TableError>(reading)), c.expected)
            << c.name << ": " << TableErrorText(std::get<TableError>(reading));
    }
}

// CR LF is one break, while CR or LF alone is one break each. In "a\n\r\n\rb" the breaks are LF,
// CR LF and CR, which gives "a", two empty lines and "b". Empty text has no lines at all, but a
// lone break has one empty line before it.
TEST(SplitLinesTest, EachBreakEndsALineAndTheLastBreakOpensNone)
{
    const struct {
        const char* text;
        std::vector<std::string_view> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\r\n\rb", {"a", "", "", "b"}},
        {"\n\r", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
    };
    for (const auto& c : cases) {
        // Adds the input to any failure below, since the cases here have no names.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitLines(c.text), c.lines);
    }
}

// A first line of words is taken as a header and skipped. The column separator is found from the
// text: with tabs present, the commas and blanks inside "Time, min" do not split it, and in "0,5
// 1,25" the blank splits while the commas are decimal. A missing or empty weight stays an empty
// cell.
TEST(PastedTableTest, FillsTheRowsFromWhatSpreadsheetsAndPeopleCopy)
{
    const GoodCase cases[] = {
        {"tabs with a header, the way a spreadsheet copies",
         "Time, min\tC, mkg/ml\tWeight\r\n15\t2\t1\r\n30\t4,5\t2\r\n60\t6\t\r\n90\t4\t1\r\n", '.',
         Rows({{"15", "2", "1"}, {"30", "4.5", "2"}, {"60", "6", ""}, {"90", "4", "1"}})},
        {"decimal comma read on a point machine", "0,5 1,25\n1 2\n", '.', Rows({{"0.5", "1.25", ""}, {"1", "2", ""}})},
        {"decimal point written with the machine's comma", "0.5;1.25;3\n1;2;1\n", ',',
         Rows({{"0,5", "1,25", "3"}, {"1", "2", "1"}})},
        {"blanks in runs, blank lines and no final break", "  15    2\n\n   30 4", '.',
         Rows({{"15", "2", ""}, {"30", "4", ""}})},
        {"a Cyrillic header", "Время\tКонцентрация\n15\t2\n", '.', Rows({{"15", "2", ""}})},
        {"exponents as spreadsheets write them", "1.5E+01\t2.0E-01\n", '.', Rows({{"1.5E+01", "2.0E-01", ""}})},
        {"ten rows", "1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n8 8\n9 9\n10 10\n", '.',
         Rows({{"1", "1", ""}, {"2", "2", ""}, {"3", "3", ""}, {"4", "4", ""}, {"5", "5", ""}, {"6", "6", ""},
               {"7", "7", ""}, {"8", "8", ""}, {"9", "9", ""}, {"10", "10", ""}})},
    };
    ExpectEach(ReadPastedTable, cases, TableContent{});
}

TEST(PastedTableTest, RefusesBadInputNamingTheLineAndColumn)
{
    const BadCase cases[] = {
        {"one column", "15 2\n30\n", {2, 0, "столбцов 1, а нужно 2 (время, концентрация) или 3 (с весом)"}},
        {"four columns", "15\t2\t1\t7\n", {1, 0, "столбцов 4, а нужно 2 (время, концентрация) или 3 (с весом)"}},
        {"a word among numbers", "15 2\n30 abc\n", {2, 2, "'abc' — не число"}},
        {"two separators", "1.5,0 2\n", {1, 1, "'1.5,0' — не число"}},
        {"a negative time", "time conc\n-15 2\n", {2, 1, "'-15' — отрицательное число"}},
        {"a negative concentration", "15;-0.5\n", {1, 2, "'-0.5' — отрицательное число"}},
        {"an empty concentration cell", "15\t\t1\n", {1, 2, "ячейка пуста"}},
        {"a fractional weight", "15 2 1.5\n", {1, 3, "вес '1.5' — не целое неотрицательное число"}},
        {"a negative weight", "15 2 -1\n", {1, 3, "вес '-1' — не целое неотрицательное число"}},
        {"nothing", " \r\n\n", {0, 0, "в таблице нет ни одной строки с точками"}},
        {"a header alone", "time\tconc\n", {0, 0, "в таблице нет ни одной строки с точками"}},
        {"a second header is data", "time conc\ntime conc\n", {2, 1, "'time' — не число"}},
    };
    ExpectEach(ReadPastedTable, cases);
}

// A zero column drops the column from the prefix, and a zero line drops the prefix altogether.
// Without a language argument the text is Russian.
TEST(PastedTableTest, ErrorTextNamesLineAndColumnWhenKnown)
{
    EXPECT_EQ(TableErrorText({2, 3, TableMessage::EmptyCell, {}}), "Строка 2, столбец 3: ячейка пуста");
    EXPECT_EQ(TableErrorText({11, 0, TableMessage::EmptyCell, {}}), "Строка 11: ячейка пуста");
    EXPECT_EQ(TableErrorText({0, 0, TableMessage::EmptyCell, {}}), "ячейка пуста");
    EXPECT_EQ(TableErrorText({2, 3, TableMessage::EmptyCell, {}}, Language::English), "Line 2, column 3: the cell is empty");
}

// Names are matched without regard to case, quotes or a leading byte-order mark, and the position
// of a column does not matter: "conc,time" over "2,15" gives time 15 and concentration 2. With
// semicolons between cells, or quotes around one, a comma can be the decimal separator.
TEST(ExperimentFileTest, ReadsTheColumnsByTheirNames)
{
    const GoodCase cases[] = {
        {"two columns", "time,conc\n15,2\n30,4.5\n", ',', Rows({{"15", "2", ""}, {"30", "4,5", ""}})},
        {"weights, quoted names and a byte-order mark", "\xEF\xBB\xBF\"Time\",\"Conc\",\"Weight\"\r\n15,2,3\r\n",
         '.', Rows({{"15", "2", "3"}})},
        {"columns in another order", "conc,time\n2,15\n", '.', Rows({{"15", "2", ""}})},
        {"semicolons and decimal commas", "time;conc\n15;2,5\n", '.', Rows({{"15", "2.5", ""}})},
        {"a quoted decimal comma", "time,conc\n15,\"2,5\"\n", '.', Rows({{"15", "2.5", ""}})},
    };
    ExpectEach(ReadFile, cases, TableContent{});
}

// An error names the column as it stands in the file, not its role: under "conc,time" the bad time
// 'x' is in column 2. A subject column is accepted as long as it names one subject, so the refusal
// falls on the first row of the second one.
TEST(ExperimentFileTest, RefusesWhatIsNoExperiment)
{
    // Shared by the cases where no usable header is found, whether it is absent or lacks a needed
    // column.
    const std::string header = "нужен заголовок со столбцами time, conc и, если есть, weight";
    const BadCase cases[] = {
        {"no header", "15,2\n30,4\n", {1, 0, header}},
        {"a column missing", "time,weight\n15,1\n", {1, 0, header}},
        {"two subjects", "subject,time,conc\nA,15,2\nB,30,1\n", {3, 1, "в файле эксперимента второй субъект 'B'"}},
        {"a column twice", "time,conc,time\n", {1, 3, "столбец 'time' повторяется"}},
        {"a short row", "time,conc\n15,2\n30\n", {3, 0, "столбцов 1, а в заголовке 2"}},
        {"an open quote", "time,conc\n15,\"2\n", {2, 2, "кавычка не закрыта"}},
        {"text after a quote", "time,conc\n15,\"2\"x\n", {2, 2, "после кавычки ещё текст"}},
        {"a bad cell in a moved column", "conc,time\n2,x\n", {2, 2, "'x' — не число"}},
        {"a header alone", "time,conc\n", {0, 0, "в таблице нет ни одной строки с точками"}},
        {"an empty file", "", {0, 0, "файл пуст"}},
    };
    ExpectEach(ReadFile, cases);
}

TEST(StudyFileTest, GathersScatteredSubjectsInTheOrderTheyFirstAppear)
{
    const std::string text = "subject,time,conc,weight\n"
                             "B,15,2,1\n"
                             "\"A,1\",10,5,\n"
                             "B,30,4,2\n"
                             "\"A,1\",20,4,3\n";
    const StudyReading read = ReadStudyFile(text, '.');
    ASSERT_TRUE(std::holds_alternative<Study>(read)) << TableErrorText(std::get<TableError>(read));
    const auto& subjects = std::get<Study>(read).subjects;
    // An assertion that ends the test here, because the indexing below needs two subjects.
    ASSERT_EQ(subjects.size(), 2u);
    EXPECT_EQ(subjects[0].id, "B");
    EXPECT_EQ(subjects[0].rows, 2);
    EXPECT_EQ(subjects[0].table, Rows({{"15", "2", "1"}, {"30", "4", "2"}}));
    // The quoted comma belongs to the name and does not split the cell.
    EXPECT_EQ(subjects[1].id, "A,1");
    EXPECT_EQ(subjects[1].table, Rows({{"10", "5", ""}, {"20", "4", "3"}}));
}

TEST(StudyFileTest, RefusesBadStudiesNamingTheLineAndColumn)
{
    std::string tooMany = "subject,time,conc\n";
    for (int i = 1; i <= MaxExperimentRows + 1; ++i)
        tooMany += "S," + std::to_string(i) + ",1\n";
    const BadCase cases[] = {
        {"no subject column", "time,conc\n15,2\n",
         {1, 0, "нужен заголовок со столбцами subject, time, conc и, если есть, weight"}},
        {"a subject without a name", "subject,time,conc\n,15,2\n", {2, 1, "нет имени субъекта"}},
        {"a bad number", "subject,time,conc\nS,15,2\nS,3O,4\n", {3, 2, "'3O' — не число"}},
        {"too many rows of one subject", tooMany, {MaxExperimentRows + 2, 0, "у субъекта 'S' больше 10000 строк"}},
    };
    ExpectEach(ReadStudy, cases);
}

// ---- Real data: long profiles, values below the limit, the columns studies use, units, doses ----

TEST(LongTableTest, AnyNumberOfRowsUpToTheLimit)
{
    // The pasted text has no header and the file has one, so the same sixteen rows go through both
    // ways of finding columns.
    std::string pasted, file = "time,conc\n";
    for (int i = 1; i <= 16; ++i) {
        // Concentrations fall as 20 - i, so the last row must read "16" and "4".
        pasted += std::to_string(i) + "\t" + std::to_string(20 - i) + "\n";
        file += std::to_string(i) + "," + std::to_string(20 - i) + "\n";
    }
    for (const PointTableReading& read : {ReadPastedTable(pasted, '.'), ReadExperimentFile(file, '.')}) {
        ASSERT_TRUE(std::holds_alternative<TableContent>(read)) << TableErrorText(std::get<TableError>(read));
        const PointTableText& table = std::get<TableContent>(read).table;
        ASSERT_EQ(table.size(), 16u);
        EXPECT_EQ(table[15], (PointRowText{"16", "4", ""}));
    }
    // There is no header here, so the first row too many is on line MaxExperimentRows + 1, one
    // less than in the study test above.
    std::string tooMany;
    for (int i = 1; i <= MaxExperimentRows + 1; ++i)
        tooMany += "1 1\n";
    EXPECT_EQ(SaidOf(std::get<TableError>(ReadPastedTable(tooMany, '.'))),
              (Said{MaxExperimentRows + 1, 0, "в таблице больше 10000 строк"}));
}

// The accepted words stay as the user wrote them, and only an empty concentration cell is
// replaced, by "BLQ". An unknown word such as "below" is still refused, so a typing error does not
// pass for a low value.
TEST(BelowLimitCellTest, WordsAndEmptyCellsOfAFileAreValuesBelowTheLimit)
{
    const GoodCase cases[] = {
        {"words kept as written, an empty cell said BLQ", "time,conc\n0,0\n15,BLQ\n30,<0.05\n45,\n60,nd\n", '.',
         Rows({{"0", "0", ""}, {"15", "BLQ", ""}, {"30", "<0.05", ""}, {"45", "BLQ", ""}, {"60", "nd", ""}})},
    };
    ExpectEach(ReadFile, cases, TableContent{});
    const GoodCase pasted[] = {
        {"pasted words", "15\t<LLOQ\n30\tNA\n", '.', Rows({{"15", "<LLOQ", ""}, {"30", "NA", ""}})},
    };
    ExpectEach(ReadPastedTable, pasted, TableContent{});
    // Anything else that is no number stays an error with its place.
    EXPECT_EQ(SaidOf(std::get<TableError>(ReadExperimentFile("time,conc\n15,below\n", '.'))),
              (Said{2, 2, "'below' — не число"}));
    // An empty concentration is refused when the pasted rows have no header; under named columns a
    // pasted table reads it as BLQ, as ExperimentColumnsTest shows.
    EXPECT_EQ(SaidOf(std::get<TableError>(ReadPastedTable("15\t\t1\n", '.'))), (Said{1, 2, "ячейка пуста"}));
}

// Times come out in minutes and doses in mkg: 0.25 h is 15, 0.27 h is 16.2, and 4.02 mg is 4020.
// The dose is repeated on each row of a subject, which is accepted because the values agree.
TEST(StudyColumnsTest, ReadsTheColumnsOfRsTheophAsWriteCsvWritesThem)
{
    const std::string text = "\"\",\"Subject\",\"Wt\",\"Dose\",\"Time\",\"conc\"\n"
                             "\"1\",\"1\",79.6,4.02,0,0.74\n"
                             "\"2\",\"1\",79.6,4.02,0.25,2.84\n"
                             "\"12\",\"2\",72.4,4.4,0,0\n"
                             "\"13\",\"2\",72.4,4.4,0.27,1.72\n";
    // This header names no units, so they have to come in through the options.
    ReadingUnits units;
    units.time = FindUnit(Quantity::Time, "h");
    units.dose = FindUnit(Quantity::Dose, "mg");
    const StudyReading read = ReadStudyFile(text, '.', units);
    ASSERT_TRUE(std::holds_alternative<Study>(read)) << TableErrorText(std::get<TableError>(read));
    const Study& study = std::get<Study>(read);
    // The unnamed column of row numbers is reported as an ignored column because its cells hold
    // values; CsvCornersTest has the opposite case, an empty trailing column that is not reported.
    EXPECT_EQ(study.ignoredColumns, (std::vector<std::string>{"", "Wt"}));
    ASSERT_EQ(study.subjects.size(), 2u);
    EXPECT_EQ(study.subjects[0].doseText, "4020");
    EXPECT_EQ(study.subjects[1].doseText, "4400");
    EXPECT_EQ(study.subjects[0].table, Rows({{"0", "0.74", ""}, {"15", "2.84", ""}}));
    EXPECT_EQ(study.subjects[1].table, Rows({{"0", "0", ""}, {"16.2", "1.72", ""}}));
}

// A row with EVID 1 gives its AMT as the dose and is no point, even at time 0. A row with EVID 2
// is neither dose nor point, so the "." in its DV cell does no harm. AMT 0 on the measured rows
// does not count as another dose.
TEST(StudyColumnsTest, DosingRowsAndEventsOfPharmacometricFiles)
{
    const std::string text = "ID,TIME,DV,AMT,EVID,MDV,WT\n"
                             "1,0,,100,1,1,70\n"
                             "1,0,0,0,0,0,70\n"
                             "1,15,2.5,0,0,0,70\n"
                             "1,30,.,0,2,1,70\n"
                             "2,0,,250,1,1,80\n"
                             "2,15,BLQ,0,0,0,80\n";
    const StudyReading read = ReadStudyFile(text, '.');
    ASSERT_TRUE(std::holds_alternative<Study>(read)) << TableErrorText(std::get<TableError>(read));
    const Study& study = std::get<Study>(read);
    // Beside EVID, which says more, MDV is not needed; WT is a body weight and not read.
    EXPECT_EQ(study.ignoredColumns, (std::vector<std::string>{"WT"}));
    ASSERT_EQ(study.subjects.size(), 2u);
    EXPECT_EQ(study.subjects[0].doseText, "100");
    // Counts points, not lines: subject 1 has four lines, of which the dose and the event at 30
    // are left out.
    EXPECT_EQ(study.subjects[0].rows, 2);
    EXPECT_EQ(study.subjects[0].table, Rows({{"0", "0", ""}, {"15", "2.5", ""}}));
    EXPECT_EQ(study.subjects[1].doseText, "250");
    EXPECT_EQ(study.subjects[1].table, Rows({{"15", "BLQ", ""}}));

    // MDV alone: a row without a measurement is no point; AMT on it is the dose.
    const StudyReading mdv = ReadStudyFile("usubjid,tad,concentration,dose,mdv\nA,0,,5,1\nA,10,3,,0\n", '.');
    ASSERT_TRUE(std::holds_alternative<Study>(mdv)) << TableErrorText(std::get<TableError>(mdv));
    EXPECT_EQ(std::get<Study>(mdv).subjects[0].doseText, "5");
    EXPECT_EQ(std::get<Study>(mdv).subjects[0].table, Rows({{"10", "3", ""}}));
}

// The name "weight" is judged by the rest of the header. Beside subject, time and conc alone it is
// the fit weight, whatever the case of the letters or a unit after the time; with ID and DV, or
// with a dose column, it is not read as one. FIT_WEIGHT says it outright and is read even next to
// WT.
TEST(StudyColumnsTest, TheFitWeightIsNeverABodyWeight)
{
    // Under Kinora's own header "weight" is the fit weight; among other columns it is a body weight.
    const auto weightOf = [](const std::string& text) {
        const StudyReading read = ReadStudyFile(text, '.');
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // lambda that returns one. After a failed reading the std::get below throws, and the test
        // fails there.
        EXPECT_TRUE(std::holds_alternative<Study>(read)) << TableErrorText(std::get<TableError>(read));
        return std::get<Study>(read).subjects.at(0).table[0].weight;
    };
    EXPECT_EQ(weightOf("subject,time,conc,weight\nS,15,2,3\n"), "3");
    EXPECT_EQ(weightOf("SUBJECT,TIME (h),CONC,WEIGHT\nS,15,2,3\n"), "3");
    EXPECT_EQ(weightOf("ID,TIME,DV,WEIGHT\nS,15,2,80\n"), "");
    EXPECT_EQ(weightOf("subject,time,conc,weight,dose\nS,15,2,80,5\n"), "");
    EXPECT_EQ(weightOf("ID,TIME,DV,WT,FIT_WEIGHT\nS,15,2,80,4\n"), "4");
    EXPECT_EQ(weightOf("subject,time,conc,bw\nS,15,2,80\n"), "");
}

// A unit may stand in brackets or after a comma in the header, or be given in the options. Without
// either, times are minutes and doses are mkg.
TEST(StudyColumnsTest, UnitsFromTheHeaderOrTheOptionsAndTheirConflict)
{
    const auto first = [](const std::string& text, const ReadingUnits& units = {}) {
        const StudyReading read = ReadStudyFile(text, '.', units);
        EXPECT_TRUE(std::holds_alternative<Study>(read)) << TableErrorText(std::get<TableError>(read));
        // Returned by value, so the subject outlives the local reading it is taken from.
        return std::get<Study>(read).subjects.at(0);
    };
    // 0.5 h becomes 30 min, 250 ng/ml becomes 0.25 mkg/ml, and 0.1 mg becomes 100 mkg.
    const StudySubject s = first("ID,\"TIME (h)\",\"conc, ng/ml\",AMT [mg]\n1,0.5,250,0.1\n");
    EXPECT_EQ(s.table[0], (PointRowText{"30", "0.25", ""}));
    EXPECT_EQ(s.doseText, "100");
    ReadingUnits hours;
    hours.time = FindUnit(Quantity::Time, "h");
    // Header and option name the same unit in different spellings; the conversion is applied once,
    // so 2 h is 120.
    EXPECT_EQ(first("ID,TIME (hours),DV\n1,2,1\n", hours).table[0].time, "120");  // the same unit twice
    EXPECT_EQ(first("ID,TIME,DV\n1,2,1\n", hours).table[0].time, "120");
    EXPECT_EQ(first("ID,TIME (min),DV\n1,2,1\n").table[0].time, "2");

    // A dose must be single, given at time 0 and a whole number of mkg within the stated range. A
    // repeated dosing row is refused even when the amount is the same, and the message points back
    // to the line of the first dose; a DOSE column may repeat its value but not change it.
    const BadCase cases[] = {
        {"an unknown unit", "ID,TIME (days),DV\n1,1,1\n",
         {1, 2, "единица 'days' неизвестна; известны: min, h, hr, hours, hour, minutes"}},
        {"a second dose", "ID,TIME,DV,AMT,EVID\n1,0,,5,1\n1,0,,5,1\n", {3, 0, "у субъекта '1' вторая доза (строка 2)"}},
        {"doses that differ", "ID,TIME,DV,DOSE\n1,1,1,5\n1,2,1,6\n", {3, 4, "у субъекта '1' разные дозы: '6'"}},
        {"a dose after time 0", "ID,TIME,DV,AMT,EVID\n1,2,,5,1\n", {2, 2, "доза дана не в момент 0: время считается от дозы"}},
        {"a dose that is no whole mkg", "ID,TIME,DV,AMT\n1,1,1,0.5\n", {2, 0, "доза 0.5 mkg — не целое число mkg от 1 до 2147483647"}},
        {"an EVID that is no number", "ID,TIME,DV,EVID\n1,1,1,x\n", {2, 4, "'x' — не целое число"}},
    };
    ExpectEach(ReadStudy, cases);
    // The header says minutes and the option says hours. Neither wins: the reading is refused at
    // the header's cell.
    const StudyReading conflict = ReadStudyFile("ID,TIME (min),DV\n1,1,1\n", '.', hours);
    EXPECT_EQ(SaidOf(std::get<TableError>(conflict)), (Said{1, 2, "в заголовке 'TIME (min)', а задана единица 'h'"}));
}

// The column names, units and dosing rows known from studies hold for single tables too. In the
// file 0.25 h becomes 15 and 2 mg becomes 2000, and the ',' argument turns 1.5 into "1,5".
TEST(ExperimentColumnsTest, FilesAndPastedTablesTakeTheSameColumns)
{
    const auto content = [](const PointTableReading& read) {
        EXPECT_TRUE(std::holds_alternative<TableContent>(read)) << TableErrorText(std::get<TableError>(read));
        return std::get<TableContent>(read);
    };
    const TableContent file = content(ReadExperimentFile("ID,TIME (h),DV,AMT (mg),EVID\n7,0,,2,1\n7,0.25,1.5,0,0\n", ','));
    EXPECT_EQ(file.table, Rows({{"15", "1,5", ""}}));
    EXPECT_EQ(file.doseText, "2000");
    // The header names its columns, so WT in third place is not taken for the fit weight, and the
    // empty DV becomes BLQ.
    const TableContent pasted = content(ReadPastedTable("TIME (h)\tDV\tWT\n0.5\t2\t70\n1\t\t70\n", '.'));
    EXPECT_EQ(pasted.table, Rows({{"30", "2", ""}, {"60", "BLQ", ""}}));
    EXPECT_EQ(pasted.ignoredColumns, (std::vector<std::string>{"WT"}));
}

// ---- Hostile input: encodings, order, control characters, whole-file problems, CSV's corners ----

// The subjects' names of a study read whole, or the error as the panel says it.
std::variant<std::vector<std::string>, Said> Names(const std::string& bytes)
{
    const StudyReading read = ReadStudyFile(bytes, '.');
    // Both outcomes share one variant, so a table of cases can expect names in one entry and an
    // error in the next.
    if (const auto* error = std::get_if<TableError>(&read))
        return SaidOf(*error);
    std::vector<std::string> names;
    for (const StudySubject& subject : std::get<Study>(read).subjects)
        names.push_back(subject.id);
    return names;
}

// UTF-16 of an ASCII-and-Latin text (every character below U+0100), with its byte-order mark.
std::string Utf16(std::string_view latin, bool bigEndian, bool mark = true)
{
    // The mark is left out for pieces appended to a text that already begins with one.
    std::string bytes = !mark ? "" : bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // The braces build a string of two characters, so the zero byte is kept; parentheses would
    // mean a count and a fill character. Little end first, 's' becomes the bytes 73 00.
    for (const char c : latin)
        bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
}

// A byte that is not valid UTF-8 is refused with its line and its value, and never replaced, since
// replacement could turn two subjects into one. Damaged UTF-16 is refused as a whole, without a
// line.
TEST(EncodingTest, Utf8AndUtf16WithItsMarkAreReadAndNothingElseIsChangedIntoThem)
{
    const std::string utf8 = "subject,time,conc\ncaf\xC3\xA9,15,2\ncaf\xC3\xA8,15,2\n";
    using NameList = std::vector<std::string>;
    // The two names differ only in their last byte, so any loss in decoding would make them equal.
    const NameList both = {"caf\xC3\xA9", "caf\xC3\xA8"};
    const std::string latin = "subject,time,conc\ncafe,15,2\nS,15,2\n";
    // Inputs with zero bytes are built with an explicit length, because a plain literal would end
    // at the first zero. The four bytes beyond the basic plane are the surrogates D83D DE00, which
    // make U+1F600, or F0 9F 98 80 in UTF-8.
    const struct {
        const char* name;
        std::string bytes;
        std::variant<NameList, Said> expected;
    } cases[] = {
        {"UTF-8", utf8, both},
        {"UTF-8 after its mark", "\xEF\xBB\xBF" + utf8, both},
        {"UTF-16, little end first", Utf16(latin, false), NameList{"cafe", "S"}},
        {"UTF-16, big end first", Utf16(latin, true), NameList{"cafe", "S"}},
        {"UTF-16 beyond the basic plane",
         Utf16("subject,time,conc\n", false) + std::string("\x3D\xD8\x00\xDE", 4) + Utf16(",1,2\n", false, false),
         NameList{"\xF0\x9F\x98\x80"}},
        // Latin-1 "café" and "cafè" would both become "caf\uFFFD": refused, not merged.
        {"Latin-1", "subject,time,conc\ncaf\xE9,15,2\ncaf\xE8,15,2\n",
         Said{2, 0, "текст не в кодировке UTF-8 (байт 0xE9); сохраните файл в кодировке UTF-8"}},
        {"an overlong form", "subject,time,conc\nS,15,2\n\xC0\xAF,1,1\n",
         Said{3, 0, "текст не в кодировке UTF-8 (байт 0xC0); сохраните файл в кодировке UTF-8"}},
        {"a surrogate in UTF-8", "subject,time,conc\n\xED\xA0\x80,1,1\n",
         Said{2, 0, "текст не в кодировке UTF-8 (байт 0xED); сохраните файл в кодировке UTF-8"}},
        {"UTF-16 without its mark", std::string("s\0,\0t\0", 6),
         Said{1, 0, "это не текст: в нём нулевой байт; сохраните таблицу как CSV в кодировке UTF-8"}},
        {"a NUL", std::string("subject,time,conc\nS,15,2\r\nS\0,1,1\n", 33),
         Said{3, 0, "это не текст: в нём нулевой байт; сохраните таблицу как CSV в кодировке UTF-8"}},
        {"UTF-16 of an odd length", Utf16(latin, false) + "x", Said{0, 0, "текст UTF-16 испорчен; сохраните файл в кодировке UTF-8"}},
        {"UTF-16 with a lone surrogate", Utf16(latin, false) + std::string("\x00\xDC", 2),
         Said{0, 0, "текст UTF-16 испорчен; сохраните файл в кодировке UTF-8"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(c.bytes), c.expected) << c.name;
    // Every reader takes bytes by the same rule.
    EXPECT_TRUE(std::holds_alternative<TableContent>(ReadExperimentFile(Utf16("time,conc\n15,2\n", true), '.')));
    EXPECT_TRUE(std::holds_alternative<TableContent>(ReadPastedTable(Utf16("15\t2\n", false), '.')));
    // Only the line is compared here; the wording is covered by the cases above.
    EXPECT_EQ(SaidOf(std::get<TableError>(ReadPastedTable("15\t2\xFF\n", '.'))).line, 1);
}

// Sorting happens within a subject, and the note lists only subjects whose rows were moved. A is
// out of order, while B, though scattered between A's rows, is already in order and is not named.
TEST(TimeOrderTest, RowsAreSortedByTimeStablyKeepingTheRowsNotFittedInTheirPlace)
{
    // Replicates at 30 keep their order; the pre-dose and BLQ rows go where their times stand; the
    // dosing row gives the dose wherever it stands.
    const std::string study = "ID,TIME,DV,AMT,EVID\n"
                              "A,60,3,0,0\n"
                              "A,30,5,0,0\n"
                              "B,15,1,0,0\n"
                              "A,0,,100,1\n"
                              "A,120,BLQ,0,0\n"
                              "A,30,4,0,0\n"
                              "B,30,2,0,0\n"
                              "A,0,0,0,0\n"
                              "A,90,2,0,0\n";
    const StudyReading read = ReadStudyFile(study, '.');
    ASSERT_TRUE(std::holds_alternative<Study>(read)) << TableErrorText(std::get<TableError>(read));
    const Study& s = std::get<Study>(read);
    EXPECT_EQ(s.sortedSubjects, (std::vector<std::string>{"A"}));
    ASSERT_EQ(s.subjects.size(), 2u);
    // The two rows at 30 stay as 5, then 4, as in the file. The row at 0 is the measured one; the
    // dosing row at the same time adds no point.
    EXPECT_EQ(s.subjects[0].table,
              Rows({{"0", "0", ""}, {"30", "5", ""}, {"30", "4", ""}, {"60", "3", ""}, {"90", "2", ""}, {"120", "BLQ", ""}}));
    EXPECT_EQ(s.subjects[0].doseText, "100");
    EXPECT_EQ(s.subjects[1].table, Rows({{"15", "1", ""}, {"30", "2", ""}}));

    // An experiment file and a pasted table, with their weights; a table in order says nothing.
    const auto sorted = [](const PointTableReading& read) {
        EXPECT_TRUE(std::holds_alternative<TableContent>(read)) << TableErrorText(std::get<TableError>(read));
        const TableContent& content = std::get<TableContent>(read);
        // The pair holds copies, so it stays valid after the temporary reading passed in is gone.
        return std::pair{content.table, content.sortedRows};
    };
    // Weights move with their rows, and the row without a weight keeps an empty one. The flag
    // tells that the order was changed.
    const auto expected = std::pair{Rows({{"15", "2", "1"}, {"30", "4", "2"}, {"45", "3", ""}}), true};
    EXPECT_EQ(sorted(ReadExperimentFile("time,conc,weight\n30,4,2\n15,2,1\n45,3,\n", '.')), expected);
    EXPECT_EQ(sorted(ReadPastedTable("30 4 2\n15 2 1\n45 3\n", '.')), expected);
    // Equal times are not out of order, so the two rows at 15 keep their places and the flag stays
    // false.
    EXPECT_EQ(sorted(ReadPastedTable("15;2\n15;1\n30;4\n", '.')), (std::pair{Rows({{"15", "2", ""}, {"15", "1", ""}, {"30", "4", ""}}), false}));
    // Times in hours sort as numbers, not as texts.
    EXPECT_EQ(sorted(ReadExperimentFile("TIME (h),DV\n10,1\n9,2\n", '.')).first, Rows({{"540", "2", ""}, {"600", "1", ""}}));
}

TEST(QuotedCellTest, ControlCharactersAreEscapedAndLongCellsCut)
{
    const struct {
        std::string cell;
        std::string quoted;
    } cases[] = {
        {"S1", "'S1'"},
        {"\x1b]0;owned\x07\x1b[2J", "'\\x1b]0;owned\\x07\\x1b[2J'"},
        {"a\tb\x7f", "'a\\x09b\\x7f'"},
        {"\xC2\x9B" "31m", "'\\u009b31m'"},  // the eight-bit escape of terminals
        {"\xD0\xB2\xD0\xB5\xD1\x81", "'\xD0\xB2\xD0\xB5\xD1\x81'"},
        {"caf\xE9", "'caf\\xe9'"},
        {std::string(40, 'x'), "'" + std::string(40, 'x') + "'"},
        {std::string(41, 'x'), "'" + std::string(40, 'x') + "...'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotedCell(c.cell), c.quoted);
    // Forty characters of Cyrillic are cut between characters, not inside one.
    std::string cyrillic;
    for (int i = 0; i < 50; ++i)
        cyrillic += "\xD0\xB6";
    // Each letter takes two bytes, so 40 characters are the first 80 bytes; a limit counted in
    // bytes would give only 20 letters.
    EXPECT_EQ(QuotedCell(cyrillic), "'" + cyrillic.substr(0, 80) + "...'");

    // As the readers quote a cell: a terminal's escape is shown, a 10 MB cell is cut.
    const std::string escape = ReadExperimentFile("time,conc\n15,\x1b[31mred\n", '.').index() == 1
                                   ? std::get<TableError>(ReadExperimentFile("time,conc\n15,\x1b[31mred\n", '.')).Message()
                                   : "";
    // The text is empty if the reading did not fail, so that case ends as a mismatch here instead
    // of an exception.
    EXPECT_EQ(escape, "'\\x1b[31mred' — не число");
    // Ten million digits followed by one letter: the cell is no number, yet the message must carry
    // only its first 40 characters.
    const std::string huge = "time,conc\n15," + std::string(10'000'000, '7') + "x\n";
    const std::string message = std::get<TableError>(ReadExperimentFile(huge, '.')).Message(Language::English);
    EXPECT_EQ(message, "'" + std::string(40, '7') + "...' is not a number");
}

// Empty cells past the named columns are dropped, in the header and in the rows, even two at once
// as in "30,4,,". A filled one is an error, because no column name says what it is.
TEST(CsvCornersTest, ATrailingEmptyColumnIsNoColumnAndAQuotedCellMayHoldALineBreak)
{
    const GoodCase cases[] = {
        {"a trailing comma on every line", "time,conc,\n15,2,\n30,4,\n", '.', Rows({{"15", "2", ""}, {"30", "4", ""}})},
        {"a trailing comma on the rows only", "time,conc\n15,2,\n30,4,,\n", '.', Rows({{"15", "2", ""}, {"30", "4", ""}})},
        {"on the header only", "time;conc;\n15;2\n", '.', Rows({{"15", "2", ""}})},
        {"a quoted line break in a header's cell", "\"time\r\n(min)\",conc\n15,2\n", '.', Rows({{"15", "2", ""}})},
    };
    ExpectEach(ReadFile, cases, TableContent{});
    const PointTableReading trailing = ReadExperimentFile("time,conc,\n15,2,\n", '.');
    EXPECT_TRUE(std::get<TableContent>(trailing).ignoredColumns.empty()) << "an empty trailing cell is no column";

    // A name over two lines; the lines after it keep their numbers.
    const std::string study = "subject,time,conc\n\"A\nB\",15,2\nS,30,x\n";
    EXPECT_EQ(Names(study), (std::variant<std::vector<std::string>, Said>(Said{4, 3, "'x' — не число"})));
    EXPECT_EQ(Names("subject,time,conc\n\"A\nB\",15,2\n"), (std::variant<std::vector<std::string>, Said>(std::vector<std::string>{"A\nB"})));

    const BadCase bad[] = {
        {"a value beyond the header's columns", "time,conc\n15,2,3\n", {2, 0, "столбцов 3, а в заголовке 2"}},
        {"a quote left open over lines", "time,conc\n15,\"2\n30,4\n", {2, 2, "кавычка не закрыта"}},
        {"text after a quote on its last line", "time,conc\n15,\"2\n3\"x\n", {3, 2, "после кавычки ещё текст"}},
    };
    ExpectEach(ReadFile, bad);
}

// A file with only blanks counts as empty, while a header without rows is a table without points;
// neither has a line to name. Three million commas get the header message rather than the one
// about too many columns.
TEST(WholeFileTest, WhatIsWrongWithAFileAsAWhole)
{
    const BadCase cases[] = {
        {"nothing at all", "", {0, 0, "файл пуст"}},
        {"blank lines", " \r\n\t\n", {0, 0, "файл пуст"}},
        {"a header alone", "subject,time,conc\n", {0, 0, "в таблице нет ни одной строки с точками"}},
        {"a line of commas", std::string(3'000'000, ','), {1, 0, "нужен заголовок со столбцами subject, time, conc и, если есть, weight"}},
        {"too many columns", "subject,time,conc" + std::string(1000, 'x') + "\n", {1, 0, ""}},
    };
    for (const BadCase& c : cases) {
        const StudyReading read = ReadStudy(c.text, '.');
        ASSERT_TRUE(std::holds_alternative<TableError>(read)) << c.name;
        // An empty expected message asks only that the text be refused, whatever the place and the
        // words.
        if (!c.expected.message.empty()) {
            EXPECT_EQ(SaidOf(std::get<TableError>(read)), c.expected) << c.name;
        }
    }
    // Three named columns and a thousand more make 1003, over the limit of 1000.
    std::string wide = "subject,time,conc";
    for (int i = 0; i < 1000; ++i)
        wide += ",c" + std::to_string(i);
    EXPECT_EQ(SaidOf(std::get<TableError>(ReadStudy(wide + "\n", '.'))), (Said{1, 0, "в строке больше 1000 столбцов"}));
}

TEST(MessagesTest, EveryMessageHasBothLanguagesAndTheEnglishIsEnglish)
{
    // The walk relies on the values running from 0 without gaps and on AndMore being the last; a
    // message added after it would not be checked.
    for (int k = 0; k <= static_cast<int>(TableMessage::AndMore); ++k) {
        const auto kind = static_cast<TableMessage>(k);
        const std::string russian = MessageText(kind, Language::Russian, {"1", "2"});
        const std::string english = MessageText(kind, Language::English, {"1", "2"});
        EXPECT_FALSE(russian.empty() || english.empty()) << k;
        EXPECT_NE(russian, english) << k;
        // The cast matters where char is signed: a byte of 0x80 or more would be negative there
        // and pass as ASCII.
        EXPECT_TRUE(std::all_of(english.begin(), english.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            << english;
        // A '%' in the finished text is taken for a placeholder that the two arguments did not
        // fill.
        EXPECT_EQ(russian.find('%'), std::string::npos) << russian;
        EXPECT_EQ(english.find('%'), std::string::npos) << english;
    }
    std::vector<std::string> many;
    for (int i = 1; i <= 7; ++i)
        many.push_back("S" + std::to_string(i));
    // Five names are written out and the rest are counted: of seven, two remain.
    EXPECT_EQ(SortedSubjectsNote(many, Language::English),
              "rows out of time order were sorted by time for the subjects 'S1', 'S2', 'S3', 'S4', 'S5' and 2 more");
}

// The receiver first gets the notes with the number of subjects, then the subjects in the order
// they first appear. A's second row comes after C, so A must be gathered in full before it is
// handed over first.
TEST(StudyStreamTest, SubjectsAreHandedOverInTheirOrderAndNoneWhenTheFileIsBad)
{
    const std::string scattered = "subject,time,conc\nA,1,1\nB,1,1\nC,1,1\nA,2,1\nD,1,1\n";
    std::vector<std::string> order;
    std::size_t announced = 0;
    // Both callbacks write to the locals above by reference, so the receiver must not be used
    // after this test's scope ends.
    const StudyReceiver receiver{[&](const StudyNotes& notes) { announced = notes.subjectCount; },
                                 [&](StudySubject&& subject) { order.push_back(subject.id + std::to_string(subject.rows)); }};
    // A false result means no error; otherwise the returned value holds the TableError.
    EXPECT_FALSE(ReadStudyFile(scattered, '.', {}, receiver));
    EXPECT_EQ(announced, 4u);
    EXPECT_EQ(order, (std::vector<std::string>{"A2", "B1", "C1", "D1"}));

    // The same receiver serves the second reading, so what the first one left must be cleared, or
    // the checks below would see it.
    order.clear();
    announced = 0;
    const auto error = ReadStudyFile(scattered + "E,1,x\n", '.', {}, receiver);
    ASSERT_TRUE(error);
    EXPECT_EQ(SaidOf(*error), (Said{7, 3, "'x' — не число"}));
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(announced, 0u);
}

}  // namespace
}  // namespace kinora
