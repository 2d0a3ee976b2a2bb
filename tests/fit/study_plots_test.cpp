// kinora-fit --plots: the study's PDF read back as a reader gets it (its pages and its text), drawn
// without any display, and replaced only whole.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../report/write_forbidden_folder.h"
#include "core/point_table_text.h"
#include "fit/study_plots.h"

namespace kinora::test {
namespace {

const QString StudyPath = QStringLiteral(KINORA_TEST_DATA_DIR "/study.csv");
const QStringList StudySubjects = {QStringLiteral("rise"),  QStringLiteral("fall"),  QStringLiteral("flat, weighted"),
                                   QStringLiteral("zero"),  QStringLiteral("short"), QStringLiteral("swapped")};

struct ProgramRun {
    int exitCode = -1;
    QByteArray out, err;
};

// A program run with `environment`; the exit code -1 when it did not end by itself.
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// What a PDF reader finds in the file: its number of pages and its text, by poppler's tools.
struct PdfReading {
    int pages = -1;
    QString text;
};

std::optional<PdfReading> ReadPdf(const QString& path)
{
    const QString info = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString text = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (info.isEmpty() || text.isEmpty())
        return std::nullopt;
    PdfReading reading;
    for (const QByteArray& line : RunProgram(info, {path}).out.split('\n'))
        if (line.startsWith("Pages:"))
            reading.pages = line.mid(6).trimmed().toInt();
    reading.text = QString::fromUtf8(RunProgram(text, {QStringLiteral("-layout"), path, QStringLiteral("-")}).out);
    return reading;
}

QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

TEST(StudyPlots, ThePdfHasTheStudyPageAPageEachAndTheSummaryWithEveryName)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("study.pdf"));
    const ProgramRun run = RunProgram(QStringLiteral(KINORA_FIT_PROGRAM),
                               {QStringLiteral("--model"), QStringLiteral("1"), QStringLiteral("--criterion"),
                                QStringLiteral("1"), QStringLiteral("--plots"), pdf, StudyPath},
                               WithoutDisplay());
    EXPECT_EQ(run.exitCode, 1) << run.err.constData();  // some subjects of the study cannot be fitted
    EXPECT_TRUE(run.out.isEmpty());  // the summary goes to the PDF only
    const std::optional<PdfReading> reading = ReadPdf(pdf);
    if (!reading)
        GTEST_SKIP() << "poppler's pdfinfo and pdftotext are not installed (scripts/setup installs them)";
    EXPECT_EQ(reading->pages, 1 + StudySubjects.size() + 1);
    EXPECT_TRUE(reading->text.contains(QStringLiteral("Study of 6 fits")));
    EXPECT_TRUE(reading->text.contains(QStringLiteral("Summary")));
    // Each name heads its page, and begins a line of the legend and one of the summary.
    for (const QString& subject : StudySubjects) {
        EXPECT_EQ(reading->text.count(QStringLiteral("Subject ") + subject), 1) << subject.toStdString();
        const QRegularExpression line(QStringLiteral("^\\s*") + QRegularExpression::escape(subject) + QStringLiteral("(\\s|$)"),
                                      QRegularExpression::MultilineOption);
        EXPECT_EQ(reading->text.count(line), 2) << subject.toStdString();
    }
    EXPECT_TRUE(reading->text.contains(QStringLiteral("Status: ok")));
    EXPECT_TRUE(reading->text.contains(QStringLiteral("Остатки от времени")));
    EXPECT_TRUE(reading->text.contains(QStringLiteral("Weighted residual, mkg/ml")));
}

TEST(StudyPlots, ALongSummaryIsPagedAndEveryRowIsOnItsPage)
{
    std::vector<std::vector<std::string>> summary = {{"subject", "status"}};
    for (int s = 1; s <= 250; ++s)
        summary.push_back({"P" + std::to_string(s) + "x", "ok"});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("summary.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(StudyPlotsPdf({}, summary));
    file.close();
    const std::optional<PdfReading> reading = ReadPdf(path);
    if (!reading)
        GTEST_SKIP() << "poppler's pdfinfo and pdftotext are not installed (scripts/setup installs them)";
    ASSERT_GT(reading->pages, 3);
    const int summaryPages = reading->pages - 1;
    EXPECT_TRUE(reading->text.contains(QStringLiteral("Summary (%1 of %1)").arg(summaryPages)));
    for (int s = 1; s <= 250; ++s)
        EXPECT_EQ(reading->text.count(QStringLiteral("P%1x").arg(s)), 1) << s;
    const QRegularExpression header(QStringLiteral("^subject\\s+status$"), QRegularExpression::MultilineOption);
    EXPECT_EQ(reading->text.count(header), summaryPages);  // the header on every page
}

TEST(StudyPlots, AFailedWriteKeepsTheEarlierPdf)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("study.pdf"));
    const QStringList arguments = {QStringLiteral("--model"), QStringLiteral("0"), QStringLiteral("--criterion"),
                                   QStringLiteral("0"), QStringLiteral("--plots"), pdf, StudyPath};
    ASSERT_EQ(RunProgram(QStringLiteral(KINORA_FIT_PROGRAM), arguments, WithoutDisplay()).exitCode, 1);
    QFile earlier(pdf);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray bytes = earlier.readAll();
    earlier.close();
    ASSERT_TRUE(bytes.startsWith("%PDF-"));
    WriteForbiddenFolder forbidden(folder.path());
    if (!forbidden.Forbids())
        GTEST_SKIP() << "this file system lets every write through";
    QStringList other = arguments;
    other[1] = QStringLiteral("3");
    const ProgramRun run = RunProgram(QStringLiteral(KINORA_FIT_PROGRAM), other, WithoutDisplay());
    EXPECT_EQ(run.exitCode, 2);
    // The folder's permission bits, or for root its immutable flag, say why.
    EXPECT_TRUE(run.err.contains("kinora-fit: Cannot create file " + pdf.toUtf8() + ": Permission denied\n") ||
                run.err.contains("kinora-fit: Cannot create file " + pdf.toUtf8() + ": Operation not permitted\n"))
        << run.err.constData();
    QFile after(pdf);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

}  // namespace
}  // namespace kinora::test
