// kinora-fit on a small study of its own: each subject's report and numbers are exactly what a freshly
// started panel gives for that subject, whatever the number of jobs; and the command line's errors.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <charconv>
#include <map>

#include "core/fit_messages.h"
#include "core/fit_statistics.h"
#include "core/pk_parameters.h"
#include "core/point_table_text.h"
#include "panel/main_panel.h"
#include "panel/program.h"
#include "panel/radio_group.h"
#include "report/report_window.h"
#include "tests/fit/fit_run.h"
#include "tests/support/scripted_dialogs.h"

namespace kinora::test {
namespace {

// The summary's rows by subject, each a map from column name to cell (no cell here holds a comma but
// the quoted subject names, which are taken apart by hand).
// A summary column's name without the unit the header names after it: "A (mkg/ml)" is "A".
QByteArray WithoutUnit(const QByteArray& name)
{
    // The cut is at the first space followed by an opening parenthesis, so a unit with parentheses
    // of its own goes whole: "error_x100 ((mkg/ml)^2)" gives "error_x100". A name without a unit,
    // such as "r_squared", comes back as it is.
    const qsizetype unit = name.indexOf(" (");
    return unit < 0 ? name : name.left(unit);
}

// The cells stay text, so a test can tell an empty cell from a number and compare a status word
// for word. A subject that came twice would have the cells of its later row, as both write to the
// same entry.
std::map<std::string, std::map<std::string, std::string>> SummaryRows(const QByteArray& summary)
{
    // Trimming the whole text first drops the line break at its end. Otherwise the split would
    // give one more, empty line, and with it a row for a subject without a name.
    QList<QByteArray> lines = summary.trimmed().split('\n');
    for (QByteArray& line : lines)
        line = line.trimmed();  // the lines end with CR LF
    const QList<QByteArray> names = lines.front().split(',');
    std::map<std::string, std::map<std::string, std::string>> rows;
    for (const QByteArray& line : lines.mid(1)) {
        QByteArray rest = line;
        std::string id;
        // A name with a comma in it stands in quotes, as "flat, weighted" does. It is taken from
        // between the quotes before the row is split at its commas; this relies on the name
        // holding no quote itself.
        if (rest.startsWith('"')) {
            const qsizetype end = rest.indexOf('"', 1);
            id = rest.mid(1, end - 1).toStdString();
            rest = rest.mid(end + 1);
        } else {
            id = rest.left(rest.indexOf(',')).toStdString();
            // The rest keeps the comma that follows the name, in both branches. Splitting
            // ",ok,2.5" gives an empty cell 0, then "ok" and "2.5", so cell c belongs to header
            // name c and the loop below can start from 1.
            rest = rest.mid(rest.indexOf(','));
        }
        const QList<QByteArray> cells = rest.split(',');
        // A row with fewer cells than the header has names gets empty strings for the rest, since
        // value() gives a default beyond the end of the list. Each header name is thus a key in
        // the subject's map, and at() throws only for a column the header lacks.
        for (qsizetype c = 1; c < names.size(); ++c)
            rows[id][WithoutUnit(names[c]).toStdString()] = cells.value(c).toStdString();
    }
    return rows;
}


// A freshly started program, a subject typed into its table, and a user's clicks.
struct FreshProgram {
    // The separator is set before any point is typed, and is the one the test gives ReadStudyFile,
    // so the same text means the same number to the panel and to the reader.
    FreshProgram()
    {
        panel.SetDecimalSeparator('.');
        program.Show();
    }
    // The click lands near the left edge, at half height, since a radio button answers to its mark
    // and label and not to the empty space a wide one may have beside them. The middle of the
    // button, where QTest clicks by default, could miss.
    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); }

    // The order of these three members matters, as they are initialised in the order declared: the
    // program is built on the dialogs, and the panel is a reference obtained from the program.
    ScriptedDialogs dialogs;
    Program program{dialogs};
    MainPanel& panel = program.Panel();
};

// The same two numbers serve as the values of --model and --criterion and as the places of the
// radio buttons clicked on the panel, and the model's is also cast to ModelKind. The numbering
// must agree in all of these.
struct ModelRun {
    int model;
    int criterion;
};

class StudyTest : public ::testing::TestWithParam<ModelRun> {};

// The runs with 1 and with 8 jobs are compared with each other first. After that only the first
// run's outputs need comparing with the panel, which is driven by clicks as a user would drive it.
TEST_P(StudyTest, EverySubjectAsAFreshPanelFitsItForAnyNumberOfJobs)
{
    const ModelRun run = GetParam();
    QTemporaryDir dir;
    const QStringList common = {QStringLiteral("--model"), QString::number(run.model), QStringLiteral("--criterion"),
                                QString::number(run.criterion)};
    QByteArray reports[2], summaries[2];
    const int jobs[2] = {1, 8};
    for (int j = 0; j < 2; ++j) {
        const QString report = dir.filePath(QStringLiteral("report%1.txt").arg(j));
        const QString summary = dir.filePath(QStringLiteral("summary%1.csv").arg(j));
        const FitRun fit = RunFit(common + QStringList{QStringLiteral("--jobs"), QString::number(jobs[j]),
                                                       QStringLiteral("--report"), report, QStringLiteral("--summary"),
                                                       summary, StudyPath});
        EXPECT_EQ(fit.exitCode, 1) << fit.err.toStdString();  // advices and faults among the subjects
        EXPECT_TRUE(fit.out.isEmpty());
        reports[j] = FileBytes(report);
        summaries[j] = FileBytes(summary);
    }
    // The summaries are compared byte for byte. The reports cannot be, as their date lines may
    // differ between the two runs, so they are compared by section below with those lines left
    // out.
    EXPECT_EQ(summaries[0], summaries[1]);
    std::vector<std::string> order;
    const auto sections = Sections(reports[0], &order);
    const auto sections8 = Sections(reports[1]);
    // Equal counts, together with each subject of the first report being found in the second, mean
    // that both reports have the same subjects. A subject missing from the second makes at()
    // throw.
    ASSERT_EQ(sections.size(), sections8.size());
    for (const auto& [id, lines] : sections)
        EXPECT_EQ(WithoutDateLine(lines), WithoutDateLine(sections8.at(id))) << id;
    // The map of sections is sorted by name and says nothing of the order in the file, so that
    // order is collected separately and checked here.
    EXPECT_EQ(order, (std::vector<std::string>{"rise", "fall", "flat, weighted", "zero", "short", "swapped"}));
    for (const QByteArray& line : LinesOf(reports[0]))
        EXPECT_TRUE(line.endsWith("\r\n")) << "every line ends with CR LF";

    QFile study(StudyPath);
    ASSERT_TRUE(study.open(QIODevice::ReadOnly));
    // The subjects come from the reader itself, so the panel is given the cells' text as it was
    // read. If the study could not be read, std::get would throw and the test would fail here.
    const auto subjects = std::get<Study>(ReadStudyFile(study.readAll().toStdString(), '.')).subjects;
    const auto rows = SummaryRows(summaries[0]);
    // The derived quantities' columns stand between the number of trials and the statistics.
    QList<QByteArray> header = summaries[0].left(summaries[0].indexOf('\r')).split(',');
    // Without this the lookups of "trials" and "wrss" would depend on whether a unit follows the
    // name, and the collected names would not match the keys of SummaryRows, which have their
    // units removed too.
    for (QByteArray& name : header)
        name = WithoutUnit(name);
    std::vector<std::string> quantityColumns;
    // The names are taken from the header rather than listed here, so a model's own set of
    // quantities needs no table in the test. Their number is checked against the panel's
    // quantities further down.
    for (qsizetype c = header.indexOf("trials") + 1; c < header.indexOf("wrss"); ++c)
        quantityColumns.push_back(header[c].toStdString());
    for (const StudySubject& subject : subjects) {
        SCOPED_TRACE(subject.id);
        // A program is started anew for each subject, so no choice, point or earlier fit of the
        // previous subject can affect the numbers expected for this one.
        FreshProgram fresh;
        MainPanel& panel = fresh.panel;
        // All the panel's rows are set, those without a point to empty text. The panel counts its
        // rows from 1 and the subject's table from 0, hence the index less one.
        for (int r = 1; r <= PanelRows; ++r) {
            const PointRowText& row = subject.table[static_cast<std::size_t>(r - 1)];
            panel.PointField(r, MainPanel::Column::Time)->setText(QString::fromStdString(row.time));
            panel.PointField(r, MainPanel::Column::Conc)->setText(QString::fromStdString(row.conc));
            panel.PointField(r, MainPanel::Column::Weight)->setText(QString::fromStdString(row.weight));
        }
        // The clicks follow the order of the panel's work: model, first approximation, criterion,
        // second approximation, report. Each step builds on the state the earlier ones left.
        fresh.Click(panel.ModelChoice()->Item(run.model));
        fresh.Click(panel.CommandButton(MainPanel::Command::FirstApproximation));
        const std::map<std::string, std::string>& row = rows.at(subject.id);
        const QList<QByteArray>& section = sections.at(subject.id);
        // Whether the first approximation succeeded is read from the next button: if it is still
        // disabled, the panel has refused these points, and the program's row and section must say
        // the same.
        if (!panel.CommandButton(MainPanel::Command::SecondApproximation)->isEnabled()) {
            // The panel's message, in English, is the section's only line; the error box adds its full
            // stop to a fault's words, which are English already.
            ASSERT_FALSE(fresh.dialogs.messages.empty());
            const std::string shown = fresh.dialogs.messages.back().text.toStdString();
            // The section's line is the beginning of what the box showed, not necessarily all of
            // it, hence starts_with. An absent line would give an empty text, which any message
            // starts with; the check of the section's size below rules that out.
            EXPECT_TRUE(std::string(EnglishWords(shown)).starts_with(section.value(0).trimmed().toStdString()))
                << shown << " / " << section.value(0).toStdString();
            EXPECT_EQ(section.size(), 1);
            EXPECT_NE(row.at("status"), "ok");
            EXPECT_EQ(row.at("A"), "");
            // There is no fit to compare, so the criterion, the second approximation and the
            // report are left out for this subject.
            continue;
        }
        fresh.Click(panel.CriterionChoice()->Item(run.criterion));
        fresh.Click(panel.CommandButton(MainPanel::Command::SecondApproximation));
        fresh.Click(panel.CommandButton(MainPanel::Command::Report));
        // No dialog may have been shown since this program started, by either approximation or by
        // the report. The test stops here otherwise, since the comparisons below would have no
        // finished fit behind them.
        ASSERT_TRUE(fresh.dialogs.messages.empty()) << fresh.dialogs.messages.front().text.toStdString();
        EXPECT_EQ(row.at("status"), "ok");
        const QString text = fresh.program.Report().TextView()->toPlainText();
        // The window's text goes through ReportFileBytes, so both sides have the line ends and the
        // encoding of a report file, and can be compared as bytes.
        EXPECT_EQ(WithoutDateLine(LinesOf(ReportFileBytes(text))), WithoutDateLine(section));
        const ParameterSet& params = panel.State().params;
        // The parameters are compared for exact equality, not within a tolerance. The summary must
        // therefore write enough digits for a number to read back as the same double, and the fit
        // must take the same steps as the panel's.
        EXPECT_EQ(Read(row.at("A")), params.ParamA);
        EXPECT_EQ(Read(row.at("alpha")), params.ParamAlpha);
        EXPECT_EQ(Read(row.at("B")), params.ParamB);
        EXPECT_EQ(Read(row.at("beta")), params.ParamBeta);
        EXPECT_EQ(Read(row.at("k")), params.ParamK);
        // This one is compared as text, because the panel shows it in a field: the column must
        // have the same digits and rounding as the user sees.
        EXPECT_EQ(row.at("error_x100"), panel.ErrorField()->text().toStdString());

        // The derived quantities of the panel's fit, unrounded, in the report's order.
        struct Collected final : PkParameterSink {
            // The sink ignores which quantity it receives and keeps only the order. The value at
            // place q is later matched with column q, so a change of order on either side fails
            // the test.
            void Receive(PkQuantity, double value) override { values.push_back(value); }
            std::vector<double> values;
        } quantities;
        const Experiment& e = panel.State().experiment;
        // The last point's time can be indexed because a fit has been made by now, so there is at
        // least one point. The run gives no --mrt, so the comparison holds only if kinora-fit then
        // starts from the same "480".
        ComputePkParameters(static_cast<ModelKind>(run.model), params, e.PointTime[e.PointCount - 1], 100000,
                            [] { return ParseMrtStartTime("480"); }, quantities);
        // The sizes must match before the loop, which runs over the columns and uses the same
        // index for the values.
        ASSERT_EQ(quantityColumns.size(), quantities.values.size());
        for (std::size_t q = 0; q < quantityColumns.size(); ++q)
            EXPECT_EQ(Read(row.at(quantityColumns[q])), quantities.values[q]) << quantityColumns[q];

        // The least-squares statistics of the panel's fit, with the weights its search read.
        const FitStatistics stats =
            ComputeFitStatistics(static_cast<ModelKind>(run.model), panel.State().experiment, params);
        // A statistic that could not be computed is an empty optional here and must be an empty
        // cell in the summary, not a zero or a word.
        const auto expectCell = [&row](const std::string& column, const std::optional<double>& figure) {
            if (figure)
                EXPECT_EQ(Read(row.at(column)), *figure) << column;
            else
                EXPECT_EQ(row.at(column), "") << column;
        };
        expectCell("wrss", stats.wrss);
        expectCell("s", stats.residualStandardError);
        expectCell("r_squared", stats.rSquared);
        expectCell("aic", stats.aic);
        expectCell("sc", stats.schwarzCriterion);
        // The names are indexed by the parameter's enumerator, so they must stand in the order of
        // that enumeration. They also give the ends of the column names: "alpha" leads to
        // "se_alpha" and "cv_percent_alpha".
        const char* const names[] = {"A", "alpha", "B", "beta", "k"};
        // The loop checks only the estimates it is given, so a missing one would pass unnoticed
        // without this count.
        ASSERT_EQ(stats.estimates.size(), ModelParameters(static_cast<ModelKind>(run.model)).size());
        for (const ParameterEstimate& estimate : stats.estimates) {
            const std::string name = names[static_cast<std::size_t>(estimate.parameter)];
            expectCell("se_" + name, estimate.standardError);
            expectCell("cv_percent_" + name, estimate.cvPercent);
        }
        // An absent figure agrees with an empty cell in expectCell, so without this line a fit
        // with no statistics on both sides would pass.
        EXPECT_TRUE(stats.wrss.has_value());
    }
}

// Each of the four models runs once, and the criteria 0, 1 and 2 are all used, without running
// every pair. The names, such as Model0Criterion2, hold only letters and digits, as googletest
// requires of a parameter's name.
INSTANTIATE_TEST_SUITE_P(Models, StudyTest,
                         ::testing::Values(ModelRun{0, 2}, ModelRun{1, 0}, ModelRun{2, 1}, ModelRun{3, 2}),
                         [](const auto& info) {
                             return "Model" + std::to_string(info.param.model) + "Criterion" +
                                    std::to_string(info.param.criterion);
                         });


TEST(KinoraFitTest, AStudyFittedWholeExitsZeroWithTheSummaryOnStandardOutput)
{
    QTemporaryDir dir;
    const QString data = WriteFile(dir, QStringLiteral("good.csv"),
                                   "subject,time,conc\nS1,15,2\nS1,30,4\nS1,60,6\nS1,90,4\nS1,120,3\n");
    // One option is joined to its value by an equals sign and the other has it as the next
    // argument, so both forms are tried. No output file is named, which sends the summary to
    // standard output.
    const FitRun fit = RunFit({QStringLiteral("--model=1"), QStringLiteral("--criterion"), QStringLiteral("1"), data});
    EXPECT_EQ(fit.exitCode, 0) << fit.err.toStdString();
    // Every column that has a unit names it after today's name.
    EXPECT_TRUE(fit.out.startsWith("subject,status,A (mkg/ml),alpha (1/min),B (mkg/ml),beta (1/min),k (1/min),"
                                   "error_x100 ((mkg/ml)^2),trials,half_life_absorption (min),"))
        << fit.out.toStdString();
    EXPECT_TRUE(fit.out.contains(",auc (mkg*min/ml),wrss ((mkg/ml)^2),s (mkg/ml),r_squared,aic,sc,se_A (mkg/ml),"
                                 "cv_percent_A,se_alpha (1/min),"));
    // The line break before the name ties the match to the start of a row, so the same letters
    // within another line would not do.
    EXPECT_TRUE(fit.out.contains("\nS1,ok,"));
    EXPECT_TRUE(fit.err.isEmpty()) << "no progress line off a terminal";
}

// Rows out of time order are fitted in time order, and one line on standard error says so.
TEST(KinoraFitTest, RowsOutOfTimeOrderAreFittedSortedWithOneNote)
{
    QTemporaryDir dir;
    const QByteArray header = "subject,time,conc\n";
    const QByteArray ordered = "S1,15,2\nS1,30,4\nS1,60,6\nS1,90,4\nS1,120,3\nS1,180,2\nS1,240,1\n";
    // These are the same seven rows as above in another order, with no time repeated, so sorting
    // by time has one possible result and the two summaries can be required to be equal.
    const QByteArray shuffled = "S1,60,6\nS1,15,2\nS1,240,1\nS1,30,4\nS1,120,3\nS1,90,4\nS1,180,2\n";
    const QStringList fit11 = {QStringLiteral("--model=1"), QStringLiteral("--criterion=1")};
    const QString inOrder = WriteFile(dir, QStringLiteral("ordered.csv"), header + ordered);
    const QString outOfOrder = WriteFile(dir, QStringLiteral("shuffled.csv"), header + shuffled);
    const FitRun expected = RunFit(fit11 + QStringList{inOrder});
    const FitRun sorted = RunFit(fit11 + QStringList{outOfOrder});
    EXPECT_EQ(sorted.exitCode, 0);
    EXPECT_EQ(sorted.out, expected.out);
    // The file already in order must give no note; otherwise the note for the other one would not
    // show that the disorder was noticed.
    EXPECT_TRUE(expected.err.isEmpty());
    EXPECT_EQ(sorted.err.toStdString(), "kinora-fit: note: " + outOfOrder.toStdString() +
                                            ": rows out of time order were sorted by time for the subjects 'S1'\n");
}

// A subject whose fit ends in an advice or whose report fails has no statistics in the summary.
TEST(KinoraFitTest, AFitEndingInAFaultOrAnAdviceHasEmptyStatisticsColumns)
{
    const QByteArray study = "subject,time,conc\nz,10,0.5\nz,20,1\nz,30,2\nz,40,1.5\nz,60,0.5\n";
    struct Case {
        const char* model;
        const char* status;
    };
    // Model 3's search leaves k at 0, which the report divides by; model 0 advises absorption.
    for (const Case c : {Case{"3", "Floating point division by zero"}, Case{"0", "advice"}}) {
        SCOPED_TRACE(c.model);
        // The study goes in on standard input, which the dash names, and the summary comes back on
        // standard output, so this test needs no files.
        const FitRun fit = RunFit({QStringLiteral("--model"), QString::fromLatin1(c.model), QStringLiteral("--criterion"),
                                   QStringLiteral("1"), QStringLiteral("-")},
                                  study);
        EXPECT_EQ(fit.exitCode, 1) << fit.err.toStdString();
        const std::map<std::string, std::string> row = SummaryRows(fit.out).at("z");
        EXPECT_EQ(row.at("status"), c.status);
        // The columns must still be in the header, since at() throws for an unknown name; only
        // their cells are empty.
        for (const char* column : {"wrss", "s", "r_squared", "aic", "sc", "se_A", "cv_percent_A"})
            EXPECT_EQ(row.at(column), "") << column;
    }
}

// R's Theoph as write.csv writes it: row numbers in an unnamed column, then Subject, Wt, Dose (mg/kg),
// Time (h), conc (mg/l), each subject starting with its pre-dose row.
TEST(KinoraFitTest, FitsRsTheophAsRWritesIt)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("theoph.txt"));
    // The units matter to the numbers checked below: with hours and milligrams given, times are
    // multiplied by 60 and doses by 1000 to reach the report's minutes and mkg. The file's own
    // columns are in those units.
    const FitRun fit = RunFit({QStringLiteral("--model"), QStringLiteral("1"), QStringLiteral("--criterion"),
                               QStringLiteral("1"), QStringLiteral("--time-unit"), QStringLiteral("h"),
                               QStringLiteral("--dose-unit"), QStringLiteral("mg"), QStringLiteral("--report"), report,
                               QStringLiteral("--summary"), dir.filePath(QStringLiteral("theoph.csv")),
                               QStringLiteral(KINORA_TEST_DATA_DIR "/theoph.csv")});
    EXPECT_EQ(fit.exitCode, 0) << fit.err.toStdString();
    EXPECT_EQ(fit.err.toStdString(), "kinora-fit: note: " KINORA_TEST_DATA_DIR "/theoph.csv: columns not read: '', 'Wt'\n");
    const auto rows = SummaryRows(FileBytes(dir.filePath(QStringLiteral("theoph.csv"))));
    ASSERT_EQ(rows.size(), 12u);
    for (const auto& [id, row] : rows)
        EXPECT_EQ(row.at("status"), "ok") << id;
    // Each subject's dose from its own Dose column, 4.02 mg/kg for subject 1, so its volume is per kg;
    // the pre-dose row stays in the report's table, marked, and out of the fit.
    const QByteArray text = FileBytes(report);
    // The line end is part of the text searched for, as "Subject: 1" alone would also match
    // subjects 10, 11 and 12. The text between the two places is the report of subject 1.
    const qsizetype first = text.indexOf("Subject: 1\r\n"), second = text.indexOf("Subject: 2\r\n");
    ASSERT_GE(first, 0);
    const QByteArray one = text.mid(first, second - first);
    EXPECT_TRUE(one.contains("Doza      4020 mkg\r\n"));
    EXPECT_TRUE(one.contains("\r\n   0           0.74           0.00   not fitted: pre-dose\r\n")) << one.toStdString();
    // The time 0.25 h is 0.25 * 60 = 15 min, which shows that the report's table has the converted
    // times.
    EXPECT_TRUE(one.contains("\r\n  15           2.84")) << "0.25 h";
    EXPECT_TRUE(text.mid(second).contains("Doza      4400 mkg\r\n"));
}

TEST(KinoraFitTest, OutputsReplaceEarlierFilesWholeAndAFailedWriteKeepsThem)
{
    QTemporaryDir dir;
    // Four points are enough for a fit; with three the subject would be reported as having too
    // few, and the run would not exit with 0.
    const QString data = WriteFile(dir, QStringLiteral("good.csv"), "subject,time,conc\nS1,15,2\nS1,30,4\nS1,60,6\nS1,90,4\n");
    // The earlier file is far longer than the new report. If the new text were written over its
    // beginning, the row of x would remain at the end and the check of the report's last line
    // would fail.
    const QString report = WriteFile(dir, QStringLiteral("report.txt"), "an earlier report, much longer than the new one " +
                                                                             QByteArray(100000, 'x'));
    FitRun fit = RunFit({QStringLiteral("--model"), QStringLiteral("1"), QStringLiteral("--criterion"), QStringLiteral("0"),
                         QStringLiteral("--report"), report, data});
    EXPECT_EQ(fit.exitCode, 0) << fit.err.toStdString();
    EXPECT_TRUE(FileBytes(report).startsWith("Subject: S1\r\n"));
    EXPECT_TRUE(FileBytes(report).endsWith(QByteArray(57, '=') + "\r\n"));
    EXPECT_TRUE(fit.out.isEmpty()) << "the summary goes to standard output only without either file";

    const QString kept = WriteFile(dir, QStringLiteral("kept.csv"), "the user's own file");
    // The file can now be read but not written by its owner. The run must then fail as a whole
    // with exit code 2, unlike the code 1 given when only some subjects are not fitted.
    QFile(kept).setPermissions(QFileDevice::ReadOwner);
    fit = RunFit({QStringLiteral("--model"), QStringLiteral("1"), QStringLiteral("--criterion"), QStringLiteral("0"),
                  QStringLiteral("--summary"), kept, data});
    EXPECT_EQ(fit.exitCode, 2);
    EXPECT_EQ(fit.err.toStdString(), "kinora-fit: Cannot create file " + kept.toStdString() + ": The file is read-only\n");
    EXPECT_EQ(FileBytes(kept), "the user's own file");
}

// kinora-fit's help, report and summary are English: so are the statuses and the report's lines of a
// subject the panel would have told in its own words.
TEST(KinoraFitTest, ASubjectNotFittedIsToldInEnglish)
{
    QTemporaryDir dir;
    // Each subject fails for a reason of its own: "few" has three rows, "falling" has enough but
    // its concentrations only go down while model 1 has absorption, and "blq" has four rows of
    // which two hold a number.
    const QString data = WriteFile(dir, QStringLiteral("data.csv"),
                                   "subject,time,conc\nfew,15,2\nfew,30,4\nfew,60,3\n"
                                   "falling,15,9\nfalling,30,6\nfalling,60,4\nfalling,90,2\n"
                                   "blq,15,2\nblq,30,4\nblq,60,BLQ\nblq,90,BLQ\n");
    const QString report = dir.filePath(QStringLiteral("report.txt")), summary = dir.filePath(QStringLiteral("summary.csv"));
    const FitRun fit = RunFit({QStringLiteral("--model"), QStringLiteral("1"), QStringLiteral("--criterion"),
                               QStringLiteral("0"), QStringLiteral("--report"), report, QStringLiteral("--summary"),
                               summary, data});
    EXPECT_EQ(fit.exitCode, 1) << fit.err.toStdString();
    const auto rows = SummaryRows(FileBytes(summary));
    EXPECT_EQ(rows.at("few").at("status"), "fewer than 4 points");
    EXPECT_EQ(rows.at("falling").at("status"), "advice");
    EXPECT_EQ(rows.at("blq").at("status"), "fewer than 4 measured points");
    const auto sections = Sections(FileBytes(report));
    // The whole section is compared, so the reason must be its only line, with no date, table or
    // heading beside it.
    EXPECT_EQ(sections.at("few"), QList<QByteArray>{"fewer than 4 points\r\n"});
    EXPECT_EQ(sections.at("falling"), QList<QByteArray>{"a model without absorption suits these points better\r\n"});
    EXPECT_EQ(sections.at("blq"), QList<QByteArray>{"fewer than 4 measured points\r\n"});
}

// One wrong command line or file and the start of what standard error must say about it. The word
// DATA, in the arguments and in the error, is replaced by the file's path when the case is run.
struct UsageCase {
    const char* name;
    QStringList arguments;
    QByteArray data;  // written to data.csv, which the arguments then name as DATA
    std::string error;
};

TEST(KinoraFitTest, BadUsageAndBadFilesExitTwoSayingWhy)
{
    // One point is too few for a fit but enough for these cases, which must end with exit code 2
    // and not with a subject's status.
    const QByteArray good = "subject,time,conc\nS,15,2\n";
    const QStringList fit01 = {QStringLiteral("--model"), QStringLiteral("0"), QStringLiteral("--criterion"),
                               QStringLiteral("1")};
    const UsageCase cases[] = {
        {"no model", {QStringLiteral("--criterion"), QStringLiteral("0"), QStringLiteral("DATA")}, good,
         "kinora-fit: --model is missing\n"},
        {"a model out of range", {QStringLiteral("--model"), QStringLiteral("4"), QStringLiteral("--criterion"),
                                  QStringLiteral("0"), QStringLiteral("DATA")},
         good, "kinora-fit: --model wants a whole number from 0 to 3, not '4'\n"},
        {"no criterion value", {QStringLiteral("--model"), QStringLiteral("0"), QStringLiteral("DATA"),
                                QStringLiteral("--criterion")},
         good, "kinora-fit: Missing value after '--criterion'.\n"},
        {"an unknown option", fit01 + QStringList{QStringLiteral("--fast"), QStringLiteral("DATA")}, good,
         "kinora-fit: Unknown option 'fast'.\n"},
        {"no jobs", fit01 + QStringList{QStringLiteral("--jobs"), QStringLiteral("0"), QStringLiteral("DATA")}, good,
         "kinora-fit: --jobs wants a whole number from 1 to 65536, not '0'\n"},
        {"a fractional dose", fit01 + QStringList{QStringLiteral("--dose"), QStringLiteral("1.5"), QStringLiteral("DATA")},
         good, "kinora-fit: --dose wants a whole number of mkg from 1 to 2147483647, not '1.5'\n"},
        // A report would print a negative dose beside positive volumes, or volumes of none.
        {"a negative dose", fit01 + QStringList{QStringLiteral("--dose"), QStringLiteral("-100000"), QStringLiteral("DATA")},
         good, "kinora-fit: --dose wants a whole number of mkg from 1 to 2147483647, not '-100000'\n"},
        {"no dose", fit01 + QStringList{QStringLiteral("--dose"), QStringLiteral("0"), QStringLiteral("DATA")},
         good, "kinora-fit: --dose wants a whole number of mkg from 1 to 2147483647, not '0'\n"},
        // The same for a subject's own dose; the reader's words follow the place.
        {"a negative dose in the file", fit01 + QStringList{QStringLiteral("DATA")},
         "subject,time,conc,amt\nS1,0,,-5000\nS1,15,2,\nS1,30,4,\nS1,60,6,\nS1,90,4,\n", "kinora-fit: DATA:2:4: "},
        {"an MRT start beyond the minutes", fit01 + QStringList{QStringLiteral("--mrt"), QStringLiteral("70000"),
                                                                QStringLiteral("DATA")},
         good, "kinora-fit: --mrt wants a whole number from 0 to 65535, not '70000'\n"},
        {"no data file", fit01, good, "kinora-fit: the data file is missing\n"},
        {"two data files", fit01 + QStringList{QStringLiteral("DATA"), QStringLiteral("-")}, good,
         "kinora-fit: one data file only: DATA and -\n"},
        {"a bad cell", fit01 + QStringList{QStringLiteral("DATA")}, "subject,time,conc\nS,15,2\nS,30,x\n",
         "kinora-fit: DATA:3:3: 'x' is not a number\n"},
        {"a file without a header", fit01 + QStringList{QStringLiteral("DATA")}, "S,15,2\n",
         "kinora-fit: DATA:1: the header must name the columns subject, time, conc, and weight if there is one\n"},
        // What is wrong with the file as a whole, with no place in it; where a line is at fault, its number.
        {"an empty file", fit01 + QStringList{QStringLiteral("DATA")}, "", "kinora-fit: DATA: the file is empty\n"},
        {"a header alone", fit01 + QStringList{QStringLiteral("DATA")}, "subject,time,conc\n",
         "kinora-fit: DATA: the table has no rows of points\n"},
        {"no text", fit01 + QStringList{QStringLiteral("DATA")}, QByteArray("\x7f" "ELF\x02\x01\x01\0\0", 9),
         "kinora-fit: DATA:1: this is not a text file: it holds a NUL byte; save the table as CSV in UTF-8\n"},
        {"Latin-1", fit01 + QStringList{QStringLiteral("DATA")}, "subject,time,conc\ncaf\xE9,15,2\n",
         "kinora-fit: DATA:2: the text is not UTF-8 (a byte 0xE9); save the file in the encoding UTF-8\n"},
        {"a terminal's escape in a cell", fit01 + QStringList{QStringLiteral("DATA")}, "subject,time,conc\nS,15,\x1b[2J\n",
         "kinora-fit: DATA:2:3: '\\x1b[2J' is not a number\n"},
        {"a subject's rows beyond the limit", fit01 + QStringList{QStringLiteral("DATA")},
         "subject,time,conc\n" + QByteArray("S,1,1\n").repeated(MaxExperimentRows + 1),
         "kinora-fit: DATA:" + std::to_string(MaxExperimentRows + 2) + ": subject 'S' has more than " +
             std::to_string(MaxExperimentRows) + " rows\n"},
    };
    QTemporaryDir dir;
    for (const UsageCase& c : cases) {
        // Every case writes its own content to the same path, so a case sees nothing of the one
        // before. Cases that name no data file get it written as well, and it plays no part.
        const QString data = WriteFile(dir, QStringLiteral("data.csv"), c.data);
        QStringList arguments = c.arguments;
        arguments.replaceInStrings(QStringLiteral("DATA"), data);
        const FitRun fit = RunFit(arguments);
        EXPECT_EQ(fit.exitCode, 2) << c.name;
        std::string expected = c.error;
        // The search starts from the front again after each replacement and ends when no DATA is
        // left, so the path put in must not contain that word itself.
        for (std::size_t at; (at = expected.find("DATA")) != std::string::npos;)
            expected.replace(at, 4, data.toStdString());
        // Only as much of the output as the case gives is compared. A case can thus stop after the
        // place, as "DATA:2:4: " does, and leave the words after it open.
        EXPECT_EQ(fit.err.toStdString().substr(0, expected.size()), expected) << c.name;
        EXPECT_TRUE(fit.out.isEmpty()) << c.name;
    }
}

TEST(KinoraFitTest, ADataFileThatCannotBeReadExitsTwoSayingWhyWithoutWaitingOnIt)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.csv"));
    // A pipe that nobody writes to would hold up a plain open for reading without end, and
    // /dev/zero below can be read for ever. Both must be recognised by their kind before any
    // reading, or this test would not finish.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const std::pair<QString, std::string> cases[] = {
        {dir.filePath(QStringLiteral("none.csv")), "No such file or directory"},
        {dir.path(), "Is a directory"},
        {fifo, "Is a device, a pipe or a socket"},
        {QStringLiteral("/dev/zero"), "Is a device, a pipe or a socket"},
    };
    for (const auto& [path, reason] : cases) {
        const FitRun fit = RunFit({QStringLiteral("--model"), QStringLiteral("0"), QStringLiteral("--criterion"),
                                   QStringLiteral("1"), path});
        EXPECT_EQ(fit.exitCode, 2) << path.toStdString();
        EXPECT_EQ(fit.err.toStdString(), "kinora-fit: cannot read " + path.toStdString() + ": " + reason + "\n");
    }
}

TEST(KinoraFitTest, HelpExplainsEveryOptionWithAnExampleAndVersionNamesTheRelease)
{
    for (const QString& word : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        // The model 9 is out of range, and with no help asked for it would be an error. Help must
        // win over it and still exit with 0, even though the wrong value comes first.
        const FitRun help = RunFit({QStringLiteral("--model"), QStringLiteral("9"), word});
        EXPECT_EQ(help.exitCode, 0);
        for (const char* option : {"--model", "--criterion", "--dose", "--mrt", "--jobs", "--report", "--summary",
                                   "--version", "--max-cv", "--choose-by", "--time-unit", "--conc-unit", "--dose-unit",
                                   "BLQ", "USUBJID", "fit_weight", "Examples:"})
            EXPECT_TRUE(help.out.contains(option)) << option;
    }
    const FitRun version = RunFit({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.toStdString(), "kinora-fit " KINORA_VERSION "\n");
}

TEST(KinoraFitTest, TheDataFileNamedAsADashIsStandardInput)
{
    QFile study(StudyPath);
    ASSERT_TRUE(study.open(QIODevice::ReadOnly));
    const QByteArray bytes = study.readAll();
    const QStringList fit12 = {QStringLiteral("--model"), QStringLiteral("1"), QStringLiteral("--criterion"),
                               QStringLiteral("2"), QStringLiteral("--jobs"), QStringLiteral("2")};
    const FitRun fromFile = RunFit(fit12 + QStringList{StudyPath});
    const FitRun fromInput = RunFit(fit12 + QStringList{QStringLiteral("-")}, bytes);
    // The exit code is compared with that of the run on the file and not with a fixed number, as
    // this test is about the two ways of reading and not about how the study's subjects end.
    EXPECT_EQ(fromInput.exitCode, fromFile.exitCode) << fromInput.err.toStdString();
    EXPECT_EQ(fromInput.out, fromFile.out);
    EXPECT_TRUE(fromInput.out.contains("\nrise,ok,"));

    const FitRun bad = RunFit(fit12 + QStringList{QStringLiteral("-")}, "subject,time,conc\nS,15,2\nS,30,x\n");
    EXPECT_EQ(bad.exitCode, 2);
    // With no path to name, the message says "standard input" in its place; the line and column
    // follow as they do for a file.
    EXPECT_EQ(bad.err.toStdString(), "kinora-fit: standard input:3:3: 'x' is not a number\n");
}

}  // namespace
}  // namespace kinora::test
