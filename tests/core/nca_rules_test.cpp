// Non-compartmental analysis: the rules around the worked cases of nca_test.cpp: the order of the rows,
// the dose time, the log-down moments, and inputs that must give no number that is not finite.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "core/nca.h"
#include "tests/core/nca_profiles.h"

namespace kinora {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using test::BolusRows;
using test::ExtravascularRows;
using test::TieRows;
using F = NcaFigure;

// The position in NcaFigureDescriptions is part of the contract here: the exported columns take
// the first places, and further figures may follow them.
TEST(NcaFiguresTest, NameTheSummaryColumnsWithTheirUnits)
{
    // The columns of the usual NCA export, in its order, lead the table.
    const std::vector<std::string_view> exported = {
        "Cmax",     "Tmax",           "Tlast",       "Clast",       "Lambda_z",    "Lambda_z_lower",
        "Lambda_z_upper", "No_points_lambda_z", "Rsq", "Rsq_adjusted", "HL_Lambda_z", "AUClast",
        "AUCall",   "AUCINF_obs",     "AUCINF_pred", "AUC_Percentage_Extrap_obs", "AUMClast", "AUMCINF_obs",
        "MRTlast",  "MRTINF_obs",     "Cl_obs",      "Vz_obs",      "Vss_obs"};
    // The loop below indexes both lists by this size, so a mismatch has to end the test first.
    ASSERT_EQ(exported.size(), std::size_t(NcaExportFigureCount));
    for (std::size_t i = 0; i < exported.size(); ++i)
        EXPECT_EQ(NcaFigureDescriptions[i].name, exported[i]) << i;
    // A header is the name with its unit in parentheses. Figures without a unit, such as
    // Rsq_adjusted below, get the bare name with no empty parentheses.
    EXPECT_EQ(NcaColumnHeader(F::AucLast), "AUClast (mkg*min/ml)");
    EXPECT_EQ(NcaColumnHeader(F::AumcInfObs), "AUMCINF_obs (mkg*min^2/ml)");
    EXPECT_EQ(NcaColumnHeader(F::ClearanceObs), "Cl_obs (ml/min)");
    EXPECT_EQ(NcaColumnHeader(F::LambdaZ), "Lambda_z (1/min)");
    EXPECT_EQ(NcaColumnHeader(F::AucPercentExtrapObs), "AUC_Percentage_Extrap_obs (%)");
    EXPECT_EQ(NcaColumnHeader(F::RsqAdjusted), "Rsq_adjusted");
    EXPECT_EQ(NcaColumnHeader(F::LambdaZPointCount), "No_points_lambda_z");
    EXPECT_TRUE(Describe(F::LambdaZPointCount).whole);
}

// Every figure of `a` equal to that of `b`, values to the last bit but for `relative`.
void ExpectSameFigures(const NcaResult& a, const NcaResult& b, double relative = 0)
{
    // The ASSERT in this loop protects the dereferences of both values. In a helper it leaves just
    // this function, so the calling test goes on after a failure.
    for (int i = 0; i < NcaFigureCount; ++i) {
        const NcaValue& x = a.figures[static_cast<std::size_t>(i)];
        const NcaValue& y = b.figures[static_cast<std::size_t>(i)];
        const std::string_view name = NcaFigureDescriptions[static_cast<std::size_t>(i)].name;
        ASSERT_EQ(x.value.has_value(), y.value.has_value()) << name;
        EXPECT_EQ(x.reason, y.reason) << name;
        if (x.value) {
            // With `relative` left at 0 the tolerance is zero and the values must be equal;
            // otherwise it scales with the figure of `b`.
            EXPECT_NEAR(*x.value, *y.value, relative * std::fabs(*y.value)) << name;
        }
    }
}

TEST(NcaRowsTest, InAnyOrderGiveTheFiguresOfTheSortedOnesAndKeepTheirIndices)
{
    // The bolus rows backwards; a row at the same time as another keeps its place after it.
    std::vector<NcaSample> reversed(BolusRows.rbegin(), BolusRows.rend());
    // The members in order are route, method, dose, dose time and the hand-chosen rows; nullopt
    // leaves the choice of the λz rows to ComputeNca.
    const NcaOptions options{NcaRoute::IvBolus, AucMethod::LinearUpLogDown, 100000, 0, std::nullopt};
    const NcaResult sorted = ComputeNca(BolusRows, options);
    const NcaResult shuffled = ComputeNca(reversed, options);
    ExpectSameFigures(shuffled, sorted, 1e-13);
    // The indices refer to the caller's rows but are listed in order of time. The sorted profile
    // uses rows 6 to 9 of ten, which stand at 3, 2, 1, 0 when reversed.
    EXPECT_THAT(shuffled.lambdaZRows, ElementsAre(3, 2, 1, 0));

    // In the reversed rows these are the times 480, 360 and 180, so in order of time they come
    // back as 3, 1, 0. The options may only view this vector, so it has to outlive the call.
    const std::vector<std::size_t> chosen = {0, 1, 3};
    NcaOptions byHand = options;
    byHand.lambdaZRows = chosen;
    EXPECT_THAT(ComputeNca(reversed, byHand).lambdaZRows, ElementsAre(3, 1, 0));
}

TEST(NcaRowsTest, CountFromTheDoseTimeAndLeaveOutTheRowsBeforeIt)
{
    // The 7.0 is above the profile's own maximum of 4.73, so counting this row would change Cmax
    // at once.
    std::vector<NcaSample> later = {{-30, 7.0}, {10, 4.0}};  // before the dose, whatever they hold
    for (const NcaSample& s : ExtravascularRows)
        later.push_back({s.time + 30, s.concentration});
    for (const AucMethod method : {AucMethod::Linear, AucMethod::LinearUpLogDown}) {
        const NcaResult atZero = ComputeNca(ExtravascularRows, {NcaRoute::Extravascular, method, 200000, 0, std::nullopt});
        const NcaResult atThirty = ComputeNca(later, {NcaRoute::Extravascular, method, 200000, 30, std::nullopt});
        ExpectSameFigures(atThirty, atZero, 1e-12);
        std::vector<std::size_t> shifted;
        for (const std::size_t row : atZero.lambdaZRows)
            shifted.push_back(row + 2);
        EXPECT_THAT(atThirty.lambdaZRows, ElementsAreArray(shifted));
    }
}

TEST(NcaAreaTest, LogDownIsExactOnAnExponentialFall)
{
    // C = 10 e^(-k t) from the dose on: the log-down areas are the integrals themselves.
    const double k = 0.02;
    std::vector<NcaSample> rows;
    for (const double t : {0.0, 10.0, 30.0, 60.0, 120.0, 240.0})
        rows.push_back({t, 10 * std::exp(-k * t)});
    const NcaResult r = ComputeNca(rows, {NcaRoute::IvBolus, AucMethod::LinearUpLogDown, 1000, 0, std::nullopt});
    const double T = 240;
    // The integrals of C and of t * C from 0 to T, with k T = 4.8. The first is about 495.89.
    const double auc = 10 * (1 - std::exp(-k * T)) / k;
    const double aumc = 10 * (1 - std::exp(-k * T) * (1 + k * T)) / (k * k);
    EXPECT_NEAR(*r[F::AucLast].value, auc, 1e-12 * auc);
    EXPECT_NEAR(*r[F::AumcLast].value, aumc, 1e-12 * aumc);
    EXPECT_NEAR(*r[F::LambdaZ].value, k, 1e-14);
    // The tail beyond T adds Clast / k, about 4.11, which completes the area to 10 / k = 500. The
    // moment completes to 10 / k^2 = 25000 in the same way.
    EXPECT_NEAR(*r[F::AucInfObs].value, 10 / k, 1e-12 * 10 / k);
    EXPECT_NEAR(*r[F::AumcInfObs].value, 10 / (k * k), 1e-12 * 10 / (k * k));
    // There is a positive row at the dose time, so C0 is that measured value.
    EXPECT_NEAR(*r[F::C0].value, 10, 1e-14);
}

TEST(NcaAreaTest, LogDownIsExactOnANearlyFlatFall)
{
    // Falls of 3 parts in 10^9 per interval, where the closed form of the log-down moment would
    // cancel its leading terms: the integrals by their first terms in k T (2.4e-8 here).
    const double k = 1e-10;
    std::vector<NcaSample> rows;
    for (int i = 0; i <= 8; ++i)
        rows.push_back({30.0 * i, 5 * std::exp(-k * 30 * i)});
    const NcaResult r = ComputeNca(rows, {NcaRoute::IvBolus, AucMethod::LinearUpLogDown, 1000, 0, std::nullopt});
    const double T = 240;
    // expm1 keeps the digits that 1 - exp(-k T) would lose when k T is as small as 2.4e-8.
    const double auc = -5 * std::expm1(-k * T) / k;
    // The integral of t (1 - k t + k^2 t^2 / 2), term by term. The first term is 28800, the second
    // about 4.6e-4 and the third about 4e-12, so the terms after these do not matter at the
    // tolerance below.
    const double aumc = 5 * (T * T / 2 - k * T * T * T / 3 + k * k * T * T * T * T / 8);
    EXPECT_NEAR(*r[F::AucLast].value, auc, 1e-13 * auc);
    EXPECT_NEAR(*r[F::AumcLast].value, aumc, 1e-13 * aumc);
}

TEST(NcaDoseTest, WithoutAPositiveDoseHasNoClearanceNorVolumes)
{
    // No dose, zero, a negative dose and NaN must all end in the same reason. NaN is the delicate
    // one: a test for `dose <= 0` is false for it, so the condition has to ask for a positive
    // dose.
    for (const std::optional<double> dose : {std::optional<double>(), std::optional<double>(0.0),
                                             std::optional<double>(-5.0), std::optional<double>(NAN)}) {
        const NcaResult r = ComputeNca(BolusRows, {NcaRoute::IvBolus, AucMethod::Linear, dose, 0, std::nullopt});
        for (const F f : {F::ClearanceObs, F::VzObs, F::VssObs})
            EXPECT_EQ(NcaReasonText(r[f].reason), "no dose") << Describe(f).name;
        // The extrapolated area does not depend on the dose and must not be lost with the
        // clearance.
        EXPECT_TRUE(r[F::AucInfObs].value);
    }
}

TEST(NcaLambdaZTest, ChosenRowsOutsideTheProfileAreRefused)
{
    // Row 99 lies beyond the nine rows, row 0 holds a concentration of zero, which has no
    // logarithm, and the last list is empty. An empty list still counts as a choice: it gives too
    // few points and does not fall back to the automatic selection.
    for (const std::vector<std::size_t>& chosen :
         {std::vector<std::size_t>{7, 8, 99}, std::vector<std::size_t>{0, 7, 8}, std::vector<std::size_t>{}}) {
        NcaOptions options{NcaRoute::Extravascular, AucMethod::Linear, 1000, 0, std::nullopt};
        options.lambdaZRows = std::span<const std::size_t>(chosen);
        const NcaResult r = ComputeNca(TieRows, options);
        EXPECT_FALSE(r[F::LambdaZ].value);
        EXPECT_EQ(r[F::LambdaZ].reason, chosen.empty() ? NcaReason::TooFewPoints : NcaReason::ChosenPointUnusable);
        EXPECT_TRUE(r.lambdaZRows.empty());
        // A refused choice takes away λz and what rests on it, but not the area up to the last
        // point.
        EXPECT_TRUE(r[F::AucLast].value);
    }
}

// Profiles at the edges of double's range and rows that are no numbers: every figure is a finite
// value or has its reason.
TEST(NcaEdgeTest, NeverGivesANumberThatIsNotFinite)
{
    const double huge = 1e300;
    const double tiny = 1e-300;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // In order: no rows; one row; times whose squares overflow; concentrations near the top of the
    // range; concentrations down to the subnormal 1e-308; times 1e-300 apart; falls of about one
    // rounding step; four rows at one time; negative concentrations; and NaN or infinity as time
    // or concentration.
    const std::vector<std::vector<NcaSample>> profiles = {
        {},
        {{0, 5.0}},
        {{huge, 1.0}, {2 * huge, 0.5}, {3 * huge, 0.25}, {4 * huge, 0.1}},
        {{0, 0.0}, {1, huge}, {2, huge / 2}, {3, huge / 4}, {4, huge / 8}},
        {{0, 0.0}, {1, 1.0}, {2, tiny}, {3, tiny / 10}, {4, tiny / 1e8}},
        {{0, 0.0}, {1e-300, 4.0}, {2e-300, 2.0}, {3e-300, 1.0}, {4e-300, 0.5}},
        {{0, 0.0}, {10, 4.0}, {20, 4.0 * (1 - 1e-16)}, {30, 4.0 * (1 - 2e-16)}, {40, 4.0 * (1 - 3e-16)}},
        {{10, 3.0}, {10, 2.0}, {10, 1.0}, {10, 0.5}},
        {{0, -1.0}, {10, -2.0}, {20, 3.0}, {30, -1.0}, {40, 1.0}, {50, 0.5}},
        {{nan, 1.0}, {10, nan}, {20, inf}, {30, 4.0}, {40, 2.0}, {inf, 1.0}, {50, 1.0}, {60, 0.5}},
    };
    // Ten profiles with two routes, two methods and two doses give 80 runs. The dose of 1e300 puts
    // strain on the figures that divide the dose by an area.
    for (std::size_t p = 0; p < profiles.size(); ++p)
        for (const NcaRoute route : {NcaRoute::IvBolus, NcaRoute::Extravascular})
            for (const AucMethod method : {AucMethod::Linear, AucMethod::LinearUpLogDown})
                for (const double dose : {1.0, huge}) {
                    const NcaResult r = ComputeNca(profiles[p], {route, method, dose, 0, std::nullopt});
                    for (int f = 0; f < NcaFigureCount; ++f) {
                        const NcaValue& v = r.figures[static_cast<std::size_t>(f)];
                        const std::string_view name = NcaFigureDescriptions[static_cast<std::size_t>(f)].name;
                        if (v.value) {
                            // Value and reason exclude each other: a finite value comes with
                            // NcaReason::None, and a missing value has to come with some other
                            // reason.
                            EXPECT_TRUE(std::isfinite(*v.value) && v.reason == NcaReason::None)
                                << "profile " << p << ' ' << name << ' ' << *v.value;
                        } else {
                            EXPECT_NE(v.reason, NcaReason::None) << "profile " << p << ' ' << name;
                        }
                    }
                }
}

}  // namespace
}  // namespace kinora
