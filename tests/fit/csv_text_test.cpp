// The cells of kinora-fit's tables: a text a spreadsheet would run as a formula is shown as text, a
// number stays a number, and CSV's quoting still holds.
#include <gtest/gtest.h>

#include "fit/csv_text.h"
#include "tests/fit/fit_run.h"

namespace kinora::test {
namespace {

TEST(CsvCellTest, AFormulaIsWrittenAsTextAndANumberAsANumber)
{
    const std::pair<std::string, std::string> cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+1+2", "'+1+2"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1:A2)", "'@SUM(A1:A2)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},          // a carriage return is quoted as well
        {"=a,b", "\"'=a,b\""},         // and so is a separator
        {"-0.5", "-0.5"},
        {"+7", "'+7"},             // the tables write no number with a plus
        {"-1e-05", "-1e-05"},
        {"S1", "S1"},
        {"a \"b\"", "\"a \"\"b\"\"\""},
        {"", ""},
    };
    for (const auto& [text, cell] : cases)
        EXPECT_EQ(CsvCell(text), cell) << text;
}

TEST(CsvCellTest, ASubjectNamedAsAFormulaIsTextInTheSummaryAndTheAnalysis)
{
    QTemporaryDir dir;
    const QString data = WriteFile(dir, QStringLiteral("data.csv"),
                                   "subject,time,conc\n"
                                   "\"=cmd|' /C calc'!A0\",15,2\n\"=cmd|' /C calc'!A0\",30,4\n"
                                   "\"=cmd|' /C calc'!A0\",60,6\n\"=cmd|' /C calc'!A0\",90,4\n");
    const QString summary = dir.filePath(QStringLiteral("summary.csv")), nca = dir.filePath(QStringLiteral("nca.csv"));
    const FitRun fit = RunFit({QStringLiteral("--model"), QStringLiteral("1"), QStringLiteral("--criterion"),
                               QStringLiteral("0"), QStringLiteral("--summary"), summary, QStringLiteral("--nca"), nca, data});
    EXPECT_EQ(fit.exitCode, 0) << fit.err.toStdString();
    EXPECT_TRUE(FileBytes(summary).contains("\r\n'=cmd|' /C calc'!A0,ok,")) << FileBytes(summary).toStdString();
    EXPECT_TRUE(FileBytes(nca).contains("\n'=cmd|' /C calc'!A0,")) << FileBytes(nca).toStdString();
}

}  // namespace
}  // namespace kinora::test
