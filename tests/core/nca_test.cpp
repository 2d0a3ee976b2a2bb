// Non-compartmental analysis: worked cases whose every figure comes from the independent script
// tests/data/nca/reference.py (its output is reference.txt beside it). The rules around them are
// tested in nca_rules_test.cpp.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "core/nca.h"
#include "tests/core/nca_profiles.h"

namespace kinora {
namespace {

using ::testing::ElementsAreArray;
using test::BolusRows;
using test::BolusAtDoseRows;
using test::BolusAfterZeroRows;
using test::ExtravascularRows;
using test::PlateauRows;
using test::BelowTheLimitRows;
using test::TieRows;
using test::TieWithAGapRows;
using test::DoseTimeOnlyRows;
using test::TwoAfterTmaxRows;
using test::RisingTailRows;
using test::AllBelowTheLimitRows;

// A figure as the script printed it: a value, or the words of its reason.
struct Expected {
    // Takes the numeric entries of the table, whole numbers such as 4 included, since an int
    // converts to double. A literal 0 would convert to a null `const char*` just as well and make
    // the call ambiguous, so zeros have to be written 0.0.
    Expected(std::string_view figure, double value) : figure(figure), value(value) {}
    // Takes the entries that have words in place of a number. `value` stays empty, and Matches
    // uses that to tell the two kinds apart.
    Expected(std::string_view figure, const char* reason) : figure(figure), reason(reason) {}
    std::string_view figure;
    // Set for a number and empty for a reason. The constructors fill one of `value` and `reason`,
    // not both.
    std::optional<double> value;
    // A view of the string literal in the table; it owns nothing, which works because literals
    // live as long as the program.
    std::string_view reason;
};

// One profile with its options, followed by all that ComputeNca has to return for it. The table
// fills it as an aggregate, so the order of the members is the order of the entries there, and a
// new member has to be added at the same place in each case.
struct WorkedCase {
    // Becomes the last part of the gtest name, so it has to be unique in the table and made of
    // letters and digits.
    const char* name;
    std::vector<NcaSample> rows;
    NcaRoute route;
    AucMethod method;
    // nullopt stands for an unknown dose. The case "BelowTheLimitBeforeAndAfterTmax" uses it: its
    // areas and λz are still expected, while Cl_obs and Vz_obs have the reason "no dose".
    std::optional<double> dose;
    // Rows picked by hand for the λz fit, or nullopt for the automatic choice. The list may be
    // unsorted and repeat itself: {4, 3, 6, 4} has to come back as 3, 4, 6, and {7, 8, 8} counts
    // as two points, which is too few.
    std::optional<std::vector<std::size_t>> chosen;
    // The rows the fit is expected to use, as indices into `rows` in order of time. Empty in the
    // cases where λz has a reason and no value. For "TieOfTheBestFit" these are the last five rows
    // and not the last four, since within the tie the fit with more points is preferred.
    std::vector<std::size_t> lambdaZRows;
    // Has to name each figure of NcaFigure; the test fails for a case that leaves one out.
    std::vector<Expected> figures;
};

// gtest finds this overload through the namespace of WorkedCase and prints the name on a failure.
// Without it, the parameter would be shown as a dump of its bytes.
void PrintTo(const WorkedCase& c, std::ostream* os) { *os << c.name; }

// The result holds a view into `c.chosen` and no copy of it, so the case has to outlive the
// options. The cases come from the static table, which satisfies this.
NcaOptions OptionsOf(const WorkedCase& c)
{
    // The dose time is 0 for all worked cases; other dose times are covered by the rules' tests.
    NcaOptions options{c.route, c.method, c.dose, 0, std::nullopt};
    // The member is set only when rows were chosen. An empty span would mean a choice of no rows,
    // which ends in "fewer than 3 points for λz", whereas nullopt asks for the automatic choice.
    if (c.chosen)
        options.lambdaZRows = std::span<const std::size_t>(*c.chosen);
    return options;
}

// Looks a figure up by its exact name, since the table uses the script's column names and not the
// enumerators. An unknown or misspelt name gives nullopt, which the test turns into a failure. The
// search is linear, which does not matter for a list this short.
std::optional<NcaFigure> FigureNamed(std::string_view name)
{
    for (int f = 0; f < NcaFigureCount; ++f)
        if (Describe(static_cast<NcaFigure>(f)).name == name)
            return static_cast<NcaFigure>(f);
    return std::nullopt;
}

::testing::AssertionResult Matches(const NcaValue& actual, const Expected& expected)
{
    // A number is expected: the figure must have a value and lie within the tolerance. If it has
    // none, the failure message quotes the reason that came in its place.
    if (expected.value) {
        if (!actual.value)
            return ::testing::AssertionFailure() << "no value (" << NcaReasonText(actual.reason) << "), expected "
                                                 << *expected.value;
        // Relative for figures above 1 and absolute below. For an AUMC of 242188.9 this allows
        // about 2.4e-7; for a λz of 0.008 it allows 1e-12, which still compares about ten
        // significant digits.
        const double tolerance = 1e-12 * std::max(1.0, std::fabs(*expected.value));
        if (std::fabs(*actual.value - *expected.value) > tolerance)
            return ::testing::AssertionFailure() << *actual.value << " differs from " << *expected.value;
        return ::testing::AssertionSuccess();
    }
    // A reason is expected, so a number here is a failure, however plausible it looks.
    if (actual.value)
        return ::testing::AssertionFailure() << "value " << *actual.value << ", expected \"" << expected.reason << '"';
    // The reasons are compared by their words and not by the enumerator, so a change of wording in
    // NcaReasonText has to be made in the table as well.
    if (NcaReasonText(actual.reason) != expected.reason)
        return ::testing::AssertionFailure() << '"' << NcaReasonText(actual.reason) << "\", expected \""
                                             << expected.reason << '"';
    return ::testing::AssertionSuccess();
}

// The table is built on the first call and kept until the program ends. The views that OptionsOf
// makes into a case therefore stay valid, and the caller gets a reference and not a copy.
const std::vector<WorkedCase>& WorkedCases()
{
    // The figures of a case hang together, which helps to check an entry. In "Bolus" Clast / λz =
    // 0.297 / 0.0081823 = 36.30, so AUCINF_obs = 2535.46 + 36.30 = 2571.76. Then Cl_obs = 100000 /
    // 2571.76 = 38.88, Vz_obs = 38.88 / 0.0081823 = 4752, and Vss_obs = 38.88 * 94.17 = 3662. Span
    // is (480 - 180) / 84.71 = 3.54. C0 is carried back along the logarithms of the first two
    // points: 38.2 * sqrt(38.2 / 27.4) = 45.10.
    static const std::vector<WorkedCase> cases = {
        {"Bolus", BolusRows, NcaRoute::IvBolus, AucMethod::Linear, 100000, {},
         {6, 7, 8, 9},
         {
          {"Cmax", 38.2},
          {"Tmax", 5.0},
          {"Tlast", 480.0},
          {"Clast", 0.297},
          {"Lambda_z", 0.0081823313426273},
          {"Lambda_z_lower", 180.0},
          {"Lambda_z_upper", 480.0},
          {"No_points_lambda_z", 4},
          {"Rsq", 0.9999520259098115},
          {"Rsq_adjusted", 0.9999280388647172},
          {"HL_Lambda_z", 84.71267558536435},
          {"AUClast", 2535.4612214624044},
          {"AUCall", 2535.4612214624044},
          {"AUCINF_obs", 2571.7589448817344},
          {"AUCINF_pred", 2571.9162266314916},
          {"AUC_Percentage_Extrap_obs", 1.4113967987384248},
          {"AUMClast", 220329.9},
          {"AUMCINF_obs", 242188.91742789844},
          {"MRTlast", 86.8993373414396},
          {"MRTINF_obs", 94.17247985465286},
          {"Cl_obs", 38.88389314209176},
          {"Vz_obs", 4752.177773530051},
          {"Vss_obs", 3661.792643594111},
          {"Tlag", "for an extravascular dose only"},
          {"C0", 45.104488584961786},
          {"Lambda_z_intercept", 2.717819645750537},
          {"Span", 3.5413826552756222},
         }},
        {"BolusLinearUpLogDown", BolusRows, NcaRoute::IvBolus, AucMethod::LinearUpLogDown, 100000, {},
         {6, 7, 8, 9},
         {
          {"Cmax", 38.2},
          {"Tmax", 5.0},
          {"Tlast", 480.0},
          {"Clast", 0.297},
          {"Lambda_z", 0.0081823313426273},
          {"Lambda_z_lower", 180.0},
          {"Lambda_z_upper", 480.0},
          {"No_points_lambda_z", 4},
          {"Rsq", 0.9999520259098115},
          {"Rsq_adjusted", 0.9999280388647172},
          {"HL_Lambda_z", 84.71267558536435},
          {"AUClast", 2487.028281274099},
          {"AUCall", 2487.028281274099},
          {"AUCINF_obs", 2523.326004693429},
          {"AUCINF_pred", 2523.483286443186},
          {"AUC_Percentage_Extrap_obs", 1.4384872724259774},
          {"AUMClast", 221056.17571836762},
          {"AUMCINF_obs", 242915.19314626607},
          {"MRTlast", 88.88365982115855},
          {"MRTINF_obs", 96.2678594420379},
          {"Cl_obs", 39.63023399037553},
          {"Vz_obs", 4843.391489649756},
          {"Vss_obs", 3815.1177954405443},
          {"Tlag", "for an extravascular dose only"},
          {"C0", 45.104488584961786},
          {"Lambda_z_intercept", 2.717819645750537},
          {"Span", 3.5413826552756222},
         }},
        {"BolusMeasuredAtTheDoseTime", BolusAtDoseRows, NcaRoute::IvBolus, AucMethod::Linear, 50000, {},
         {3, 4, 5, 6},
         {
          {"Cmax", 50.0},
          {"Tmax", 0.0},
          {"Tlast", 180.0},
          {"Clast", 1.41},
          {"Lambda_z", 0.01586942993010794},
          {"Lambda_z_lower", 40.0},
          {"Lambda_z_upper", 180.0},
          {"No_points_lambda_z", 4},
          {"Rsq", 0.9973150651501975},
          {"Rsq_adjusted", 0.9959725977252962},
          {"HL_Lambda_z", 43.67813989618408},
          {"AUClast", 1755.8},
          {"AUCall", 1755.8},
          {"AUCINF_obs", 1844.6500725111055},
          {"AUCINF_pred", 1841.2430602292634},
          {"AUC_Percentage_Extrap_obs", 4.816635622937135},
          {"AUMClast", 73064.0},
          {"AUMCINF_obs", 94655.83247414704},
          {"MRTlast", 41.61293997038387},
          {"MRTINF_obs", 51.313706531501076},
          {"Cl_obs", 27.105411885483218},
          {"Vz_obs", 1708.026816644374},
          {"Vss_obs", 1390.879150907147},
          {"Tlag", "for an extravascular dose only"},
          {"C0", 50.0},
          {"Lambda_z_intercept", 3.1609869129627217},
          {"Span", 3.205264700666226},
         }},
        {"BolusAfterAPreDoseZero", BolusAfterZeroRows, NcaRoute::IvBolus, AucMethod::Linear, 50000, {},
         {3, 4, 5, 6},
         {
          {"Cmax", 31.0},
          {"Tmax", 10.0},
          {"Tlast", 180.0},
          {"Clast", 1.41},
          {"Lambda_z", 0.01586942993010794},
          {"Lambda_z_lower", 40.0},
          {"Lambda_z_upper", 180.0},
          {"No_points_lambda_z", 4},
          {"Rsq", 0.9973150651501975},
          {"Rsq_adjusted", 0.9959725977252962},
          {"HL_Lambda_z", 43.67813989618408},
          {"AUClast", 1719.3555555555556},
          {"AUCall", 1719.3555555555556},
          {"AUCINF_obs", 1808.2056280666611},
          {"AUCINF_pred", 1804.798615784819},
          {"AUC_Percentage_Extrap_obs", 4.913715073772023},
          {"AUMClast", 73064.0},
          {"AUMCINF_obs", 94655.83247414704},
          {"MRTlast", 42.49499166354319},
          {"MRTINF_obs", 52.34793598964369},
          {"Cl_obs", 27.65172236161003},
          {"Vz_obs", 1742.4521538198665},
          {"Vss_obs", 1447.5105921889608},
          {"Tlag", "for an extravascular dose only"},
          {"C0", 42.71111111111112},
          {"Lambda_z_intercept", 3.1609869129627217},
          {"Span", 3.205264700666226},
         }},
        {"Extravascular", ExtravascularRows, NcaRoute::Extravascular, AucMethod::Linear, 200000, {},
         {6, 7, 8, 9, 10},
         {
          {"Cmax", 4.73},
          {"Tmax", 90.0},
          {"Tlast", 720.0},
          {"Clast", 0.208},
          {"Lambda_z", 0.005240967650578451},
          {"Lambda_z_lower", 180.0},
          {"Lambda_z_upper", 720.0},
          {"No_points_lambda_z", 5},
          {"Rsq", 0.9998675628862368},
          {"Rsq_adjusted", 0.999823417181649},
          {"HL_Lambda_z", 132.2555731637538},
          {"AUClast", 1350.72},
          {"AUCall", 1350.72},
          {"AUCINF_obs", 1390.4073275829212},
          {"AUCINF_pred", 1390.8348745678106},
          {"AUC_Percentage_Extrap_obs", 2.8543669754613217},
          {"AUMClast", 284852.25},
          {"AUMCINF_obs", 320999.64494948264},
          {"MRTlast", 210.88919243070362},
          {"MRTINF_obs", 230.86734267109136},
          {"Cl_obs", 143.8427402045408},
          {"Vz_obs", 27445.836302512707},
          {"Vss_obs", "for an IV bolus only"},
          {"Tlag", 0.0},
          {"C0", "for an IV bolus only"},
          {"Lambda_z_intercept", 2.2139947792451196},
          {"Span", 4.083003741032467},
         }},
        {"ExtravascularLinearUpLogDown", ExtravascularRows, NcaRoute::Extravascular, AucMethod::LinearUpLogDown, 200000, {},
         {6, 7, 8, 9, 10},
         {
          {"Cmax", 4.73},
          {"Tmax", 90.0},
          {"Tlast", 720.0},
          {"Clast", 0.208},
          {"Lambda_z", 0.005240967650578451},
          {"Lambda_z_lower", 180.0},
          {"Lambda_z_upper", 720.0},
          {"No_points_lambda_z", 5},
          {"Rsq", 0.9998675628862368},
          {"Rsq_adjusted", 0.999823417181649},
          {"HL_Lambda_z", 132.2555731637538},
          {"AUClast", 1323.0676031126557},
          {"AUCall", 1323.0676031126557},
          {"AUCINF_obs", 1362.7549306955768},
          {"AUCINF_pred", 1363.1824776804663},
          {"AUC_Percentage_Extrap_obs", 2.912286478586728},
          {"AUMClast", 283206.2171472387},
          {"AUMCINF_obs", 319353.61209672136},
          {"MRTlast", 214.0527184559325},
          {"MRTINF_obs", 234.3441252006456},
          {"Cl_obs", 146.76153099509688},
          {"Vz_obs", 28002.754601795463},
          {"Vss_obs", "for an IV bolus only"},
          {"Tlag", 0.0},
          {"C0", "for an IV bolus only"},
          {"Lambda_z_intercept", 2.2139947792451196},
          {"Span", 4.083003741032467},
         }},
        {"PlateauAtCmax", PlateauRows, NcaRoute::Extravascular, AucMethod::LinearUpLogDown, 10000, {},
         {4, 5, 6},
         {
          {"Cmax", 5.0},
          {"Tmax", 60.0},
          {"Tlast", 240.0},
          {"Clast", 2.05},
          {"Lambda_z", 0.0057762265046662105},
          {"Lambda_z_lower", 120.0},
          {"Lambda_z_upper", 240.0},
          {"No_points_lambda_z", 3},
          {"Rsq", 0.9999997546229172},
          {"Rsq_adjusted", 0.9999995092458345},
          {"HL_Lambda_z", 120.0},
          {"AUClast", 788.0090073571553},
          {"AUCall", 788.0090073571553},
          {"AUCINF_obs", 1142.9119874158403},
          {"AUCINF_pred", 1142.9471663810214},
          {"AUC_Percentage_Extrap_obs", 31.05252057607093},
          {"AUMClast", 93579.42741939914},
          {"AUMCINF_obs", 240198.15495276908},
          {"MRTlast", 118.75426111339542},
          {"MRTINF_obs", 210.16330005940756},
          {"Cl_obs", 8.749580116497258},
          {"Vz_obs", 1514.7571012717528},
          {"Vss_obs", "for an IV bolus only"},
          {"Tlag", 0.0},
          {"C0", "for an IV bolus only"},
          {"Lambda_z_intercept", 2.1042332721242536},
          {"Span", 1.0},
         }},
        {"BelowTheLimitBeforeAndAfterTmax", BelowTheLimitRows, NcaRoute::Extravascular, AucMethod::Linear, std::nullopt, {},
         {7, 8, 9},
         {
          {"Cmax", 4.2},
          {"Tmax", 60.0},
          {"Tlast", 300.0},
          {"Clast", 0.66},
          {"Lambda_z", 0.007379325610061678},
          {"Lambda_z_lower", 180.0},
          {"Lambda_z_upper", 300.0},
          {"No_points_lambda_z", 3},
          {"Rsq", 0.9999058503015313},
          {"Rsq_adjusted", 0.9998117006030627},
          {"HL_Lambda_z", 93.93096567182808},
          {"AUClast", 579.5},
          {"AUCall", 619.1},
          {"AUCINF_obs", 668.9390673180342},
          {"AUCINF_pred", 668.717489668707},
          {"AUC_Percentage_Extrap_obs", 13.370286127347994},
          {"AUMClast", 69098.0},
          {"AUMCINF_obs", 108049.9425631676},
          {"MRTlast", 119.23727351164797},
          {"MRTINF_obs", 161.5243418154218},
          {"Cl_obs", "no dose"},
          {"Vz_obs", "no dose"},
          {"Vss_obs", "for an IV bolus only"},
          {"Tlag", 10.0},
          {"C0", "for an IV bolus only"},
          {"Lambda_z_intercept", 1.7958017506082193},
          {"Span", 1.277533975528909},
         }},
        {"TieOfTheBestFit", TieRows, NcaRoute::Extravascular, AucMethod::Linear, 1000, {},
         {4, 5, 6, 7, 8},
         {
          {"Cmax", 12.0},
          {"Tmax", 20.0},
          {"Tlast", 140.0},
          {"Clast", 2.45},
          {"Lambda_z", 0.015041320243526163},
          {"Lambda_z_lower", 60.0},
          {"Lambda_z_upper", 140.0},
          {"No_points_lambda_z", 5},
          {"Rsq", 0.9999716118279977},
          {"Rsq_adjusted", 0.9999621491039968},
          {"HL_Lambda_z", 46.082868347828594},
          {"AUClast", 963.5},
          {"AUCall", 963.5},
          {"AUCINF_obs", 1126.3846378066107},
          {"AUCINF_pred", 1126.1433691090454},
          {"AUC_Percentage_Extrap_obs", 14.460836231200124},
          {"AUMClast", 53410.0},
          {"AUMCINF_obs", 87042.99428614622},
          {"MRTlast", 55.433316035288016},
          {"MRTINF_obs", 77.2764394724377},
          {"Cl_obs", 0.8877961989496613},
          {"Vz_obs", 59.02382135183724},
          {"Vss_obs", "for an IV bolus only"},
          {"Tlag", 0.0},
          {"C0", "for an IV bolus only"},
          {"Lambda_z_intercept", 3.0003905361673313},
          {"Span", 1.7360030499006378},
         }},
        {"HandChosenPoints", TieRows, NcaRoute::Extravascular, AucMethod::Linear, 1000, {{4, 3, 6, 4}},
         {3, 4, 6},
         {
          {"Cmax", 12.0},
          {"Tmax", 20.0},
          {"Tlast", 140.0},
          {"Clast", 2.45},
          {"Lambda_z", 0.015653267882933364},
          {"Lambda_z_lower", 40.0},
          {"Lambda_z_upper", 100.0},
          {"No_points_lambda_z", 3},
          {"Rsq", 0.9989845933581414},
          {"Rsq_adjusted", 0.9979691867162828},
          {"HL_Lambda_z", 44.28130827018416},
          {"AUClast", 963.5},
          {"AUCall", 963.5},
          {"AUCINF_obs", 1120.0168384214019},
          {"AUCINF_pred", 1115.301039524137},
          {"AUC_Percentage_Extrap_obs", 13.974507619189295},
          {"AUMClast", 53410.0},
          {"AUMCINF_obs", 85321.34542366205},
          {"MRTlast", 55.433316035288016},
          {"MRTINF_obs", 76.17862740699282},
          {"Cl_obs", 0.8928437195725034},
          {"Vz_obs", 57.038806608935886},
          {"Vss_obs", "for an IV bolus only"},
          {"Tlag", 0.0},
          {"C0", "for an IV bolus only"},
          {"Lambda_z_intercept", 3.0569526431510887},
          {"Span", 1.354973516904867},
         }},
        {"HandChosenPointNotPositive", TieWithAGapRows, NcaRoute::Extravascular, AucMethod::Linear, 1000, {{5, 6, 7, 8}},
         {},
         {
          {"Cmax", 12.0},
          {"Tmax", 20.0},
          {"Tlast", 140.0},
          {"Clast", 2.45},
          {"Lambda_z", "a chosen point is not a positive concentration after the dose"},
          {"Lambda_z_lower", "a chosen point is not a positive concentration after the dose"},
          {"Lambda_z_upper", "a chosen point is not a positive concentration after the dose"},
          {"No_points_lambda_z", "a chosen point is not a positive concentration after the dose"},
          {"Rsq", "a chosen point is not a positive concentration after the dose"},
          {"Rsq_adjusted", "a chosen point is not a positive concentration after the dose"},
          {"HL_Lambda_z", "a chosen point is not a positive concentration after the dose"},
          {"AUClast", 967.2},
          {"AUCall", 967.2},
          {"AUCINF_obs", "a chosen point is not a positive concentration after the dose"},
          {"AUCINF_pred", "a chosen point is not a positive concentration after the dose"},
          {"AUC_Percentage_Extrap_obs", "a chosen point is not a positive concentration after the dose"},
          {"AUMClast", 53238.0},
          {"AUMCINF_obs", "a chosen point is not a positive concentration after the dose"},
          {"MRTlast", 55.04342431761786},
          {"MRTINF_obs", "a chosen point is not a positive concentration after the dose"},
          {"Cl_obs", "a chosen point is not a positive concentration after the dose"},
          {"Vz_obs", "a chosen point is not a positive concentration after the dose"},
          {"Vss_obs", "for an IV bolus only"},
          {"Tlag", 0.0},
          {"C0", "for an IV bolus only"},
          {"Lambda_z_intercept", "a chosen point is not a positive concentration after the dose"},
          {"Span", "a chosen point is not a positive concentration after the dose"},
         }},
        {"HandChosenTooFew", TieRows, NcaRoute::Extravascular, AucMethod::Linear, 1000, {{7, 8, 8}},
         {},
         {
          {"Cmax", 12.0},
          {"Tmax", 20.0},
          {"Tlast", 140.0},
          {"Clast", 2.45},
          {"Lambda_z", "fewer than 3 points for λz"},
          {"Lambda_z_lower", "fewer than 3 points for λz"},
          {"Lambda_z_upper", "fewer than 3 points for λz"},
          {"No_points_lambda_z", "fewer than 3 points for λz"},
          {"Rsq", "fewer than 3 points for λz"},
          {"Rsq_adjusted", "fewer than 3 points for λz"},
          {"HL_Lambda_z", "fewer than 3 points for λz"},
          {"AUClast", 963.5},
          {"AUCall", 963.5},
          {"AUCINF_obs", "fewer than 3 points for λz"},
          {"AUCINF_pred", "fewer than 3 points for λz"},
          {"AUC_Percentage_Extrap_obs", "fewer than 3 points for λz"},
          {"AUMClast", 53410.0},
          {"AUMCINF_obs", "fewer than 3 points for λz"},
          {"MRTlast", 55.433316035288016},
          {"MRTINF_obs", "fewer than 3 points for λz"},
          {"Cl_obs", "fewer than 3 points for λz"},
          {"Vz_obs", "fewer than 3 points for λz"},
          {"Vss_obs", "for an IV bolus only"},
          {"Tlag", 0.0},
          {"C0", "for an IV bolus only"},
          {"Lambda_z_intercept", "fewer than 3 points for λz"},
          {"Span", "fewer than 3 points for λz"},
         }},
        {"BolusSeenOnlyAtTheDoseTime", DoseTimeOnlyRows, NcaRoute::IvBolus, AucMethod::LinearUpLogDown, 1000, {},
         {},
         {
          {"Cmax", 50.0},
          {"Tmax", 0.0},
          {"Tlast", 0.0},
          {"Clast", 50.0},
          {"Lambda_z", "fewer than 3 points for λz"},
          {"Lambda_z_lower", "fewer than 3 points for λz"},
          {"Lambda_z_upper", "fewer than 3 points for λz"},
          {"No_points_lambda_z", "fewer than 3 points for λz"},
          {"Rsq", "fewer than 3 points for λz"},
          {"Rsq_adjusted", "fewer than 3 points for λz"},
          {"HL_Lambda_z", "fewer than 3 points for λz"},
          {"AUClast", 0.0},
          {"AUCall", 0.0},
          {"AUCINF_obs", "fewer than 3 points for λz"},
          {"AUCINF_pred", "fewer than 3 points for λz"},
          {"AUC_Percentage_Extrap_obs", "fewer than 3 points for λz"},
          {"AUMClast", 0.0},
          {"AUMCINF_obs", "fewer than 3 points for λz"},
          {"MRTlast", "Invalid floating point operation"},
          {"MRTINF_obs", "fewer than 3 points for λz"},
          {"Cl_obs", "fewer than 3 points for λz"},
          {"Vz_obs", "fewer than 3 points for λz"},
          {"Vss_obs", "fewer than 3 points for λz"},
          {"Tlag", "for an extravascular dose only"},
          {"C0", 50.0},
          {"Lambda_z_intercept", "fewer than 3 points for λz"},
          {"Span", "fewer than 3 points for λz"},
         }},
        {"TwoPointsAfterTmax", TwoAfterTmaxRows, NcaRoute::Extravascular, AucMethod::Linear, 1000, {},
         {},
         {
          {"Cmax", 3.0},
          {"Tmax", 60.0},
          {"Tlast", 120.0},
          {"Clast", 1.0},
          {"Lambda_z", "fewer than 3 points for λz"},
          {"Lambda_z_lower", "fewer than 3 points for λz"},
          {"Lambda_z_upper", "fewer than 3 points for λz"},
          {"No_points_lambda_z", "fewer than 3 points for λz"},
          {"Rsq", "fewer than 3 points for λz"},
          {"Rsq_adjusted", "fewer than 3 points for λz"},
          {"HL_Lambda_z", "fewer than 3 points for λz"},
          {"AUClast", 195.0},
          {"AUCall", 195.0},
          {"AUCINF_obs", "fewer than 3 points for λz"},
          {"AUCINF_pred", "fewer than 3 points for λz"},
          {"AUC_Percentage_Extrap_obs", "fewer than 3 points for λz"},
          {"AUMClast", 13500.0},
          {"AUMCINF_obs", "fewer than 3 points for λz"},
          {"MRTlast", 69.23076923076923},
          {"MRTINF_obs", "fewer than 3 points for λz"},
          {"Cl_obs", "fewer than 3 points for λz"},
          {"Vz_obs", "fewer than 3 points for λz"},
          {"Vss_obs", "for an IV bolus only"},
          {"Tlag", 0.0},
          {"C0", "for an IV bolus only"},
          {"Lambda_z_intercept", "fewer than 3 points for λz"},
          {"Span", "fewer than 3 points for λz"},
         }},
        {"RisingTail", RisingTailRows, NcaRoute::Extravascular, AucMethod::Linear, 1000, {},
         {},
         {
          {"Cmax", 4.0},
          {"Tmax", 30.0},
          {"Tlast", 150.0},
          {"Clast", 3.2},
          {"Lambda_z", "λz ≤ 0"},
          {"Lambda_z_lower", "λz ≤ 0"},
          {"Lambda_z_upper", "λz ≤ 0"},
          {"No_points_lambda_z", "λz ≤ 0"},
          {"Rsq", "λz ≤ 0"},
          {"Rsq_adjusted", "λz ≤ 0"},
          {"HL_Lambda_z", "λz ≤ 0"},
          {"AUClast", 441.0},
          {"AUCall", 441.0},
          {"AUCINF_obs", "λz ≤ 0"},
          {"AUCINF_pred", "λz ≤ 0"},
          {"AUC_Percentage_Extrap_obs", "λz ≤ 0"},
          {"AUMClast", 35460.0},
          {"AUMCINF_obs", "λz ≤ 0"},
          {"MRTlast", 80.40816326530613},
          {"MRTINF_obs", "λz ≤ 0"},
          {"Cl_obs", "λz ≤ 0"},
          {"Vz_obs", "λz ≤ 0"},
          {"Vss_obs", "for an IV bolus only"},
          {"Tlag", 0.0},
          {"C0", "for an IV bolus only"},
          {"Lambda_z_intercept", "λz ≤ 0"},
          {"Span", "λz ≤ 0"},
         }},
        {"EveryValueBelowTheLimit", AllBelowTheLimitRows, NcaRoute::Extravascular, AucMethod::Linear, 1000, {},
         {},
         {
          {"Cmax", 0.0},
          {"Tmax", 0.0},
          {"Tlast", "no positive concentration"},
          {"Clast", "no positive concentration"},
          {"Lambda_z", "fewer than 3 points for λz"},
          {"Lambda_z_lower", "fewer than 3 points for λz"},
          {"Lambda_z_upper", "fewer than 3 points for λz"},
          {"No_points_lambda_z", "fewer than 3 points for λz"},
          {"Rsq", "fewer than 3 points for λz"},
          {"Rsq_adjusted", "fewer than 3 points for λz"},
          {"HL_Lambda_z", "fewer than 3 points for λz"},
          {"AUClast", "no positive concentration"},
          {"AUCall", 0.0},
          {"AUCINF_obs", "no positive concentration"},
          {"AUCINF_pred", "no positive concentration"},
          {"AUC_Percentage_Extrap_obs", "no positive concentration"},
          {"AUMClast", "no positive concentration"},
          {"AUMCINF_obs", "no positive concentration"},
          {"MRTlast", "no positive concentration"},
          {"MRTINF_obs", "no positive concentration"},
          {"Cl_obs", "no positive concentration"},
          {"Vz_obs", "no positive concentration"},
          {"Vss_obs", "for an IV bolus only"},
          {"Tlag", "no positive concentration"},
          {"C0", "for an IV bolus only"},
          {"Lambda_z_intercept", "fewer than 3 points for λz"},
          {"Span", "fewer than 3 points for λz"},
         }},
    };
    // Two bolus cases differ just in their value at time 0, measured as 50 or carried back as 31 *
    // 31 / 22.5 = 42.71. Their AUClast differs by 10 * (50 - 42.71) / 2 = 36.44, while AUMClast is
    // the same because that point enters the moment with t = 0. In
    // "BelowTheLimitBeforeAndAfterTmax" AUCall exceeds AUClast by 0.66 * 120 / 2 = 39.6: the
    // triangle runs from 300 to the measured zero at 420 and passes over the BLQ at 360.
    return cases;
}

// The fixture has no state of its own; what a test needs is in its WorkedCase.
class NcaWorkedCaseTest : public ::testing::TestWithParam<WorkedCase> {};

// Runs one case in two passes of checking: first the rows chosen for λz, then the figures by name.
// A wrong choice of rows shows up in both, as most of the terminal figures follow from λz, so the
// first message is the one to read.
TEST_P(NcaWorkedCaseTest, GivesTheScriptsFigures)
{
    const WorkedCase& c = GetParam();
    // The options are a temporary with a view into `c`; the case itself lives in the static table,
    // so the view is valid for the whole call.
    const NcaResult result = ComputeNca(c.rows, OptionsOf(c));
    // Compares the order too: the rows have to come back in order of time, whatever order they
    // were chosen in. For cases without λz both lists are empty.
    EXPECT_THAT(result.lambdaZRows, ElementsAreArray(c.lambdaZRows));
    // One flag for each figure, all false at first, indexed by the enumerator's number. It records
    // which figures the case mentions.
    std::vector<bool> seen(NcaFigureCount);
    for (const Expected& expected : c.figures) {
        const std::optional<NcaFigure> figure = FigureNamed(expected.figure);
        // An ASSERT, because the optional is dereferenced in the next lines. It ends the case at a
        // name that no figure has, and prints that name.
        ASSERT_TRUE(figure) << expected.figure;
        seen[static_cast<std::size_t>(*figure)] = true;
        // An EXPECT, so the loop goes on and one run lists all the figures that differ.
        EXPECT_TRUE(Matches(result[*figure], expected)) << expected.figure;
    }
    // Closes the gap that the loop leaves open, since it visits only what the case lists. A figure
    // added to NcaFigure without an entry in the table fails here, and so does a name entered
    // twice in place of another.
    EXPECT_THAT(seen, ::testing::Each(true)) << "every figure has its expected value";
}

// Each entry of the table becomes a test of its own, such as
// `Profiles/NcaWorkedCaseTest.GivesTheScriptsFigures/Bolus`, so a single case can be run through a
// gtest filter. The lambda replaces the default suffix, the case's index, which would shift
// whenever a case is inserted.
INSTANTIATE_TEST_SUITE_P(Profiles, NcaWorkedCaseTest, ::testing::ValuesIn(WorkedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kinora
