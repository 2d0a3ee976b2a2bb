// Reading points as users hold them: spreadsheet text, an experiment file, a study in long format.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/point_table_text.h"
#include "core/text_lines.h"

namespace kinora {
namespace {

PointTableText Rows(std::vector<PointRowText> rows)
{
    PointTableText table{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        table[i] = rows[i];
    return table;
}

const PointTableText& TableOf(const TableContent& content) { return content.table; }

// The readers in the program's own units.
const auto ReadFile = [](std::string_view text, char separator) { return ReadExperimentFile(text, separator); };
const auto ReadStudy = [](std::string_view text, char separator) { return ReadStudyFile(text, separator); };

struct GoodCase {
    const char* name;
    std::string text;
    char separator;
    PointTableText expected;
};

struct BadCase {
    const char* name;
    std::string text;
    TableError expected;
};

template <typename Reader, typename Result, std::size_t N>
void ExpectEach(Reader read, const GoodCase (&cases)[N], Result)
{
    for (const GoodCase& c : cases) {
        const auto reading = read(c.text, c.separator);
        ASSERT_TRUE(std::holds_alternative<Result>(reading))
            << c.name << ": " << TableErrorText(std::get<TableError>(reading));
        EXPECT_EQ(TableOf(std::get<Result>(reading)), c.expected) << c.name;
    }
}

template <typename Reader, std::size_t N>
void ExpectEach(Reader read, const BadCase (&cases)[N])
{
    for (const BadCase& c : cases) {
        const auto reading = read(c.text, '.');
        ASSERT_TRUE(std::holds_alternative<TableError>(reading)) << c.name;
        EXPECT_EQ(std::get<TableError>(reading), c.expected)
            << c.name << ": " << TableErrorText(std::get<TableError>(reading));
    }
}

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
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitLines(c.text), c.lines);
    }
}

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

TEST(PastedTableTest, ErrorTextNamesLineAndColumnWhenKnown)
{
    EXPECT_EQ(TableErrorText({2, 3, "x"}), "Строка 2, столбец 3: x");
    EXPECT_EQ(TableErrorText({11, 0, "x"}), "Строка 11: x");
    EXPECT_EQ(TableErrorText({0, 0, "x"}), "x");
}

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

TEST(ExperimentFileTest, RefusesWhatIsNoExperiment)
{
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
        {"an empty file", "", {0, 0, "в таблице нет ни одной строки с точками"}},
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
    ASSERT_EQ(subjects.size(), 2u);
    EXPECT_EQ(subjects[0].id, "B");
    EXPECT_EQ(subjects[0].rows, 2);
    EXPECT_EQ(subjects[0].table, Rows({{"15", "2", "1"}, {"30", "4", "2"}}));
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
    std::string pasted, file = "time,conc\n";
    for (int i = 1; i <= 16; ++i) {
        pasted += std::to_string(i) + "\t" + std::to_string(20 - i) + "\n";
        file += std::to_string(i) + "," + std::to_string(20 - i) + "\n";
    }
    for (const PointTableReading& read : {ReadPastedTable(pasted, '.'), ReadExperimentFile(file, '.')}) {
        ASSERT_TRUE(std::holds_alternative<TableContent>(read)) << TableErrorText(std::get<TableError>(read));
        const PointTableText& table = std::get<TableContent>(read).table;
        ASSERT_EQ(table.size(), 16u);
        EXPECT_EQ(table[15], (PointRowText{"16", "4", ""}));
    }
    std::string tooMany;
    for (int i = 1; i <= MaxExperimentRows + 1; ++i)
        tooMany += "1 1\n";
    EXPECT_EQ(std::get<TableError>(ReadPastedTable(tooMany, '.')),
              (TableError{MaxExperimentRows + 1, 0, "в таблице больше 10000 строк"}));
}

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
    EXPECT_EQ(std::get<TableError>(ReadExperimentFile("time,conc\n15,below\n", '.')),
              (TableError{2, 2, "'below' — не число"}));
    EXPECT_EQ(std::get<TableError>(ReadPastedTable("15\t\t1\n", '.')), (TableError{1, 2, "ячейка пуста"}));
}

TEST(StudyColumnsTest, ReadsTheColumnsOfRsTheophAsWriteCsvWritesThem)
{
    const std::string text = "\"\",\"Subject\",\"Wt\",\"Dose\",\"Time\",\"conc\"\n"
                             "\"1\",\"1\",79.6,4.02,0,0.74\n"
                             "\"2\",\"1\",79.6,4.02,0.25,2.84\n"
                             "\"12\",\"2\",72.4,4.4,0,0\n"
                             "\"13\",\"2\",72.4,4.4,0.27,1.72\n";
    ReadingUnits units;
    units.time = FindUnit(Quantity::Time, "h");
    units.dose = FindUnit(Quantity::Dose, "mg");
    const StudyReading read = ReadStudyFile(text, '.', units);
    ASSERT_TRUE(std::holds_alternative<Study>(read)) << TableErrorText(std::get<TableError>(read));
    const Study& study = std::get<Study>(read);
    EXPECT_EQ(study.ignoredColumns, (std::vector<std::string>{"", "Wt"}));
    ASSERT_EQ(study.subjects.size(), 2u);
    EXPECT_EQ(study.subjects[0].doseText, "4020");
    EXPECT_EQ(study.subjects[1].doseText, "4400");
    EXPECT_EQ(study.subjects[0].table, Rows({{"0", "0.74", ""}, {"15", "2.84", ""}}));
    EXPECT_EQ(study.subjects[1].table, Rows({{"0", "0", ""}, {"16.2", "1.72", ""}}));
}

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

TEST(StudyColumnsTest, TheFitWeightIsNeverABodyWeight)
{
    // Under Kinora's own header "weight" is the fit weight; among other columns it is a body weight.
    const auto weightOf = [](const std::string& text) {
        const StudyReading read = ReadStudyFile(text, '.');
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

TEST(StudyColumnsTest, UnitsFromTheHeaderOrTheOptionsAndTheirConflict)
{
    const auto first = [](const std::string& text, const ReadingUnits& units = {}) {
        const StudyReading read = ReadStudyFile(text, '.', units);
        EXPECT_TRUE(std::holds_alternative<Study>(read)) << TableErrorText(std::get<TableError>(read));
        return std::get<Study>(read).subjects.at(0);
    };
    const StudySubject s = first("ID,\"TIME (h)\",\"conc, ng/ml\",AMT [mg]\n1,0.5,250,0.1\n");
    EXPECT_EQ(s.table[0], (PointRowText{"30", "0.25", ""}));
    EXPECT_EQ(s.doseText, "100");
    ReadingUnits hours;
    hours.time = FindUnit(Quantity::Time, "h");
    EXPECT_EQ(first("ID,TIME (hours),DV\n1,2,1\n", hours).table[0].time, "120");  // the same unit twice
    EXPECT_EQ(first("ID,TIME,DV\n1,2,1\n", hours).table[0].time, "120");
    EXPECT_EQ(first("ID,TIME (min),DV\n1,2,1\n").table[0].time, "2");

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
    const StudyReading conflict = ReadStudyFile("ID,TIME (min),DV\n1,1,1\n", '.', hours);
    EXPECT_EQ(std::get<TableError>(conflict), (TableError{1, 2, "в заголовке 'TIME (min)', а задана единица 'h'"}));
}

TEST(ExperimentColumnsTest, FilesAndPastedTablesTakeTheSameColumns)
{
    const auto content = [](const PointTableReading& read) {
        EXPECT_TRUE(std::holds_alternative<TableContent>(read)) << TableErrorText(std::get<TableError>(read));
        return std::get<TableContent>(read);
    };
    const TableContent file = content(ReadExperimentFile("ID,TIME (h),DV,AMT (mg),EVID\n7,0,,2,1\n7,0.25,1.5,0,0\n", ','));
    EXPECT_EQ(file.table, Rows({{"15", "1,5", ""}}));
    EXPECT_EQ(file.doseText, "2000");
    const TableContent pasted = content(ReadPastedTable("TIME (h)\tDV\tWT\n0.5\t2\t70\n1\t\t70\n", '.'));
    EXPECT_EQ(pasted.table, Rows({{"30", "2", ""}, {"60", "BLQ", ""}}));
    EXPECT_EQ(pasted.ignoredColumns, (std::vector<std::string>{"WT"}));
}

}  // namespace
}  // namespace kinora
