// kinora-fit --nca: the non-compartmental analysis of every subject of a study, one row each, with
// the route of the model or the one asked for, either AUC method, and its usage errors.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "core/nca.h"
#include "core/point_table_text.h"
#include "fit/csv_text.h"
#include "fit/study_nca.h"
#include "tests/fit/fit_run.h"

namespace kinora::test {
namespace {

// A rise and fall, a bolus-like fall, a plateau that never falls, and a subject of two rows.
const QByteArray Study = "subject,time,conc\n"
                         "rise,15,2\nrise,30,4\nrise,60,6\nrise,90,4\nrise,120,3\nrise,180,2\nrise,240,1\n"
                         "fall,5,9\nfall,15,6.5\nfall,30,4.6\nfall,60,3.1\nfall,90,2.4\nfall,120,2\nfall,180,1.4\n"
                         "fall,240,0.95\n"
                         "plateau,10,3\nplateau,20,3\nplateau,30,3\nplateau,40,3\n"
                         "pair,10,5\npair,20,4\n";

using Row = std::map<std::string, std::string>;

// The table's rows by subject, each from column name to cell (the cells here hold no commas).
std::map<std::string, Row> TableRows(const QByteArray& table)
{
    // trimmed() drops the newline that ends the table, so the split gives no empty last line that
    // would become a subject with an empty name.
    const QList<QByteArray> lines = table.trimmed().split('\n');
    const QList<QByteArray> names = lines.front().split(',');
    std::map<std::string, Row> rows;
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> cells = line.split(',');
        // Column 0 is the subject and serves as the key, so the cells start at 1. value(c) gives
        // an empty cell where a row is shorter than the header. Two rows of one subject would fall
        // into one entry, so the map's size counts distinct subjects, not lines.
        for (qsizetype c = 1; c < names.size(); ++c)
            rows[cells.front().toStdString()][names[c].toStdString()] = cells.value(c).toStdString();
    }
    return rows;
}

// The number in a cell, or NaN where it holds none. from_chars leaves `value` untouched when it
// fails, and NaN compares false with everything, so an empty cell fails a numeric expectation
// instead of passing as 0.
double Read(const std::string& cell)
{
    double value = std::nan("");
    std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return value;
}

// GoogleTest builds the fixture anew for each test, so each has its own folder and starts with no
// nca.csv in it.
class KinoraFitNca : public ::testing::Test {
protected:
    // Must stay above `data` and `out`: members are initialised in the order of declaration, and
    // both take their paths from this folder.
    QTemporaryDir dir;
    QString data = WriteFile(dir, QStringLiteral("study.csv"), Study);
    QString out = dir.filePath(QStringLiteral("nca.csv"));

    // Runs kinora-fit on the study. Callers write OUT where the output path belongs, since a table
    // of cases can't know the temporary folder; the list is taken by value because it is edited
    // here. The study file goes last, after the options.
    FitRun Run(QStringList arguments)
    {
        arguments.replaceInStrings(QStringLiteral("OUT"), out);
        return RunFit(arguments << data);
    }
};

TEST_F(KinoraFitNca, WithoutAModelWritesOnlyTheAnalysisOneRowPerSubject)
{
    const FitRun run = Run({QStringLiteral("--nca"), QStringLiteral("OUT"), QStringLiteral("--route"), QStringLiteral("ev")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.isEmpty());
    const QByteArray table = FileBytes(out);
    EXPECT_TRUE(table.startsWith(
        "subject,Cmax (mkg/ml),Tmax (min),Tlast (min),Clast (mkg/ml),Lambda_z (1/min),Lambda_z_lower (min),"
        "Lambda_z_upper (min),No_points_lambda_z,Rsq,Rsq_adjusted,HL_Lambda_z (min),AUClast (mkg*min/ml),"
        "AUCall (mkg*min/ml),AUCINF_obs (mkg*min/ml),AUCINF_pred (mkg*min/ml),AUC_Percentage_Extrap_obs (%),"
        "AUMClast (mkg*min^2/ml),AUMCINF_obs (mkg*min^2/ml),MRTlast (min),MRTINF_obs (min),Cl_obs (ml/min),"
        "Vz_obs (ml),Vss_obs (ml),Tlag (min),C0 (mkg/ml),Lambda_z_intercept,Span,reasons\n"))
        << table.left(200).toStdString();
    // The header and four subjects, the last line ended too.
    EXPECT_EQ(table.count('\n'), 5);
    EXPECT_FALSE(table.contains('\r'));

    std::map<std::string, Row> rows = TableRows(table);
    ASSERT_EQ(rows.size(), 4u);
    Row& rise = rows["rise"];
    // By hand: from 0 at the dose, trapezoids of 15, 45, 150, 150, 105, 150 and 90.
    EXPECT_EQ(rise["AUClast (mkg*min/ml)"], "705");
    EXPECT_EQ(rise["Cmax (mkg/ml)"], "6");
    EXPECT_EQ(rise["Tmax (min)"], "60");
    // The last four rows, 90, 120, 180 and 240 min, are those after the peak at 60.
    EXPECT_EQ(rise["No_points_lambda_z"], "4");
    EXPECT_EQ(rise["C0 (mkg/ml)"], "");  // an IV bolus's only
    EXPECT_EQ(rise["Vss_obs (ml)"], "");
    EXPECT_EQ(rise["reasons"], "");
    // Clearance from the default dose, 100000 mkg.
    EXPECT_DOUBLE_EQ(Read(rise["Cl_obs (ml/min)"]), 100000 / Read(rise["AUCINF_obs (mkg*min/ml)"]));

    // Four equal concentrations have a logarithmic slope of 0, so there is no terminal phase: the
    // cell stays empty and the reasons column says why, while the area is still given.
    EXPECT_EQ(rows["plateau"]["Lambda_z (1/min)"], "");
    EXPECT_EQ(rows["plateau"]["AUClast (mkg*min/ml)"], "105");  // 15 from 0, then 3 times 30
    EXPECT_EQ(rows["plateau"]["reasons"], "λz ≤ 0");
    EXPECT_EQ(rows["pair"]["reasons"], "fewer than 3 points for λz");
}

TEST_F(KinoraFitNca, EveryRowIsTheAnalysisOfItsSubjectWhateverTheJobs)
{
    const StudyReading reading = ReadStudyFile(Study.toStdString(), '.');
    // Qualified because plain Study here is the CSV text above, which hides the type. The
    // reference points into `reading`, which has to outlive the loops. std::get throws if the
    // reading holds something other than a study, which fails the test.
    const auto& subjects = std::get<kinora::Study>(reading).subjects;
    for (const AucMethod method : {AucMethod::Linear, AucMethod::LinearUpLogDown}) {
        // The method's enum value indexes its command-line name, so the names must keep the order
        // of the enum.
        const QString name = QString::fromUtf8(AucMethodNames[static_cast<std::size_t>(method)].data());
        std::vector<QByteArray> tables;
        for (const char* jobs : {"1", "3"}) {
            const FitRun run = Run({QStringLiteral("--nca"), QStringLiteral("OUT"), QStringLiteral("--route"),
                                    QStringLiteral("iv"), QStringLiteral("--auc-method"), name,
                                    QStringLiteral("--dose"), QStringLiteral("5000"), QStringLiteral("--jobs"),
                                    QString::fromLatin1(jobs)});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            // Both runs write the same path, so the bytes are taken before the next run replaces
            // them.
            tables.push_back(FileBytes(out));
        }
        // Equal byte for byte, so the order of the rows may not depend on the number of jobs
        // either. This is also why the first table alone is checked below.
        EXPECT_EQ(tables[0], tables[1]);
        std::map<std::string, Row> rows = TableRows(tables[0]);
        for (const StudySubject& subject : subjects) {
            // The route, method and dose here must match the --route, --auc-method and --dose of
            // the run above.
            const NcaResult expected =
                ComputeNca(SubjectSamples(subject), {NcaRoute::IvBolus, method, 5000, 0, std::nullopt});
            for (int f = 0; f < NcaFigureCount; ++f) {
                const NcaValue& figure = expected.figures[static_cast<std::size_t>(f)];
                // Compared as text, without a tolerance: the cell has to be the round-trip form of
                // the very same double, and empty where the analysis has no value.
                EXPECT_EQ(rows[subject.id][NcaColumnHeader(static_cast<NcaFigure>(f))],
                          figure.value ? RoundTripText(*figure.value) : "")
                    << subject.id << " " << NcaColumnHeader(static_cast<NcaFigure>(f));
            }
        }
    }
    // Linear-up/log-down on the rise: the falls from 60 min on are logarithmic.
    const FitRun run = Run({QStringLiteral("--nca"), QStringLiteral("OUT"), QStringLiteral("--route"),
                            QStringLiteral("ev"), QStringLiteral("--auc-method"), QStringLiteral("linear-log")});
    ASSERT_EQ(run.exitCode, 0);
    // 210 is the linear part up to the peak, 15 + 45 + 150. Each fall then adds the time step
    // times the drop over the logarithm of the ratio: from 6 to 4 in 30 min, 60 / ln 1.5 ≈ 147.98.
    // The total is about 696.8, against 705 by the linear method.
    const double logDown = 210 + 30 * 2 / std::log(6.0 / 4) + 30 * 1 / std::log(4.0 / 3) + 60 * 1 / std::log(3.0 / 2) +
                           60 * 1 / std::log(2.0);
    EXPECT_NEAR(Read(TableRows(FileBytes(out))["rise"]["AUClast (mkg*min/ml)"]), logDown, 1e-9 * logDown);
}

TEST_F(KinoraFitNca, WithAModelTheRouteIsTheModelsUnlessAskedAndTheFitGoesOn)
{
    struct Case {
        const char* model;
        const char* route;  // none: the model's
        bool bolus;
    };
    for (const Case c : {Case{"0", nullptr, true}, Case{"1", nullptr, false}, Case{"3", "iv", true}}) {
        QStringList arguments = {QStringLiteral("--model"), QString::fromLatin1(c.model), QStringLiteral("--criterion"),
                                 QStringLiteral("1"), QStringLiteral("--nca"), QStringLiteral("OUT")};
        if (c.route)
            arguments << QStringLiteral("--route") << QString::fromLatin1(c.route);
        const FitRun run = Run(arguments);
        // 2 is the exit code of bad usage and of a file that cannot be written. 1 is let through,
        // since a subject that cannot be fitted is no failure of the analysis.
        EXPECT_NE(run.exitCode, 2) << c.model << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith("subject,status,")) << c.model;  // the summary as without --nca
        // A copy, because the map is a temporary that is gone after this statement.
        Row fall = TableRows(FileBytes(out))["fall"];
        // The route is read off two columns that exclude each other: C0 is filled for a bolus,
        // Tlag for an extravascular dose.
        EXPECT_EQ(fall["C0 (mkg/ml)"].empty(), !c.bolus) << c.model;
        EXPECT_EQ(fall["Tlag (min)"].empty(), c.bolus) << c.model;
    }
}

TEST_F(KinoraFitNca, WithoutADoseThereIsNoClearanceNorVolumeAndAFailedWriteKeepsTheFileBefore)
{
    // kinora-fit always has a dose (a --dose of 0 is refused): the analysis without one, as a study's.
    const auto subjects = std::get<kinora::Study>(ReadStudyFile(Study.toStdString(), '.')).subjects;
    // The analysis and its table are called directly, with no dose and one job. The table takes
    // the same subjects as the analysis, so that names and results pair up.
    const std::string table =
        StudyNcaTable(subjects, StudyNca(subjects, NcaRoute::IvBolus, AucMethod::Linear, std::nullopt, 1));
    Row fall = TableRows(QByteArray::fromStdString(table))["fall"];
    EXPECT_EQ(fall["Cl_obs (ml/min)"], "");
    EXPECT_EQ(fall["Vss_obs (ml)"], "");
    EXPECT_EQ(fall["reasons"], "no dose");
    // The area to infinity needs no dose, so it stays when clearance and volume go.
    EXPECT_FALSE(fall["AUCINF_obs (mkg*min/ml)"].empty());

    // The folder does not exist, so the file cannot be created there.
    const QString missing = dir.filePath(QStringLiteral("no folder/nca.csv"));
    const FitRun failed = RunFit({QStringLiteral("--nca"), missing, QStringLiteral("--route"), QStringLiteral("iv"), data});
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_EQ(failed.err.toStdString(), "kinora-fit: Cannot create file " + missing.toStdString() + ": No such folder\n");
}

TEST_F(KinoraFitNca, BadUsageExitsTwoSayingWhy)
{
    const std::pair<QStringList, std::string> cases[] = {
        {{QStringLiteral("--nca"), QStringLiteral("OUT")}, "kinora-fit: --nca without --model needs --route\n"},
        {{QStringLiteral("--nca"), QStringLiteral("OUT"), QStringLiteral("--route"), QStringLiteral("oral")},
         "kinora-fit: --route wants iv or ev, not 'oral'\n"},
        {{QStringLiteral("--nca"), QStringLiteral("OUT"), QStringLiteral("--route"), QStringLiteral("iv"),
          QStringLiteral("--auc-method"), QStringLiteral("log")},
         "kinora-fit: --auc-method wants linear or linear-log, not 'log'\n"},
        {{QStringLiteral("--model"), QStringLiteral("0"), QStringLiteral("--criterion"), QStringLiteral("1"),
          QStringLiteral("--route"), QStringLiteral("iv")},
         "kinora-fit: --route is for --nca\n"},
        {{QStringLiteral("--model"), QStringLiteral("0"), QStringLiteral("--nca"), QStringLiteral("OUT")},
         "kinora-fit: --criterion is missing\n"},
    };
    for (const auto& [arguments, error] : cases) {
        const FitRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2) << error;
        // Just the start of the error output is compared, so more text may follow the message.
        EXPECT_EQ(run.err.toStdString().substr(0, error.size()), error);
        // A refused command must not leave an output file behind; no case in the list gets as far
        // as writing one.
        EXPECT_FALSE(QFile::exists(out)) << error;
    }
}

// The figures the independent script gives for a subject: name to value, none where it gives a reason.
std::map<std::string, std::optional<double>> ScriptFigures(const std::string& subjectCase)
{
    // A file that does not open fails this expectation but does not stop the helper; the map then
    // stays empty, and the caller's check of its size ends the test.
    QFile file(QStringLiteral(KINORA_TEST_DATA_DIR "/nca/real_reference.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::map<std::string, std::optional<double>> figures;
    bool inCase = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Each "case " line sets the flag anew, so the figures of the next case are not taken in.
        if (line.startsWith("case "))
            inCase = line.mid(5).toStdString() == subjectCase;
        const qsizetype comma = line.indexOf("\", ");
        if (!inCase || !line.startsWith("  {\"") || comma < 0)
            continue;
        // In the line `  {"Cmax", 6.5},` the name starts at 4 and `comma` is 8, the closing quote.
        // From 11 on stands `6.5},`, and dropping the last two characters leaves 6.5. A value that
        // opens with a quote is a reason, stored as no figure.
        const QByteArray value = line.mid(comma + 3).chopped(2);
        figures[line.mid(4, comma - 4).toStdString()] =
            value.startsWith('"') ? std::nullopt : std::optional<double>(value.toDouble());
    }
    return figures;
}

// R's Theoph (by mouth, a dose per kg in each subject's rows) and Indometh (a bolus) as R writes them:
// every subject analysed, and a subject of each agrees figure by figure with the independent script run
// on the same rows in the program's units.
TEST(KinoraFitNcaRealData, TheophAndIndomethAgreeWithTheIndependentScript)
{
    struct Case {
        const char* file;
        QStringList options;
        int subjects;
        const char* subject;
        const char* scriptCase;
    };
    const Case cases[] = {
        {"theoph.csv", {"--route", "ev", "--time-unit", "h", "--dose-unit", "mg"}, 12, "1", "theoph 1"},
        {"indometh.csv", {"--route", "iv", "--time-unit", "h"}, 6, "2", "indometh 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("nca.csv"));
        const FitRun run = RunFit(QStringList{QStringLiteral("--nca"), out}
                                  << c.options << QStringLiteral(KINORA_TEST_DATA_DIR "/") + QLatin1String(c.file));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const std::map<std::string, Row> rows = TableRows(FileBytes(out));
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.subjects));
        for (const auto& [subject, row] : rows)
            EXPECT_FALSE(row.at("Lambda_z (1/min)").empty()) << "subject " << subject;
        const std::map<std::string, std::optional<double>> expected = ScriptFigures(c.scriptCase);
        // An assertion, since the lookup by name below throws for a figure the script's case
        // lacks.
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(NcaFigureCount));
        const Row& row = rows.at(c.subject);
        for (const auto& [column, cell] : row) {
            // Cuts the unit off, as the script names figures without one: "Cmax (mkg/ml)" becomes
            // "Cmax". With no " (" in the header, find gives npos and the whole name stays, as for
            // "Span".
            const std::string name = column.substr(0, column.find(" ("));
            if (name == "reasons")
                continue;
            SCOPED_TRACE(column);
            const std::optional<double>& figure = expected.at(name);
            // Both sides must agree on whether there is a value before the values are compared.
            ASSERT_EQ(cell.empty(), !figure) << cell;
            if (figure) {
                // Relative above 1 and absolute below it: 150 may differ by 1.5e-10, 0.05 by
                // 1e-12.
                EXPECT_NEAR(Read(cell), *figure, 1e-12 * std::max(1.0, std::fabs(*figure)));
            }
        }
    }
}

TEST(KinoraFitNcaHelp, NamesTheAnalysisOptionsAndAnExample)
{
    const FitRun help = RunFit({QStringLiteral("--help")});
    // Searched for literally, so a change to these option lines or the example in the help has to
    // be made here too.
    for (const char* text : {"--nca FILE", "--route R", "--auc-method A", "kinora-fit --nca nca.csv --route ev"})
        EXPECT_TRUE(help.out.contains(text)) << text;
}

}  // namespace
}  // namespace kinora::test
