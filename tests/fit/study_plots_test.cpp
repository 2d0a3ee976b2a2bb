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
#include "fit/study_nca.h"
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

// kinora-fit --plots on the study under the models and criteria given, without a display.
ProgramRun PlotStudy(const QString& models, const QString& criteria, const QString& pdf)
{
    return RunProgram(QStringLiteral(KINORA_FIT_PROGRAM),
                      {QStringLiteral("--model"), models, QStringLiteral("--criterion"), criteria,
                       QStringLiteral("--plots"), pdf, StudyPath},
                      WithoutDisplay());
}

TEST(StudyPlots, ThePdfHasTheStudyPageAPageEachAndTheSummaryWithEveryName)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("study.pdf"));
    const ProgramRun run = PlotStudy(QStringLiteral("1"), QStringLiteral("1"), pdf);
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

TEST(StudyPlots, AComparisonHasAFirstPageEachModelAndCriterionAPageEachFitAndItsSummaryColumns)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("models.pdf"));
    const ProgramRun run = PlotStudy(QStringLiteral("1,3"), QStringLiteral("0,1"), pdf);
    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    const std::optional<PdfReading> reading = ReadPdf(pdf);
    if (!reading)
        GTEST_SKIP() << "poppler's pdfinfo and pdftotext are not installed (scripts/setup installs them)";
    EXPECT_EQ(reading->pages, 4 + 4 * StudySubjects.size() + 1);
    EXPECT_EQ(reading->text.count(QStringLiteral("Study of 6 fits")), 4);
    for (const QString& subject : StudySubjects)
        EXPECT_EQ(reading->text.count(QStringLiteral("Subject ") + subject), 4) << subject.toStdString();
    // The criterion whose caption ends with a full stop ends its sentence with that one.
    for (const char* line : {"Model: 1 Vol, with adsorption\\.\\s+Criterion: Наим\\. квадраты\\.$",
                             "Model: 2 Vol, with adsorption\\.\\s+Criterion: Наим\\.отн\\. погреш\\.$"})
        EXPECT_EQ(reading->text.count(QRegularExpression(QString::fromUtf8(line), QRegularExpression::MultilineOption)), 1 + 6)
            << line;  // its first page, its fits
    EXPECT_FALSE(reading->text.contains(QStringLiteral(".."))) << "a full stop twice";
    const QRegularExpression header(
        QStringLiteral("^subject\\s+model\\s+criterion\\s+status\\s+A \\(mkg/ml\\).*\\s+aic\\s+chosen$"),
        QRegularExpression::MultilineOption);
    EXPECT_EQ(reading->text.count(header), 1);
    // The row of each fit: the subject, its model and criterion, and whether it was chosen.
    const QRegularExpression row(QStringLiteral("^rise\\s+3\\s+1\\s+ok\\s.*\\s(yes|no)$"), QRegularExpression::MultilineOption);
    EXPECT_EQ(reading->text.count(row), 1);
}

// A study of one subject: its first page counts one fit, and the heading of the relative-error
// criterion, whose caption ends with a full stop, has no second one.
TEST(StudyPlots, TheHeadingsOfOneFitUnderTheRelativeErrorReadAsSentences)
{
    const StudyReading reading = ReadStudyFile("subject,time,conc\nsolo,10,5\nsolo,20,5\nsolo,40,4\nsolo,80,2.5\nsolo,160,1\n", '.');
    ASSERT_TRUE(std::holds_alternative<Study>(reading));
    StudyOptions options;
    options.model = ModelKind::TwoCompartment;
    options.criterion = FitCriterion::RelativeError;
    const std::vector<SubjectFit> fits = {FitSubject(std::get<Study>(reading).subjects.front(), options)};
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("one.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(StudyPlotsPdf(StudyPlotFits(fits, options), {{"subject", "status"}, {"solo", fits.front().status}}));
    file.close();
    const std::optional<PdfReading> pdf = ReadPdf(path);
    if (!pdf)
        GTEST_SKIP() << "poppler's pdfinfo and pdftotext are not installed (scripts/setup installs them)";
    const QRegularExpression study(QStringLiteral("^\\s*Study of 1 fit$"), QRegularExpression::MultilineOption);
    EXPECT_EQ(pdf->text.count(study), 1) << pdf->text.toStdString();
    const QRegularExpression heading(QStringLiteral("^\\s*Model: 2 Vol, No adsorption\\.\\s+Criterion: Наим\\.отн\\. погреш\\.$"),
                                     QRegularExpression::MultilineOption);
    EXPECT_EQ(pdf->text.count(heading), 2) << "the study's page and the subject's";
    EXPECT_FALSE(pdf->text.contains(QStringLiteral(".."))) << "a full stop twice";
}

// A fit's semilogarithmic picture marks the λz points of the study's analysis on the fit's own points: a
// pre-dose row and a value below the limit stand among the rows, so row and point differ.
TEST(StudyPlots, TheSemilogPictureMarksTheAnalysisLambdaZPointsAndLine)
{
    const StudyReading reading = ReadStudyFile("subject,time,conc\n"
                                               "s,0,0\ns,15,2\ns,30,4\ns,45,BLQ\ns,60,6\ns,90,4.1\ns,120,3.2\n"
                                               "s,180,1.9\ns,240,1.1\ns,300,0.66\n",
                                               '.');
    ASSERT_TRUE(std::holds_alternative<Study>(reading));
    const std::vector<StudySubject>& subjects = std::get<Study>(reading).subjects;
    StudyOptions options;
    options.model = ModelKind::OneCompartmentAbsorption;
    options.criterion = FitCriterion::LeastSquares;
    const std::vector<SubjectFit> fits = {FitSubject(subjects.front(), options)};
    ASSERT_TRUE(fits.front().Succeeded()) << fits.front().status;
    const std::vector<NcaResult> nca = StudyNca(subjects, NcaRoute::Extravascular, AucMethod::Linear, std::nullopt, 1);
    const NcaResult& result = nca.front();
    ASSERT_TRUE(result[NcaFigure::LambdaZ].value);

    EXPECT_FALSE(SemilogOptions(StudyPlotFits(fits, options).front()).lambdaZ) << "no marks without the analysis";
    const GraphOptions marked = SemilogOptions(StudyPlotFits(fits, options, &nca).front());
    EXPECT_TRUE(marked.logScale);
    ASSERT_TRUE(marked.lambdaZ);
    // The marked points are the fit's points from the first λz time to the last, as many as λz used.
    const Experiment& points = fits.front().fit.state.experiment;
    std::vector<int> expected;
    for (int p = 0; p < points.PointCount; ++p)
        if (points.PointTime[static_cast<std::size_t>(p)] >= *result[NcaFigure::LambdaZLower].value &&
            points.PointTime[static_cast<std::size_t>(p)] <= *result[NcaFigure::LambdaZUpper].value)
            expected.push_back(p);
    EXPECT_EQ(marked.lambdaZ->points, expected);
    EXPECT_EQ(expected.size(), static_cast<std::size_t>(*result[NcaFigure::LambdaZPointCount].value));
    ASSERT_TRUE(marked.lambdaZ->line);
    EXPECT_EQ(marked.lambdaZ->line->lambdaZ, *result[NcaFigure::LambdaZ].value);
    EXPECT_EQ(marked.lambdaZ->line->from, *result[NcaFigure::LambdaZLower].value);
    EXPECT_EQ(marked.lambdaZ->line->to, *result[NcaFigure::LambdaZUpper].value);
}

}  // namespace
}  // namespace kinora::test
