// The incremental weighted error against the whole one: the same score bit for bit, and the same fault,
// whatever trials came before.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/incremental_error.h"
#include "core/model.h"
#include "tests/core/core_test_support.h"

namespace kinora {
namespace {

using test::FaultOf;
using test::Points;
using test::SamplePoints;

// The whole score of a trial, or the kind of fault it ends in, as text for a readable failure.
std::string Outcome(const std::function<double()>& score)
{
    double err = 0;
    const std::optional<Fault> fault = FaultOf([&] { err = score(); });
    if (fault)
        return std::string(FaultKindName(fault->kind()));
    char text[40];
    std::snprintf(text, sizeof text, "%a", err);
    return text;
}

std::string WholeOutcome(ModelKind model, FitCriterion criterion, const Experiment& points, const ParameterSet& trial)
{
    return Outcome([&] { return WeightedError(model, criterion, points, trial); });
}

Experiment TenPoints()
{
    return Points({{5, 8.397}, {10, 6.498}, {20, 4.74}, {30, 3.325}, {45, 2.328}, {60, 1.57}, {90, 1.073},
                   {120, 0.77}, {180, 0.489}, {240, 0.284}});
}

// A walk through trial sets as a search might take it and beyond: one parameter stepped either way by
// each step factor, undone by the opposite step (which may miss the old value in its last bit), two
// parameters changed at once, and returns to values met several trials before.
class IncrementalWalkTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(IncrementalWalkTest, ScoresEveryTrialAsTheWholeEvaluation)
{
    const auto model = static_cast<ModelKind>(std::get<0>(GetParam()));
    const auto criterion = static_cast<FitCriterion>(std::get<1>(GetParam()));
    for (const Experiment& points : {SamplePoints(), TenPoints()}) {
        Experiment weighted = points;
        weighted.PointWeight[1] = 0;
        weighted.PointWeight[2] = 3;
        IncrementalError incremental(model, criterion, weighted);
        ParameterSet trial{8, 0.05, 2, 0.008, 0.1};
        std::vector<ParameterSet> seen;
        const double factors[] = {1.1, 1.01, 1.001, 1.00001};
        for (int step = 0; step < 400; ++step) {
            const Parameter p = AllParameters[step % ParameterCount];
            const double f = factors[(step / 7) % 4];
            switch (step % 6) {
            case 0: trial[p] *= f; break;
            case 1: trial[p] /= f; break;
            case 2: trial[p] = trial[p] * f / f; break;
            case 3:
                trial[p] *= f;
                trial[AllParameters[(step + 2) % ParameterCount]] /= f;
                break;
            case 4: trial = seen[seen.size() - 1 - step % std::min<std::size_t>(seen.size(), 5)]; break;
            default: trial[p] = std::nextafter(trial[p], 1e9); break;
            }
            seen.push_back(trial);
            ASSERT_EQ(Outcome([&] { return incremental(trial); }), WholeOutcome(model, criterion, weighted, trial))
                << "step " << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ModelsAndCriteria, IncrementalWalkTest,
    ::testing::Combine(::testing::Range(0, ModelKindCount), ::testing::Range(0, FitCriterionCount)),
    [](const auto& info) { return test::ModelAndCriterion(std::get<0>(info.param), std::get<1>(info.param)); });

// Trials that fail, each at a step of its own. The incremental score must fail as the whole one does,
// whether its exponentials are formed afresh or kept from a sound trial before, and a failed trial must
// leave nothing behind that a later trial could take for sound.
struct FailingTrial {
    const char* what;
    ModelKind model;
    FitCriterion criterion;
    Experiment points;
    ParameterSet trial;
    FaultKind fault;
};

void PrintTo(const FailingTrial& c, std::ostream* out) { *out << c.what; }

class IncrementalFaultTest : public ::testing::TestWithParam<FailingTrial> {};

TEST_P(IncrementalFaultTest, FailsAsTheWholeEvaluation)
{
    const FailingTrial& c = GetParam();
    ASSERT_EQ(WholeOutcome(c.model, c.criterion, c.points, c.trial), std::string(FaultKindName(c.fault)));
    const ParameterSet sound{1, 0.01, 1, 0.02, 0.03};
    for (const bool warm : {false, true}) {
        SCOPED_TRACE(warm ? "after a sound trial" : "first trial");
        IncrementalError incremental(c.model, c.criterion, c.points);
        if (warm)
            (void)Outcome([&] { return incremental(sound); });
        EXPECT_EQ(Outcome([&] { return incremental(c.trial); }), std::string(FaultKindName(c.fault)));
        EXPECT_EQ(Outcome([&] { return incremental(c.trial); }), std::string(FaultKindName(c.fault))) << "again";
        EXPECT_EQ(Outcome([&] { return incremental(sound); }), WholeOutcome(c.model, c.criterion, c.points, sound));
    }
}

Experiment WithConcentration(Experiment e, int i, double conc, double weight = 1)
{
    e.PointConc[i] = conc;
    e.PointWeight[i] = weight;
    return e;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, IncrementalFaultTest,
    ::testing::Values(
        // a zero concentration before an exponential that overflows: the division fails first
        FailingTrial{"zero concentration", ModelKind::OneCompartment, FitCriterion::RelativeError,
                     WithConcentration(SamplePoints(), 1, 0), ParameterSet{5, -3, 0, 0, 0}, FaultKind::DivisionByZero},
        FailingTrial{"zero over zero", ModelKind::OneCompartmentAbsorption, FitCriterion::RelativeError,
                     WithConcentration(Points({{15, 2}, {0, 4}, {60, 6}, {90, 4}}), 1, 0), ParameterSet{5, 0.01, 0, 0.03, 0},
                     FaultKind::InvalidOperation},
        FailingTrial{"growing exponential", ModelKind::TwoCompartment, FitCriterion::LeastSquares, SamplePoints(),
                     ParameterSet{5, 0.01, 1, -3, 0}, FaultKind::Overflow},
        FailingTrial{"exponent beyond range", ModelKind::OneCompartment, FitCriterion::LeastSquares, SamplePoints(),
                     ParameterSet{5, 1e307, 0, 0, 0}, FaultKind::Overflow},
        FailingTrial{"square beyond range", ModelKind::OneCompartment, FitCriterion::LeastSquares, SamplePoints(),
                     ParameterSet{1e200, 0.01, 0, 0, 0}, FaultKind::Overflow},
        FailingTrial{"square beyond range at weight 0", ModelKind::OneCompartment, FitCriterion::LeastSquares,
                     WithConcentration(SamplePoints(), 0, 2, 0), ParameterSet{1e200, 0, 0, 0, 0}, FaultKind::Overflow},
        FailingTrial{"deviation beyond range at weight 0", ModelKind::OneCompartment, FitCriterion::Chebyshev,
                     WithConcentration(SamplePoints(), 0, -1e308, 0), ParameterSet{1e308, 0, 0, 0, 0},
                     FaultKind::Overflow},
        FailingTrial{"sum of amplitudes beyond range", ModelKind::TwoCompartmentAbsorption, FitCriterion::RelativeError,
                     SamplePoints(), ParameterSet{1e308, 0.01, 1e308, 0.02, 0.03}, FaultKind::Overflow}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

}  // namespace
}  // namespace kinora
