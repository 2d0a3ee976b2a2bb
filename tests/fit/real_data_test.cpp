// R's Theoph and Indometh as R writes them, fitted as a freshly started panel fits each subject, against
// the least-squares optima R's nls reaches (tests/data/r_reference: the optima, the script that made
// them, and how to read them).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/fault.h"
#include "core/fitting_sequence.h"
#include "core/point_table_text.h"
#include "core/second_approximation.h"

namespace kinora {
namespace {

std::string FileText(const std::string& name)
{
    std::ifstream file(std::string(KINORA_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The cells of one line of R's write.csv: quoted or bare, commas only between cells or inside quotes.
std::vector<std::string> RCells(const std::string& line)
{
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (const char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            cells.emplace_back();
        else if (c != '\r')
            cells.back().push_back(c);
    }
    return cells;
}

// The rows of optima.csv, each as column name to cell.
std::vector<std::map<std::string, std::string>> Optima()
{
    std::istringstream text(FileText("r_reference/optima.csv"));
    std::string line;
    std::getline(text, line);
    const std::vector<std::string> names = RCells(line);
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(text, line)) {
        const std::vector<std::string> cells = RCells(line);
        auto& row = rows.emplace_back();
        for (std::size_t c = 0; c < names.size() && c < cells.size(); ++c)
            row[names[c]] = cells[c];
    }
    return rows;
}

// The study in hours, its doses in mg (per kg for Theoph), as kinora-fit reads it with
// --time-unit h --dose-unit mg.
std::map<std::string, StudySubject> Subjects(const std::string& file)
{
    ReadingUnits units;
    units.time = FindUnit(Quantity::Time, "h");
    units.dose = FindUnit(Quantity::Dose, "mg");
    const StudyReading read = ReadStudyFile(FileText(file), '.', units);
    EXPECT_TRUE(std::holds_alternative<Study>(read)) << TableErrorText(std::get<TableError>(read));
    std::map<std::string, StudySubject> subjects;
    for (const StudySubject& subject : std::get<Study>(read).subjects)
        subjects[subject.id] = subject;
    return subjects;
}

// The pairs R marks as a true optimum that Kinora's search cannot reach from where a fresh panel
// starts it, and why:
const std::map<std::string, std::string> Unreachable = {
    // The first estimate of one volume takes A from the first and third points, c1 + t1 (c1 - c3) /
    // (t3 - t1); subject 8 rises from 3.05 to 7.31 between them, A comes out negative and ln(A / c1)
    // fails before any search.
    {"theoph 8 model 0", "Invalid floating point operation"},
    // Two volumes with absorption is ill-conditioned on Theoph (largest CVs 147 % and 136.5 % at R's
    // optima, where k is the middle rate, not the fastest). From the first estimate the coordinate
    // search runs to the edge where a rate falls to 0 (subject 7: the report's half-life then divides
    // by zero) or settles on the one-volume shape with B near 0 (subject 12: RSS 2.809, model 1's).
    {"theoph 7 model 3", "a rate falls to 0"},
    {"theoph 12 model 3", "the one-volume optimum"},
    // The last two concentrations are equal (0.08, 0.08 and 0.07, 0.07), so the terminal slope and the
    // first estimate of beta are 0, and a search that multiplies and divides never leaves 0.
    {"indometh 3 model 2", "beta starts at 0"},
    {"indometh 4 model 2", "beta starts at 0"},
    // The search steps one coefficient at a time, by 1.00001 at the finest. Subject 6's two phases are
    // strongly correlated (A with alpha, B with beta along a narrow curved valley), and no single step
    // of that size goes down it: the search ends 2e-6 above R's optimum (RSS 0.00836392 against
    // 0.00836390), the others of Indometh within 1e-6.
    {"indometh 6 model 2", "stalls 2e-6 above in a narrow valley"},
};

TEST(RealDataTest, TheSearchReachesRsLeastSquaresOptimaWhereItCan)
{
    const std::map<std::string, std::map<std::string, StudySubject>> studies = {
        {"theoph", Subjects("theoph.csv")}, {"indometh", Subjects("indometh.csv")}};
    std::set<std::string> reached, missed;
    for (const auto& optimum : Optima()) {
        // Kinora's search keeps every coefficient positive, and its shape advice leaves out a model
        // that does not suit the first two points.
        if (optimum.at("status") != "optimum" || optimum.at("all_coefficients_positive") != "TRUE" ||
            optimum.at("shape_ok") != "TRUE")
            continue;
        const std::string pair = optimum.at("dataset") + " " + optimum.at("subject") + " model " + optimum.at("model");
        SCOPED_TRACE(pair);
        const StudySubject& subject = studies.at(optimum.at("dataset")).at(optimum.at("subject"));
        const auto model = static_cast<ModelKind>(std::stoi(optimum.at("model")));
        const double rss = std::stod(optimum.at("rss ((mkg/ml)^2)"));

        Experiment points;
        ASSERT_EQ(ReadPointTable(subject.table, '.', points), ReadOutcome::Read);
        ReadPointWeights(subject.table, '.', points);
        EXPECT_EQ(points.PointCount, std::stoi(optimum.at("n"))) << "the pre-dose row is no point of the fit";

        double found = -1;
        try {
            SearchProgress progress;
            RunSearch(SearchAsThePanelStarts(model, FitCriterion::LeastSquares, points), {}, progress);
            found = progress.best;  // every weight 1: the sum of squares itself
        } catch (const Fault&) {
        }
        const bool reaches = found >= 0 && std::fabs(found / rss - 1) <= 1e-6;
        (reaches ? reached : missed).insert(pair);
        if (!Unreachable.contains(pair)) {
            EXPECT_TRUE(reaches) << "RSS " << found << " against R's " << rss;
        }
    }
    std::set<std::string> unreachable;
    for (const auto& [pair, why] : Unreachable)
        unreachable.insert(pair);
    EXPECT_EQ(missed, unreachable) << "a pair listed as out of reach is reached now, or the other way round";
    EXPECT_EQ(reached.size(), 12u + 6 + 3) << "Theoph with absorption, Indometh with one and two volumes";
}

}  // namespace
}  // namespace kinora
