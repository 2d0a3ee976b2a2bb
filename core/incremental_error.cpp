#include "incremental_error.h"

#include <bit>
#include <utility>

namespace kinora {

namespace {

// Rates are matched by their bits, so that kept exponentials are only ever those of the very same value.
bool SameValue(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

}  // namespace

IncrementalError::IncrementalError(ModelKind model, FitCriterion criterion, const Experiment& experiment)
    : experiment_(experiment), score_(ScoreFor(model, criterion))
{
}

IncrementalError::Decays& IncrementalError::Find(int r, double rate)
{
    std::array<Decays, KeptValues>& values = kept_[r];
    Decays* oldest = &values[0];
    for (Decays& d : values) {
        if (d.complete && SameValue(d.rate, rate)) {
            d.lastUse = ++uses_;
            return d;
        }
        if (d.lastUse < oldest->lastUse)
            oldest = &d;
    }
    oldest->rate = rate;
    oldest->complete = false;
    oldest->lastUse = ++uses_;
    ++formed_;
    return *oldest;
}

namespace {

// The score over the points, with the exponentials of the rates in `Forming` (bit r for rate r) formed
// and kept at their points, and those of the other rates taken from where they were kept.
template <ModelKind Kind, FitCriterion Criterion, unsigned Forming>
double ScorePoints(const Experiment& e, const ParameterSet& trial, const std::array<double*, 3>& kept)
{
    constexpr int rates = CurveRateCount(Kind);
    const int n = e.PointCount;
    double err = 0.0;
    for (int i = 0; i < n; ++i) {
        const auto decay = [&](int r) -> Real {
            if (r >= rates)
                return Real();
            if (Forming & (1u << r))
                kept[r][i] = Decay(trial[CurveRates[r]], e.PointTime[i]).value();
            return kept[r][i];
        };
        const double computed = CurveFrom<Kind>(decay(0), decay(1), decay(2), trial);
        err = Accumulate<Criterion>(err, computed, e.PointConc[i], e.PointWeight[i]);
    }
    return err;
}

template <ModelKind Kind, FitCriterion Criterion, unsigned... Forming>
constexpr auto PointScores(std::integer_sequence<unsigned, Forming...>)
{
    return std::array{&ScorePoints<Kind, Criterion, Forming>...};
}

}  // namespace

template <ModelKind Kind, FitCriterion Criterion>
double IncrementalError::ScoreOf(IncrementalError& self, const ParameterSet& trial)
{
    constexpr int rates = CurveRateCount(Kind);
    // One loop for every set of rates to form: mostly none, or the one rate the trial changed.
    static constexpr auto scores =
        PointScores<Kind, Criterion>(std::make_integer_sequence<unsigned, 1u << rates>());
    std::array<Decays*, 3> decays{};
    std::array<double*, 3> kept{};
    unsigned forming = 0;
    for (int r = 0; r < rates; ++r) {
        decays[r] = &self.Find(r, trial[CurveRates[r]]);
        kept[r] = decays[r]->at.data();
        if (!decays[r]->complete)
            forming |= 1u << r;
    }
    const double err = scores[forming](self.experiment_, trial, kept);
    for (int r = 0; r < rates; ++r)
        decays[r]->complete = true;
    return err;
}

namespace {

double NoScore(IncrementalError&, const ParameterSet&) { return 0.0; }

}  // namespace

// Every model and criterion has its own loop, as the whole evaluation has.
IncrementalError::Score IncrementalError::ScoreFor(ModelKind model, FitCriterion criterion)
{
    using M = ModelKind;
    using C = FitCriterion;
    static constexpr std::array<std::array<Score, FitCriterionCount>, ModelKindCount> scores = {{
        {&ScoreOf<M::OneCompartment, C::RelativeError>, &ScoreOf<M::OneCompartment, C::LeastSquares>,
         &ScoreOf<M::OneCompartment, C::Chebyshev>},
        {&ScoreOf<M::OneCompartmentAbsorption, C::RelativeError>, &ScoreOf<M::OneCompartmentAbsorption, C::LeastSquares>,
         &ScoreOf<M::OneCompartmentAbsorption, C::Chebyshev>},
        {&ScoreOf<M::TwoCompartment, C::RelativeError>, &ScoreOf<M::TwoCompartment, C::LeastSquares>,
         &ScoreOf<M::TwoCompartment, C::Chebyshev>},
        {&ScoreOf<M::TwoCompartmentAbsorption, C::RelativeError>, &ScoreOf<M::TwoCompartmentAbsorption, C::LeastSquares>,
         &ScoreOf<M::TwoCompartmentAbsorption, C::Chebyshev>},
    }};
    const auto m = static_cast<std::size_t>(model);
    const auto c = static_cast<std::size_t>(criterion);
    return m < scores.size() && c < FitCriterionCount ? scores[m][c] : &NoScore;
}

}  // namespace kinora
