// The search held to its recorded outcomes: trial counts, values and best errors bit for bit, and the
// fault kinds at the same trials, over the sample, worked examples, the fuzz seeds, the longest searches
// met and a few thousand cases drawn from a fixed seed across many decades of magnitude.
//
// The recording is made with the whole scoring by the disabled test below, run by hand:
//   kinora_core_tests --gtest_also_run_disabled_tests --gtest_filter='SearchCorpusRecording.*'
// It writes tests/data/search_corpus.txt, or the file named by KINORA_SEARCH_CORPUS_OUT.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../fuzz/fuzz_search_case.h"
#include "core/first_approximation.h"
#include "core/fitting_sequence.h"
#include "core/model.h"
#include "core/parameter_display.h"
#include "core/second_approximation.h"
#include "tests/core/core_test_support.h"

namespace kinora {
namespace {

const std::filesystem::path DataDir = KINORA_TEST_DATA_DIR;
const std::filesystem::path CorpusFile = DataDir / "search_corpus.txt";

struct SearchCase {
    std::string name;
    SearchInput input;
    std::uint64_t abandonAt = 0;  // the event call that abandons the search; 0 for none
};

// How a search ended: "end", "abandon" or the fault's kind, with the trial count (the failing trial
// counted), the best error and the working values at that moment.
struct Outcome {
    std::string how;
    std::uint64_t trials = 0;
    double best = 0;
    ParameterSet values;
};

bool Identical(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool operator==(const Outcome& a, const Outcome& b)
{
    if (a.how != b.how || a.trials != b.trials || !Identical(a.best, b.best))
        return false;
    return std::all_of(AllParameters.begin(), AllParameters.end(),
                       [&](Parameter p) { return Identical(a.values[p], b.values[p]); });
}

std::string Hex(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    out << o.how << " after " << o.trials << " trials, best " << Hex(o.best) << ", values";
    for (Parameter p : AllParameters)
        out << ' ' << Hex(o.values[p]);
    return out;
}

Outcome Search(const SearchCase& c, TrialScoring scoring)
{
    std::uint64_t calls = 0;
    const auto onEvents = [&] {
        return c.abandonAt != 0 && ++calls == c.abandonAt ? SearchControl::Abandon : SearchControl::Continue;
    };
    SearchProgress progress;
    Outcome outcome;
    try {
        RunSearch(c.input, onEvents, progress, scoring);
        outcome.how = progress.result.abandoned ? "abandon" : "end";
    } catch (const Fault& fault) {
        outcome.how = std::string(FaultKindName(fault.kind()));
    }
    outcome.trials = progress.result.trials;
    outcome.best = progress.best;
    outcome.values = progress.result.values;
    return outcome;
}

// ---- the file: one case a line, every double in hexadecimal so that it reads back bit for bit -----

std::string Line(const SearchCase& c, const Outcome& o)
{
    std::ostringstream line;
    const SearchInput& in = c.input;
    line << c.name << ' ' << int(in.model) << ' ' << int(in.criterion) << ' ' << c.abandonAt << ' '
         << Hex(in.startError) << ' ' << int(in.points.PointCount);
    for (int i = 0; i < in.points.PointCount; ++i)
        line << ' ' << Hex(in.points.PointTime[i]) << ' ' << Hex(in.points.PointConc[i]) << ' '
             << Hex(in.points.PointWeight[i]);
    for (Parameter p : AllParameters)
        line << ' ' << Hex(in.start[p]);
    line << " : " << o.how << ' ' << o.trials << ' ' << Hex(o.best);
    for (Parameter p : AllParameters)
        line << ' ' << Hex(o.values[p]);
    return line.str();
}

double ReadDouble(std::istream& in)
{
    std::string word;
    in >> word;
    return std::strtod(word.c_str(), nullptr);
}

bool Parse(const std::string& text, SearchCase& c, Outcome& o)
{
    std::istringstream line(text);
    int model = 0, criterion = 0, count = 0;
    line >> c.name >> model >> criterion >> c.abandonAt;
    c.input.model = static_cast<ModelKind>(model);
    c.input.criterion = static_cast<FitCriterion>(criterion);
    c.input.startError = ReadDouble(line);
    line >> count;
    if (!line || count < 0 || count > PanelRows)
        return false;
    c.input.points.PointCount = static_cast<std::uint8_t>(count);
    for (int i = 0; i < count; ++i) {
        c.input.points.PointTime[i] = ReadDouble(line);
        c.input.points.PointConc[i] = ReadDouble(line);
        c.input.points.PointWeight[i] = ReadDouble(line);
    }
    for (Parameter p : AllParameters)
        c.input.start[p] = ReadDouble(line);
    std::string colon;
    line >> colon >> o.how >> o.trials;
    o.best = ReadDouble(line);
    for (Parameter p : AllParameters)
        o.values[p] = ReadDouble(line);
    return colon == ":" && static_cast<bool>(line);
}

std::vector<std::pair<SearchCase, Outcome>> ReadCorpus()
{
    std::vector<std::pair<SearchCase, Outcome>> corpus;
    std::ifstream file(CorpusFile);
    std::string text;
    while (std::getline(file, text)) {
        if (text.empty() || text.front() == '#')
            continue;
        SearchCase c;
        Outcome o;
        if (!Parse(text, c, o)) {
            ADD_FAILURE() << "unreadable corpus line: " << text.substr(0, 80);
            continue;
        }
        corpus.emplace_back(std::move(c), o);
    }
    return corpus;
}

// ---- the replay ---------------------------------------------------------------------------------

// Both scorings: the incremental one the program uses, and the whole one the corpus was recorded with.
class SearchCorpusTest : public ::testing::TestWithParam<TrialScoring> {};

TEST_P(SearchCorpusTest, EverySearchEndsAsRecorded)
{
    const auto corpus = ReadCorpus();
    ASSERT_FALSE(corpus.empty()) << CorpusFile;
    std::map<std::string, int> endings;
    int mismatches = 0;
    for (const auto& [c, recorded] : corpus) {
        ++endings[recorded.how];
        const Outcome now = Search(c, GetParam());
        if (!(now == recorded) && ++mismatches <= 10)
            ADD_FAILURE() << c.name << "\n  recorded " << recorded << "\n  now      " << now;
    }
    EXPECT_EQ(mismatches, 0);
    // The corpus reaches every way a search can stop.
    for (const char* how : {"end", "abandon", "DivisionByZero", "InvalidOperation", "Overflow"})
        EXPECT_GT(endings[how], 0) << how;
}

INSTANTIATE_TEST_SUITE_P(Scorings, SearchCorpusTest, ::testing::Values(TrialScoring::Incremental, TrialScoring::Whole),
                         [](const auto& info) {
                             return info.param == TrialScoring::Incremental ? "Incremental" : "Whole";
                         });

// ---- the recording ------------------------------------------------------------------------------

// A search longer than this many trials is recorded up to the event call after which it has made
// them, so that the replay stays quick under the sanitizers: the drawn cases a little, the named ones
// (the sample, the worked examples, the fuzz inputs) a good deal more.
constexpr std::uint64_t DrawnTrials = 20'000;
constexpr std::uint64_t NamedTrials = 400'000;

// The event call at which the search of `in` has made `budget` trials, or 0 when it stops before.
std::uint64_t CallAfter(const SearchInput& in, std::uint64_t budget)
{
    SearchProgress progress;
    std::uint64_t calls = 0;
    bool over = false;
    const auto onEvents = [&] {
        ++calls;
        over = progress.result.trials >= budget;
        return over ? SearchControl::Abandon : SearchControl::Continue;
    };
    (void)test::FaultOf([&] { RunSearch(in, onEvents, progress, TrialScoring::Whole); });
    return over ? calls : 0;
}

void AddCase(std::vector<SearchCase>& cases, std::string name, const SearchInput& in, std::uint64_t abandonAt = 0,
             std::uint64_t budget = NamedTrials)
{
    SearchCase c{std::move(name), in, abandonAt};
    if (abandonAt == 0) {
        c.abandonAt = CallAfter(in, budget);
        if (c.abandonAt != 0)
            c.name += "-prefix";
    }
    cases.push_back(std::move(c));
}

void AddSampleCases(std::vector<SearchCase>& cases)
{
    for (int m = 0; m < ModelKindCount; ++m) {
        for (int k = 0; k < FitCriterionCount; ++k) {
            const auto model = static_cast<ModelKind>(m);
            const auto criterion = static_cast<FitCriterion>(k);
            const std::string name = "sample-m" + std::to_string(m) + "-c" + std::to_string(k);
            AddCase(cases, name, SearchAsThePanelStarts(model, criterion, test::SamplePoints()));
            SearchInput weighted = SearchAsThePanelStarts(model, criterion, test::SamplePoints());
            weighted.points.PointWeight = {1, 2, 1, 3, 1, 1, 2};
            weighted.startError = WeightedError(model, criterion, weighted.points, weighted.start);
            AddCase(cases, name + "-weighted", weighted);
        }
    }
}

void AddWorkedExamples(std::vector<SearchCase>& cases)
{
    const auto flat = [](double conc, double startA, double startError) {
        SearchInput in;
        in.criterion = FitCriterion::Chebyshev;
        in.points = test::Points({{0, conc}, {0, conc}, {0, conc}, {0, conc}});
        in.start = ParameterSet{startA, 0.01, 0, 0, 0};
        in.startError = startError;
        return in;
    };
    AddCase(cases, "flat-1.21", flat(1.21, 1, 1));
    AddCase(cases, "flat-1.5", flat(1.5, 1, 1));
    AddCase(cases, "flat-abandoned", flat(1.21, 1, 1), 3);
    SearchInput overflow = flat(1, 1e306, 1e300);
    overflow.criterion = FitCriterion::LeastSquares;
    AddCase(cases, "flat-overflow", overflow);

    for (int m = 0; m < ModelKindCount; ++m) {
        SearchInput in;
        in.model = static_cast<ModelKind>(m);
        in.criterion = FitCriterion::LeastSquares;
        in.points = test::SamplePoints();
        in.start = ParameterSet{10.8, 0.011552, 16, 0.034657, 0.020794};
        in.startError = 0;
        AddCase(cases, "shown-zero-m" + std::to_string(m), in);
    }

    SearchInput heavy =
        SearchAsThePanelStarts(ModelKind::OneCompartmentAbsorption, FitCriterion::RelativeError, test::SamplePoints());
    heavy.points.PointWeight.fill(10);
    AddCase(cases, "weights-ten", heavy);

    AddCase(cases, "zero-k",
            SearchAsThePanelStarts(ModelKind::TwoCompartmentAbsorption, FitCriterion::LeastSquares,
                             test::Points({{10, 0.5}, {20, 1}, {30, 2}, {40, 1.5}, {60, 0.5}})));

    // A row counted after the first approximation: its point was never read and is 0 at t = 0.
    Experiment unread = test::SamplePoints();
    unread.PointCount = 8;
    unread.PointWeight[7] = 1;
    for (int m : {2, 1}) {
        for (int k = 0; k < FitCriterionCount; ++k) {
            SearchInput in;
            in.model = static_cast<ModelKind>(m);
            in.criterion = static_cast<FitCriterion>(k);
            in.points = unread;
            in.start = DefaultState().params;
            in.startError = 1;
            AddCase(cases, "unread-row-m" + std::to_string(m) + "-c" + std::to_string(k), in);
        }
    }

    // Points on which model 3 under least squares creeps for millions of trials.
    Experiment slow = test::Points({{15, 6.4927872747232405},
                                    {30, 8.8722336148109147},
                                    {60, 6.9644024310922124},
                                    {90, 6.7933942078323071},
                                    {120, 9.750479008964815},
                                    {180, 1.1997035254799651},
                                    {240, 8.6415205706463443}});
    for (int m = 0; m < ModelKindCount; ++m)
        for (int k = 0; k < FitCriterionCount; ++k)
            AddCase(cases, "slow-m" + std::to_string(m) + "-c" + std::to_string(k),
                    SearchAsThePanelStarts(static_cast<ModelKind>(m), static_cast<FitCriterion>(k), slow));
}

void AddFuzzSeeds(std::vector<SearchCase>& cases)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const fs::path& dir : {DataDir / ".." / "fuzz" / "corpus" / "search", DataDir / "long_searches"})
        if (fs::is_directory(dir))
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        fuzz::FuzzInput input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        AddCase(cases, "fuzz-" + path.filename().string(), fuzz::DecodeSearchCase(input));
    }
}

// Cases over many decades: times, concentrations, weights and start values each spread over their
// own range of powers of ten, some points at t = 0, some weights 0, and a few zero concentrations,
// negative rates and vast amplitudes to reach every fault.
void AddDrawnCases(std::vector<SearchCase>& cases, int count)
{
    std::mt19937_64 rng(20261219);
    const auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (rng() >> 11) * 0x1p-53; };
    const auto decades = [&](double lo, double hi) { return std::pow(10.0, uniform(lo, hi)); };
    const auto chance = [&](double p) { return uniform(0, 1) < p; };
    for (int n = 0; n < count; ++n) {
        SearchInput in;
        in.model = static_cast<ModelKind>(rng() % ModelKindCount);
        in.criterion = static_cast<FitCriterion>(rng() % FitCriterionCount);
        Experiment& e = in.points;
        e.PointCount = static_cast<std::uint8_t>(1 + rng() % PanelRows);
        const double timeScale = decades(-2, 4);
        const double concScale = decades(-10, 10);
        const int weighting = static_cast<int>(rng() % 4);
        for (int i = 0; i < e.PointCount; ++i) {
            e.PointTime[i] = i == 0 && chance(0.1) ? 0 : std::nearbyint(uniform(0, 1) * timeScale * 100) / 100;
            e.PointConc[i] = chance(0.03) ? 0 : concScale * uniform(0.01, 1);
            switch (weighting) {
            case 0: e.PointWeight[i] = 1; break;
            case 1: e.PointWeight[i] = static_cast<double>(rng() % 11); break;
            case 2: e.PointWeight[i] = std::nearbyint(decades(0, 12)); break;
            default: e.PointWeight[i] = chance(0.3) ? 0 : static_cast<double>(1 + rng() % 3); break;
            }
        }
        const double rateScale = 1 / std::max(timeScale, 0.01);
        for (Parameter p : AllParameters) {
            const bool amplitude = p == Parameter::A || p == Parameter::B;
            double v = (amplitude ? concScale : rateScale) * decades(-2, 2);
            if (chance(0.08))
                v = 0;
            else if (!amplitude && chance(0.03))
                v = -v;
            else if (amplitude && chance(0.03))
                v = decades(150, 307);
            in.start[p] = v;
        }
        const int start = static_cast<int>(rng() % 8);
        if (start < 4) {
            // E0 a shown unweighted error, in hundredths, when the start can be scored and shown at all
            const auto fault = test::FaultOf([&] {
                in.startError =
                    static_cast<double>(ShownError(ComputeError(in.model, in.criterion, e, in.start, [](auto) {}))) /
                    100;
            });
            if (fault)
                in.startError = decades(-3, 6);
        } else if (start < 6) {
            const auto fault = test::FaultOf(
                [&] { in.startError = WeightedError(in.model, in.criterion, e, in.start) * uniform(0.5, 2); });
            if (fault)
                in.startError = decades(-3, 6);
        } else if (start == 6) {
            in.startError = 0;
        } else {
            in.startError = decades(-5, 10);
        }
        const std::uint64_t abandonAt = chance(0.05) ? 1 + rng() % 50 : 0;
        AddCase(cases, "drawn-" + std::to_string(n), in, abandonAt, DrawnTrials);
    }
}

TEST(SearchCorpusRecording, DISABLED_Record)
{
    std::vector<SearchCase> cases;
    AddSampleCases(cases);
    AddWorkedExamples(cases);
    AddFuzzSeeds(cases);
    AddDrawnCases(cases, 3000);

    const char* out = std::getenv("KINORA_SEARCH_CORPUS_OUT");
    std::ofstream file(out ? std::filesystem::path(out) : CorpusFile);
    file << "# Recorded search outcomes; written by SearchCorpusRecording.DISABLED_Record with the whole scoring.\n"
            "# name model criterion abandonAt E0 n (t c w)xn A alpha B beta k : how trials best A alpha B beta k\n";
    std::map<std::string, int> endings;
    std::uint64_t trials = 0;
    for (const SearchCase& c : cases) {
        const Outcome o = Search(c, TrialScoring::Whole);
        ++endings[o.how];
        trials += o.trials;
        file << Line(c, o) << '\n';
    }
    for (const auto& [how, n] : endings)
        std::printf("%-18s %6d\n", how.c_str(), n);
    std::printf("%zu cases, %llu trials\n", cases.size(), static_cast<unsigned long long>(trials));
}

}  // namespace
}  // namespace kinora
