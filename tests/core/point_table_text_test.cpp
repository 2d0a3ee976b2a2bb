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
        {"eleven rows", "1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n8 8\n9 9\n10 10\n11 11\n",
         {11, 0, "в таблице больше 10 строк"}},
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
    ExpectEach(ReadExperimentFile, cases, TableContent{});
}

TEST(ExperimentFileTest, RefusesWhatIsNoExperiment)
{
    const std::string header = "нужен заголовок со столбцами time, conc и, если есть, weight";
    const BadCase cases[] = {
        {"no header", "15,2\n30,4\n", {1, 0, header}},
        {"a column missing", "time,weight\n15,1\n", {1, 0, header}},
        {"an unknown column", "time,conc,dose\n15,2,1\n", {1, 3, "неизвестный столбец 'dose'"}},
        {"a subject column", "subject,time,conc\nA,15,2\n", {1, 1, "неизвестный столбец 'subject'"}},
        {"a column twice", "time,conc,time\n", {1, 3, "столбец 'time' повторяется"}},
        {"a short row", "time,conc\n15,2\n30\n", {3, 0, "столбцов 1, а в заголовке 2"}},
        {"an open quote", "time,conc\n15,\"2\n", {2, 2, "кавычка не закрыта"}},
        {"text after a quote", "time,conc\n15,\"2\"x\n", {2, 2, "после кавычки ещё текст"}},
        {"a bad cell in a moved column", "conc,time\n2,x\n", {2, 2, "'x' — не число"}},
        {"eleven rows", "time,conc\n1,1\n2,2\n3,3\n4,4\n5,5\n6,6\n7,7\n8,8\n9,9\n10,10\n11,11\n",
         {12, 0, "в таблице больше 10 строк"}},
        {"a header alone", "time,conc\n", {0, 0, "в таблице нет ни одной строки с точками"}},
        {"an empty file", "", {0, 0, "в таблице нет ни одной строки с точками"}},
    };
    ExpectEach(ReadExperimentFile, cases);
}

TEST(StudyFileTest, GathersScatteredSubjectsInTheOrderTheyFirstAppear)
{
    const std::string text = "subject,time,conc,weight\n"
                             "B,15,2,1\n"
                             "\"A,1\",10,5,\n"
                             "B,30,4,2\n"
                             "\"A,1\",20,4,3\n";
    const StudyReading read = ReadStudyFile(text, '.');
    ASSERT_TRUE(std::holds_alternative<std::vector<StudySubject>>(read)) << TableErrorText(std::get<TableError>(read));
    const auto& subjects = std::get<std::vector<StudySubject>>(read);
    ASSERT_EQ(subjects.size(), 2u);
    EXPECT_EQ(subjects[0].id, "B");
    EXPECT_EQ(subjects[0].rows, 2);
    EXPECT_EQ(subjects[0].table, Rows({{"15", "2", "1"}, {"30", "4", "2"}}));
    EXPECT_EQ(subjects[1].id, "A,1");
    EXPECT_EQ(subjects[1].table, Rows({{"10", "5", ""}, {"20", "4", "3"}}));
}

TEST(StudyFileTest, RefusesBadStudiesNamingTheLineAndColumn)
{
    std::string eleven = "subject,time,conc\n";
    for (int i = 1; i <= 11; ++i)
        eleven += "S," + std::to_string(i) + ",1\nT,1,1\n";
    const BadCase cases[] = {
        {"no subject column", "time,conc\n15,2\n",
         {1, 0, "нужен заголовок со столбцами subject, time, conc и, если есть, weight"}},
        {"a subject without a name", "subject,time,conc\n,15,2\n", {2, 1, "нет имени субъекта"}},
        {"a bad number", "subject,time,conc\nS,15,2\nS,3O,4\n", {3, 2, "'3O' — не число"}},
        {"eleven rows of one subject", eleven, {22, 0, "у субъекта 'S' больше 10 строк"}},
    };
    ExpectEach(ReadStudyFile, cases);
}

}  // namespace
}  // namespace kinora
