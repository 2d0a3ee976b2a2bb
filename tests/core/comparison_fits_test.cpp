// The fits of a comparison: the plan, and each fit with its statistics and its derived quantities as
// far as the dose and the MRT start allow.
#include <gtest/gtest.h>

#include "core/comparison_fits.h"
#include "core/pk_parameters.h"
#include "tests/core/core_test_support.h"

namespace kinora::test {
namespace {

ComparisonRequest Sample(std::string dose, std::string mrt)
{
    ComparisonRequest request;
    request.table = SampleTable();
    request.model = ModelKind::TwoCompartmentAbsorption;
    request.criterion = FitCriterion::LeastSquares;
    request.doseText = std::move(dose);
    request.mrtStartText = std::move(mrt);
    return request;
}

TEST(ComparisonFitsTest, ThePlanIsEveryModelThenThePanelsModelUnderTheOtherCriteria)
{
    using M = ModelKind;
    using C = FitCriterion;
    ComparisonRequest request = Sample("100000", "480");
    EXPECT_EQ(ComparisonPlan(request),
              (std::vector<std::pair<M, C>>{{M::OneCompartment, C::LeastSquares},
                                            {M::OneCompartmentAbsorption, C::LeastSquares},
                                            {M::TwoCompartment, C::LeastSquares},
                                            {M::TwoCompartmentAbsorption, C::LeastSquares},
                                            {M::TwoCompartmentAbsorption, C::RelativeError},
                                            {M::TwoCompartmentAbsorption, C::Chebyshev}}));
    request.model.reset();
    EXPECT_EQ(ComparisonPlan(request).size(), 4u);
}

TEST(ComparisonFitsTest, QuantitiesAsTheReportComputesThemAsFarAsTheDoseAndMrtStartAllow)
{
    const ModelKind model = ModelKind::TwoCompartmentAbsorption;
    const ComparisonFit fit = FitForComparison(Sample("100000", "480"), model, FitCriterion::LeastSquares);
    ASSERT_TRUE(fit.Ok());
    ASSERT_TRUE(fit.statistics.has_value());
    EXPECT_EQ(fit.fit.state.params, FitOnFreshPanel(SampleTable(), '.', model, FitCriterion::LeastSquares).state.params);
    struct Collected final : PkParameterSink {
        void Receive(PkQuantity q, double v) override { values.emplace_back(q, v); }
        std::vector<std::pair<PkQuantity, double>> values;
    } expected;
    ComputePkParameters(model, fit.fit.state.params, 240, 100000, [] { return ParseMrtStartTime("480"); }, expected);
    EXPECT_EQ(fit.quantities, expected.values);
    EXPECT_EQ(fit.quantities.size(), PkQuantities(model).size());

    // An MRT start that is no number stops the quantities where the report stops; a dose that is none
    // leaves them all out. The statistics stand either way.
    const ComparisonFit badMrt = FitForComparison(Sample("100000", "x"), model, FitCriterion::LeastSquares);
    EXPECT_EQ(badMrt.quantities.size(), PkQuantities(model).size() - 1);
    const ComparisonFit noDose = FitForComparison(Sample("", "480"), model, FitCriterion::LeastSquares);
    EXPECT_TRUE(noDose.quantities.empty());
    EXPECT_TRUE(noDose.statistics.has_value());
    EXPECT_EQ(EstimatesOf(noDose).coefficients[static_cast<std::size_t>(Parameter::K)], noDose.fit.state.params.ParamK);
}

}  // namespace
}  // namespace kinora::test
