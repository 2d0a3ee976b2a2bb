// A study taken subject by subject as it is read: the in-order threads keep the subjects' order and
// hold only a few at a time, and kinora-fit's outputs for a study far larger than what it holds at once
// are those of each subject fitted alone, however the subjects' rows are spread through the file.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "bench/generated_study.h"
#include "core/point_table_text.h"
#include "fit/study.h"
#include "fit/study_comparison.h"
#include "fit/study_nca.h"
#include "report/report_file.h"
#include "tests/fit/fit_run.h"

namespace kinora::test {
namespace {

constexpr std::size_t PerTask = 5;

// Items 0..count-1 through a stream whose makes take uneven times; what was taken, and the most items
// handed in and not yet taken at any moment.
struct StreamRun {
    std::vector<int> taken;
    std::size_t mostHeld = 0;
};
StreamRun RunStream(unsigned jobs, int count, int failingMake = -1, int failingTake = -1)
{
    StreamRun run;
    std::size_t held = 0;  // on the calling thread only: handed in, not yet taken
    InOrderStream<int, int> stream(
        jobs, PerTask,
        [failingMake](int&& i) {
            if (i == failingMake)
                throw std::runtime_error("make failed");
            if (i % 7 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            return 3 * i;
        },
        [&](int&& made) {
            if (made == 3 * failingTake)
                throw std::runtime_error("take failed");
            --held;
            run.taken.push_back(made);
        });
    for (int i = 0; i < count; ++i) {
        stream.Add(int(i));  // may take earlier items first
        run.mostHeld = std::max(run.mostHeld, ++held);
    }
    stream.Finish();
    return run;
}

TEST(InOrderStream, TakesEveryItemInOrderHoldingOnlyAWindowWhateverTheJobs)
{
    for (const unsigned jobs : {1u, 3u, 8u}) {
        for (const int count : {0, 1, 4, 2003}) {
            const StreamRun run = RunStream(jobs, count);
            std::vector<int> expected(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                expected[static_cast<std::size_t>(i)] = 3 * i;
            EXPECT_EQ(run.taken, expected) << jobs << " jobs, " << count;
            EXPECT_LE(run.mostHeld, InOrderWindow(jobs) * PerTask) << jobs << " jobs, " << count;
        }
    }
}

TEST(InOrderStream, AMakeOrATakeThatThrowsStopsTheRestAndIsThrownOnTheCallingThread)
{
    for (const unsigned jobs : {1u, 4u}) {
        EXPECT_THROW(
            {
                try {
                    RunStream(jobs, 5000, 1234);
                } catch (const std::runtime_error& error) {
                    EXPECT_STREQ(error.what(), "make failed");
                    throw;
                }
            },
            std::runtime_error);
        EXPECT_THROW(
            {
                try {
                    RunStream(jobs, 5000, -1, 1234);
                } catch (const std::runtime_error& error) {
                    EXPECT_STREQ(error.what(), "take failed");
                    throw;
                }
            },
            std::runtime_error);
    }
}

// More subjects than two jobs hold in flight many times over.
constexpr int Subjects = 600;

// The study with each subject's rows together, and the same rows dealt out in turns: every subject's
// first row, then every subject's second, and so on, so that none is complete before the last lines.
QByteArray Together() { return QByteArray::fromStdString(bench::GeneratedStudy(Subjects)); }
QByteArray Scattered()
{
    const QList<QByteArray> lines = LinesOf(Together());
    constexpr int RowsEach = 10;
    QByteArray text = lines.front();
    for (int row = 0; row < RowsEach; ++row)
        for (int s = 0; s < Subjects; ++s)
            text += lines[1 + s * RowsEach + row];
    return text;
}

std::string FileText(const std::string& text)
{
    return ReportFileBytes(QString::fromStdString(text)).toStdString();
}

struct Outputs {
    QByteArray report, summary, nca;
};

Outputs RunOn(const QTemporaryDir& dir, const QByteArray& study, QStringList arguments)
{
    const QString data = WriteFile(dir, QStringLiteral("study.csv"), study);
    const QString report = dir.filePath(QStringLiteral("report.txt")), summary = dir.filePath(QStringLiteral("summary.csv")),
                  nca = dir.filePath(QStringLiteral("nca.csv"));
    arguments << QStringLiteral("--report") << report << QStringLiteral("--summary") << summary
              << QStringLiteral("--nca") << nca << data;
    const FitRun run = RunFit(arguments);
    EXPECT_LE(run.exitCode, 1) << run.err.toStdString();
    return {FileBytes(report), FileBytes(summary), FileBytes(nca)};
}

// The report's sections by subject, without the date lines, which tell when the run was made.
std::map<std::string, QByteArray> Undated(const QByteArray& report)
{
    std::map<std::string, QByteArray> sections;
    for (const auto& [id, lines] : Sections(report))
        sections[id] = WithoutDateLine(lines);
    return sections;
}

// The report's date line: the first line of a report, after the line naming its subject and before an
// empty line.
std::string DateLine(const QByteArray& report)
{
    const QList<QByteArray> lines = LinesOf(report);
    for (qsizetype i = 1; i + 1 < lines.size(); ++i)
        if (lines[i - 1].startsWith("Subject: ") && lines[i + 1] == "\r\n")
            return lines[i].chopped(2).toStdString();
    return {};
}

// Where two long texts first differ, or nothing when they are the same (a whole output is too long for
// the test's own report of a difference).
std::string Difference(const QByteArray& actual, const std::string& expected)
{
    const std::string got = actual.toStdString();
    if (got == expected)
        return {};
    const auto at = static_cast<std::size_t>(std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin());
    const std::size_t from = at < 80 ? 0 : at - 80;
    return "at byte " + std::to_string(at) + ": got \"" + got.substr(from, 160) + "\", expected \"" +
           expected.substr(from, 160) + "\"";
}

TEST(KinoraFitStream, AStudyLargerThanWhatIsHeldGivesEachSubjectsOutputsAsWhenFittedAlone)
{
    QTemporaryDir dir;
    const std::vector<StudySubject> subjects = std::get<Study>(ReadStudyFile(Together().toStdString(), '.')).subjects;
    ASSERT_EQ(subjects.size(), static_cast<std::size_t>(Subjects));

    const Outputs single = RunOn(dir, Together(),
                                 {QStringLiteral("--model"), QStringLiteral("1"), QStringLiteral("--criterion"),
                                  QStringLiteral("0"), QStringLiteral("--jobs"), QStringLiteral("2")});
    StudyOptions options;
    options.model = ModelKind::OneCompartmentAbsorption;
    options.criterion = FitCriterion::RelativeError;
    options.dateLine = DateLine(single.report);
    const SummaryTable table(options.model, options.criterion);
    std::string report, summary = table.Header(), nca = StudyNcaHeader();
    for (const StudySubject& subject : subjects) {
        const SubjectFit fit = FitSubject(subject, options);
        report += StudyReport(fit);
        summary += table.Row(fit);
        nca += StudyNcaRow(subject, SubjectNca(subject, NcaRoute::Extravascular, AucMethod::Linear, 100000));
    }
    EXPECT_EQ(Difference(single.report, FileText(report)), "");
    EXPECT_EQ(Difference(single.summary, FileText(summary)), "");
    EXPECT_EQ(Difference(single.nca, nca), "");

    const Outputs compared = RunOn(dir, Together(),
                                   {QStringLiteral("--model"), QStringLiteral("0,1"), QStringLiteral("--criterion"),
                                    QStringLiteral("0,1"), QStringLiteral("--jobs"), QStringLiteral("2"),
                                    QStringLiteral("--route"), QStringLiteral("ev")});
    ComparisonOptions comparison;
    comparison.models = {ModelKind::OneCompartment, ModelKind::OneCompartmentAbsorption};
    comparison.criteria = {FitCriterion::RelativeError, FitCriterion::LeastSquares};
    options.dateLine = DateLine(compared.report);
    const ComparisonSummaryTable comparisonTable(comparison);
    report.clear();
    summary = comparisonTable.Header();
    for (const StudySubject& subject : subjects) {
        const SubjectComparison fits = CompareSubject(subject, options, comparison);
        report += ComparisonReport(fits);
        summary += comparisonTable.Rows(fits);
    }
    EXPECT_EQ(Difference(compared.report, FileText(report)), "");
    EXPECT_EQ(Difference(compared.summary, FileText(summary)), "");
    EXPECT_EQ(Difference(compared.nca, nca), "");
}

TEST(KinoraFitStream, SubjectsWhoseRowsAreScatteredGiveTheOutputsOfTheirRowsTogether)
{
    QTemporaryDir dir;
    for (const auto& [model, fitsEach] : {std::pair{"1", 1}, std::pair{"0,1", 2}}) {
        const QStringList arguments = {QStringLiteral("--model"), QString::fromLatin1(model),
                                       QStringLiteral("--criterion"), QStringLiteral("0"),
                                       QStringLiteral("--jobs"), QStringLiteral("3"),
                                       QStringLiteral("--route"), QStringLiteral("ev")};
        const Outputs together = RunOn(dir, Together(), arguments);
        const Outputs scattered = RunOn(dir, Scattered(), arguments);
        EXPECT_EQ(Undated(scattered.report), Undated(together.report)) << model;
        std::vector<std::string> order;
        Sections(scattered.report, &order);
        EXPECT_EQ(order.size(), static_cast<std::size_t>(Subjects * fitsEach)) << model;
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a.substr(1)) < std::stoi(b.substr(1));
        })) << model << ": the order of first appearance";
        EXPECT_EQ(Difference(scattered.summary, together.summary.toStdString()), "") << model;
        EXPECT_EQ(Difference(scattered.nca, together.nca.toStdString()), "") << model;
    }
}

}  // namespace
}  // namespace kinora::test
