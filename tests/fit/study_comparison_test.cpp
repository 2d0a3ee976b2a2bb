// kinora-fit comparing models and criteria: every row is the single run's row of that model and
// criterion, the report holds every fit's report, the choice follows its rule, and the F test of a
// nested pair stands in the larger model's row.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tests/fit/fit_run.h"

namespace kinora::test {
namespace {

using Row = std::map<std::string, std::string>;

// The cells of a CSV file's lines (quoted cells may hold commas and doubled quotes), each row a map
// from the header's names to its cells.
std::vector<Row> CsvRows(const QByteArray& bytes)
{
    // The bytes are cut into lines before the quotes are looked at, so a cell must not hold a line
    // break, even in quotes.
    std::vector<std::vector<std::string>> lines;
    for (const QByteArray& raw : LinesOf(bytes)) {
        const std::string line = raw.trimmed().toStdString();
        // One empty cell from the start, so that a line with n commas outside quotes gives n + 1
        // cells, empty ones included.
        std::vector<std::string> cells(1);
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // Inside quotes two quotes stand for one, and ++i uses up the second. The cell "a
            // ""b""" ends in three: the first two give one quote and the third closes the cell,
            // which leaves a "b". This case must come before the next one, which would close and
            // reopen the cell and lose the quote.
            if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                cells.back() += line[++i];
            else if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                cells.emplace_back();
            else
                cells.back() += c;
        }
        lines.push_back(cells);
    }
    std::vector<Row> rows;
    for (std::size_t r = 1; r < lines.size(); ++r) {
        EXPECT_EQ(lines[r].size(), lines[0].size()) << "row " << r;
        Row row;
        for (std::size_t c = 0; c < lines[0].size(); ++c)
            row[lines[0][c]] = c < lines[r].size() ? lines[r][c] : std::string();
        // A column is also found by its name without its unit, "wrss" for "wrss ((mkg/ml)^2)", where
        // the cell is not empty (the error's unit follows the criterion, so it has a column for each).
        for (std::size_t c = 0; c < lines[0].size(); ++c) {
            // Without " (" in the name, find gives npos, base is the whole name and nothing is
            // added. Of several columns with the same base the first filled cell wins, so the
            // error is found under wrss whichever unit the row's criterion gives it.
            const std::string base = lines[0][c].substr(0, lines[0][c].find(" ("));
            if (base != lines[0][c] && c < lines[r].size() && (!row.contains(base) || row[base].empty()))
                row[base] = lines[r][c];
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Header(const QByteArray& bytes)
{
    std::vector<std::string> names;
    // Reads up to the first carriage return, so it wants the bytes of a summary file, whose lines
    // end in one and a line feed. Names are cut at every comma without regard to quotes, and keep
    // their units.
    for (const QByteArray& name : bytes.left(bytes.indexOf('\r')).split(','))
        names.push_back(name.toStdString());
    return names;
}

QStringList Options(const QString& models, const QString& criteria, const QString& report, const QString& summary)
{
    return {QStringLiteral("--model"), models, QStringLiteral("--criterion"), criteria, QStringLiteral("--report"),
            report, QStringLiteral("--summary"), summary};
}

// The columns only a comparison has.
const std::set<std::string> ComparisonColumns = {"model", "criterion", "aicc", "largest_cv_percent",
                                                 "f_against_model", "f", "f_df1", "f_df2", "f_p", "chosen",
                                                 "choice_note"};

TEST(StudyComparisonTest, EveryRowAndReportIsTheSingleRunsOfItsModelAndCriterion)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("all.txt")), summary = dir.filePath(QStringLiteral("all.csv"));
    // With --jobs 5 here and no --jobs in the single runs below, equal rows also show that sharing
    // the work out does not alter the figures.
    const FitRun all = RunFit(Options(QStringLiteral("all"), QStringLiteral("all"), report, summary) +
                              QStringList{QStringLiteral("--jobs"), QStringLiteral("5"), StudyPath});
    EXPECT_EQ(all.exitCode, 1) << "two subjects have no fit at all";
    const QByteArray allSummary = FileBytes(summary);
    const std::vector<Row> rows = CsvRows(allSummary);
    const auto allSections = Sections(FileBytes(report));
    std::vector<std::string> order;
    // The map sorts by heading, so the order in the file has to be taken from the second argument.
    Sections(FileBytes(report), &order);
    EXPECT_EQ(order.front(), "rise, model: 0, criterion: 0");
    EXPECT_EQ(order[1], "rise, model: 1, criterion: 0") << "by subject, then criterion, then model";
    // 6 subjects, 4 models and 3 criteria give 72 rows. A fit that failed keeps its row, and the
    // next check wants a section in the report for it as well.
    ASSERT_EQ(rows.size(), 6u * 4 * 3);
    ASSERT_EQ(order.size(), rows.size());

    std::set<std::string> everySingleColumn;
    for (int m = 0; m < 4; ++m)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE("model " + std::to_string(m) + " criterion " + std::to_string(c));
            const QString singleReport = dir.filePath(QStringLiteral("r.txt")),
                          singleSummary = dir.filePath(QStringLiteral("s.csv"));
            RunFit(Options(QString::number(m), QString::number(c), singleReport, singleSummary) +
                   QStringList{StudyPath});
            const QByteArray single = FileBytes(singleSummary);
            const std::vector<std::string> singleColumns = Header(single);
            everySingleColumn.insert(singleColumns.begin(), singleColumns.end());
            const auto singleSections = Sections(FileBytes(singleReport));
            for (const Row& singleRow : CsvRows(single)) {
                const std::string id = singleRow.at("subject");
                const auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) {
                    return r.at("subject") == id && r.at("model") == std::to_string(m) &&
                           r.at("criterion") == std::to_string(c);
                });
                ASSERT_NE(row, rows.end()) << id;
                // Goes through the comparison's cells: one that the single run has too must be
                // equal, and one it lacks must belong to the comparison or be empty. A column of
                // another model, such as cv_percent_k in a row of model 0, is empty.
                for (const auto& [name, cell] : *row) {
                    if (singleRow.contains(name)) {
                        EXPECT_EQ(cell, singleRow.at(name)) << id << " " << name;
                    } else if (!ComparisonColumns.contains(name)) {
                        EXPECT_EQ(cell, "") << id << " " << name << ": the model has no such column";
                    }
                }
                const std::string heading = id + ", model: " + std::to_string(m) + ", criterion: " + std::to_string(c);
                EXPECT_EQ(WithoutDateLine(allSections.at(heading)), WithoutDateLine(singleSections.at(id))) << id;
            }
        }
    // The union of the columns, each once, and the comparison's own.
    std::set<std::string> columns;
    for (const std::string& name : Header(allSummary))
        EXPECT_TRUE(columns.insert(name).second) << name;
    for (const std::string& name : everySingleColumn)
        EXPECT_TRUE(columns.contains(name)) << name;
    // Every column of the single runs is known to be present and none comes twice, so this count
    // leaves room for just 11 more, the size of ComparisonColumns.
    EXPECT_EQ(columns.size(), everySingleColumn.size() + ComparisonColumns.size());
}

// Every estimate of the row's model has a CV% below the threshold.
bool Identifiable(const Row& row, double maxCv)
{
    // Indexed by the model number: model 0 has A and alpha, model 3 all five. A number above 3
    // makes at() throw.
    static const std::vector<std::vector<std::string>> estimates = {
        {"A", "alpha"}, {"A", "alpha", "beta"}, {"A", "alpha", "B", "beta"}, {"A", "alpha", "B", "beta", "k"}};
    for (const std::string& p : estimates.at(std::stoul(row.at("model")))) {
        const std::string& cv = row.at("cv_percent_" + p);
        // Written as "not below" so that a CV% that is not a number fails too, which a plain >=
        // would let pass. The threshold itself is out: with 100, a CV% of 99.9 or -99.9 passes and
        // 100 does not.
        if (cv.empty() || !(std::fabs(Read(cv)) < maxCv))
            return false;
    }
    return true;
}

struct ChoiceCase {
    const char* name;
    QStringList options;
    const char* figure;  // the column the choice reads
    // Must agree with the options: the value given to --max-cv, or 100, the default expected of
    // the program, where they have none.
    double maxCv;
};

TEST(StudyComparisonTest, ThePerSubjectAndCriterionChoiceIsTheLowestFigureAmongOkIdentifiableFits)
{
    const ChoiceCase cases[] = {
        {"by AIC", {}, "aic", 100},
        {"by AICc", {QStringLiteral("--choose-by"), QStringLiteral("aicc")}, "aicc", 100},
        {"by SC with any CV%", {QStringLiteral("--choose-by"), QStringLiteral("sc"), QStringLiteral("--max-cv"),
                                QStringLiteral("1e300")},
         "sc", 1e300},
    };
    std::set<std::string> chosenModels;
    for (const ChoiceCase& choice : cases) {
        SCOPED_TRACE(choice.name);
        const FitRun fit = RunFit(QStringList{QStringLiteral("--model"), QStringLiteral("all"),
                                              QStringLiteral("--criterion"), QStringLiteral("0,1")} +
                                  choice.options + QStringList{StudyPath});
        const std::vector<Row> rows = CsvRows(fit.out);
        std::map<std::pair<std::string, std::string>, std::vector<const Row*>> groups;
        // The groups hold pointers into rows, so rows must stay unchanged while they are in use.
        for (const Row& row : rows)
            groups[{row.at("subject"), row.at("criterion")}].push_back(&row);
        ASSERT_EQ(groups.size(), 6u * 2);
        for (const auto& [key, group] : groups) {
            SCOPED_TRACE(key.first + " criterion " + key.second);
            // Works the choice out anew from the printed cells. The strict < keeps the earlier row
            // when two figures are equal, and best stays null when no fit of the group qualifies;
            // then every row must say no.
            const Row* best = nullptr;
            for (const Row* row : group)
                if (row->at("status") == "ok" && Identifiable(*row, choice.maxCv) && !row->at(choice.figure).empty() &&
                    (!best || Read(row->at(choice.figure)) < Read(best->at(choice.figure))))
                    best = row;
            for (const Row* row : group) {
                EXPECT_EQ(row->at("chosen"), row == best ? "yes" : "no") << "model " << row->at("model");
                if (row == best)
                    chosenModels.insert(choice.name + row->at("model"));
                if (row->at("status") != "ok") {
                    EXPECT_EQ(row->at("choice_note"), "The fit did not end ok.");
                }
            }
        }
    }
    // Each entry joins a case and a model, as in "by AIC1". With one model per case the three
    // cases would give 3 entries, so 4 prove that at least one case chose different models for
    // different groups.
    EXPECT_GE(chosenModels.size(), 4u) << "the cases choose different models somewhere";
}

TEST(StudyComparisonTest, TheFTestOfANestedPairStandsInTheLargerModelsRow)
{
    const FitRun fit = RunFit({QStringLiteral("--model"), QStringLiteral("0,2"), QStringLiteral("--criterion"),
                               QStringLiteral("1"), StudyPath});
    int tested = 0;
    const std::vector<Row> rows = CsvRows(fit.out);
    // One criterion and two models give two rows for each subject, model 0 first, so the rows are
    // taken in pairs.
    for (std::size_t i = 0; i + 1 < rows.size(); i += 2) {
        const Row& small = rows[i];
        const Row& large = rows[i + 1];
        ASSERT_EQ(small.at("model"), "0");
        ASSERT_EQ(large.at("model"), "2");
        EXPECT_EQ(small.at("f"), "");
        if (small.at("status") != "ok" || large.at("status") != "ok") {
            EXPECT_EQ(large.at("f"), "") << large.at("subject");
            continue;
        }
        ++tested;
        EXPECT_EQ(large.at("f_against_model"), "0");
        // Model 2 has four coefficients (A, alpha, B, beta) and model 0 has two, hence 4 - 2 = 2.
        EXPECT_EQ(large.at("f_df1"), "2");
        // The drop in the weighted sum per added coefficient, over the larger model's sum per
        // degree of freedom left. With sums of 10 and 4 and an f_df2 of 6 it is (10 - 4) / 2 / (4
        // / 6) = 4.5.
        const double f = (Read(small.at("wrss")) - Read(large.at("wrss"))) / 2 /
                         (Read(large.at("wrss")) / Read(large.at("f_df2")));
        EXPECT_NEAR(Read(large.at("f")), f, 1e-12 * std::fabs(f)) << large.at("subject");
        const double p = Read(large.at("f_p"));
        EXPECT_TRUE(p >= 0 && p <= 1);
        // The larger model's search can end at a larger sum than the smaller model's, which makes
        // F negative; nothing then speaks for the larger model, and p is 1.
        if (f < 0) {
            EXPECT_EQ(p, 1);
        }
    }
    // Pairs with a failed fit are skipped above; without this check the test would pass with no
    // pair tested.
    EXPECT_GE(tested, 3);
}

TEST(StudyComparisonTest, ASubjectCountsAsFittedWhenOneOfItsFitsIsOk)
{
    QTemporaryDir dir;
    // Rising points: the models without absorption end in an advice.
    const QString data =
        WriteFile(dir, QStringLiteral("rise.csv"), "subject,time,conc\nS1,15,2\nS1,30,4\nS1,60,6\nS1,90,4\nS1,120,3\n");
    const auto run = [&](const char* models) {
        return RunFit({QStringLiteral("--model"), QString::fromLatin1(models), QStringLiteral("--criterion"),
                       QStringLiteral("1"), data});
    };
    EXPECT_EQ(run("0").exitCode, 1);
    const FitRun both = run("0,1");
    EXPECT_EQ(both.exitCode, 0) << both.err.toStdString();
    // The cells are subject, model, criterion and status: model 0 keeps its advice in the table
    // although the run ends with 0.
    EXPECT_TRUE(both.out.contains("\nS1,0,1,advice,")) << both.out.toStdString();
    EXPECT_TRUE(both.out.contains("\nS1,1,1,ok,"));
    // Neither model has absorption, so two fits still leave the subject without one that is ok.
    EXPECT_EQ(run("2,0").exitCode, 1);
    EXPECT_EQ(run("1,1").out, run("1").out) << "a model given twice is fitted once, as alone";
}

TEST(StudyComparisonTest, BadListsAndChoiceOptionsExitTwoSayingWhy)
{
    // A comma at the end counts as one more entry, an empty one, and is refused like the 4. The
    // message quotes the one bad entry, not the whole list.
    const std::pair<QStringList, std::string> cases[] = {
        {{QStringLiteral("--model"), QStringLiteral("1,4"), QStringLiteral("--criterion"), QStringLiteral("1")},
         "kinora-fit: --model wants a whole number from 0 to 3, not '4'\n"},
        {{QStringLiteral("--model"), QStringLiteral("1,"), QStringLiteral("--criterion"), QStringLiteral("1")},
         "kinora-fit: --model wants a whole number from 0 to 3, not ''\n"},
        {{QStringLiteral("--model"), QStringLiteral("1"), QStringLiteral("--criterion"), QStringLiteral("every")},
         "kinora-fit: --criterion wants a whole number from 0 to 2, not 'every'\n"},
        {{QStringLiteral("--model"), QStringLiteral("all"), QStringLiteral("--criterion"), QStringLiteral("1"),
          QStringLiteral("--choose-by"), QStringLiteral("bic")},
         "kinora-fit: --choose-by wants aic, aicc or sc, not 'bic'\n"},
        {{QStringLiteral("--model"), QStringLiteral("all"), QStringLiteral("--criterion"), QStringLiteral("1"),
          QStringLiteral("--max-cv"), QStringLiteral("0")},
         "kinora-fit: --max-cv wants a percentage above 0, not '0'\n"},
        {{QStringLiteral("--model"), QStringLiteral("all"), QStringLiteral("--criterion"), QStringLiteral("1"),
          QStringLiteral("--max-cv"), QStringLiteral("50%")},
         "kinora-fit: --max-cv wants a percentage above 0, not '50%'\n"},
    };
    for (const auto& [arguments, error] : cases) {
        const FitRun fit = RunFit(arguments + QStringList{StudyPath});
        EXPECT_EQ(fit.exitCode, 2) << error;
        // Only the start is compared, so what the program prints after its first line is not
        // tested here.
        EXPECT_EQ(fit.err.toStdString().substr(0, error.size()), error);
    }
}

// R's Theoph and Indometh as R writes them (tests/data/r_reference tells what R's AIC chooses): every
// model under least squares, each row the single run's, and the model chosen per subject.
TEST(StudyComparisonTest, OnRsStudiesTheophChoosesOneVolumeWithAbsorptionAndIndomethTwoVolumes)
{
    struct Study {
        const char* file;
        QStringList units;
        std::map<std::string, std::string> chosen;  // subject to model
        std::vector<std::string> betaStaysZero;     // the subjects whose model 2 cannot be fitted
    };
    std::map<std::string, std::string> theoph;
    for (int s = 1; s <= 12; ++s)
        theoph[std::to_string(s)] = "1";
    // Indometh 3 and 4 end with two equal concentrations (0.08, 0.08 and 0.07, 0.07): the first estimate
    // of model 2 takes beta from that terminal slope, 0, and the search, which multiplies and divides,
    // never leaves 0; the report's elimination half-life then divides by zero, so model 2 is no
    // candidate there and model 0 is chosen, where R's nls reaches model 2's optimum and its AIC
    // chooses it.
    const std::map<std::string, std::string> indometh = {{"1", "2"}, {"2", "2"}, {"3", "0"},
                                                         {"4", "0"}, {"5", "2"}, {"6", "2"}};
    const Study studies[] = {
        {"theoph.csv", {"--time-unit", "h", "--dose-unit", "mg"}, theoph, {}},
        {"indometh.csv", {"--time-unit", "h"}, indometh, {"3", "4"}},
    };
    for (const Study& study : studies) {
        SCOPED_TRACE(study.file);
        const QString data = QStringLiteral(KINORA_TEST_DATA_DIR "/") + QLatin1String(study.file);
        QTemporaryDir dir;
        const QString summary = dir.filePath(QStringLiteral("all.csv"));
        const FitRun all = RunFit(QStringList{"--model", "all", "--criterion", "1", "--summary", summary}
                                  << study.units << data);
        // Subjects 3 and 4 of Indometh fail under model 2, but one ok fit is enough for a subject
        // to count as fitted, so the run ends with 0.
        EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
        const std::vector<Row> rows = CsvRows(FileBytes(summary));
        ASSERT_EQ(rows.size(), 4 * study.chosen.size());
        std::map<std::string, std::string> chosen;
        for (const Row& row : rows)
            if (row.at("chosen") == "yes") {
                // The second of emplace's result is false when the subject already has a chosen
                // model. A subject with none is found by comparing the maps after the loop.
                EXPECT_TRUE(chosen.emplace(row.at("subject"), row.at("model")).second) << row.at("subject");
            }
        EXPECT_EQ(chosen, study.chosen);
        for (const std::string& subject : study.betaStaysZero) {
            const auto model2 = std::find_if(rows.begin(), rows.end(), [&](const Row& r) {
                return r.at("subject") == subject && r.at("model") == "2";
            });
            ASSERT_NE(model2, rows.end());
            EXPECT_EQ(model2->at("status"), "Floating point division by zero");
            EXPECT_EQ(model2->at("beta"), "0");
        }

        for (int m = 0; m < 4; ++m) {
            SCOPED_TRACE("model " + std::to_string(m));
            const QString single = dir.filePath(QStringLiteral("single.csv"));
            RunFit(QStringList{"--model", QString::number(m), "--criterion", "1", "--summary", single}
                   << study.units << data);
            for (const Row& singleRow : CsvRows(FileBytes(single))) {
                const auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) {
                    return r.at("subject") == singleRow.at("subject") && r.at("model") == std::to_string(m);
                });
                ASSERT_NE(row, rows.end()) << singleRow.at("subject");
                // Goes through the single run's cells, so a column that the comparison lacks is
                // found as well: at() throws on it.
                for (const auto& [name, cell] : singleRow)
                    EXPECT_EQ(row->at(name), cell) << singleRow.at("subject") << " " << name;
            }
        }
    }
}

}  // namespace
}  // namespace kinora::test
