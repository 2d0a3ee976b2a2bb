#include "core/incremental_error.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace kinora {

IncrementalError::IncrementalError(ModelKind model, FitCriterion criterion, const Experiment& experiment)
    : experiment_(experiment), score_(ScoreFor(model, criterion))
{
    const int n = std::max(experiment.PointCount, 0);
    points_.count = n;
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        points_.time.push_back(experiment.PointTime[at]);
        points_.conc.push_back(experiment.PointConc[at]);
        points_.weight.push_back(experiment.PointWeight[at]);
    }
    for (auto& values : kept_)
        for (Decays& decays : values)
            decays.at.resize(static_cast<std::size_t>(n));
}

IncrementalError::Decays& IncrementalError::FindElsewhere(int r, double rate)
{
    std::array<Decays, KeptValues>& values = kept_[r];
    int found = -1;
    int oldest = -1;
    for (int s = 0; s < KeptValues && found < 0; ++s) {
        if (s == last_[r])
            continue;
        if (values[s].complete && SameValue(values[s].rate, rate))
            found = s;
        else if (oldest < 0 || values[s].lastUse < values[oldest].lastUse)
            oldest = s;
    }
    if (found < 0) {
        found = oldest;
        values[found].rate = rate;
        values[found].complete = false;
    }
    values[last_[r]].lastUse = ++uses_;
    last_[r] = found;
    return values[found];
}

namespace {

// The operations of Real without its checks: a step that Real would fail gives an infinite or
// not-a-number result instead. It has no comparison, so that no largest deviation is ever formed in it.
class Unchecked {
public:
    constexpr Unchecked(double v = 0.0) : v_(v) {}  // NOLINT: converts as Real does
    constexpr double value() const { return v_; }

    friend Unchecked operator+(Unchecked a, Unchecked b) { return a.v_ + b.v_; }
    friend Unchecked operator-(Unchecked a, Unchecked b) { return a.v_ - b.v_; }
    friend Unchecked operator*(Unchecked a, Unchecked b) { return a.v_ * b.v_; }
    friend Unchecked operator/(Unchecked a, Unchecked b) { return a.v_ / b.v_; }
    friend Unchecked operator-(Unchecked a) { return -a.v_; }

private:
    double v_;
};

Unchecked Abs(Unchecked x) { return std::fabs(x.value()); }
Unchecked Sqr(Unchecked x) { return x * x; }

// The exponential of one rate at t as Decay forms it; where Decay would fail, an infinite or
// not-a-number value (an exponent beyond range would otherwise give a quiet 0 or infinity).
Unchecked UncheckedDecay(double rate, double t)
{
    const double exponent = (-Unchecked(rate) * t).value();
    return std::isfinite(exponent) ? std::exp(exponent) : std::numeric_limits<double>::quiet_NaN();
}

// The sums of relative errors and of squares are scored unchecked: every step that fails in Real
// arithmetic leaves a sum that is not finite, which sends the trial to the whole, checked evaluation to
// raise its fault. A largest deviation would pass over a not-a-number term, so it is checked as it goes.
template <FitCriterion Criterion>
using PointArithmetic = std::conditional_t<Criterion == FitCriterion::Chebyshev, Real, Unchecked>;

// The score over the points, with the exponentials of the rates in `Forming` (bit r for rate r) formed
// and kept at their points, and those of the other rates taken from where they were kept.
template <ModelKind Kind, FitCriterion Criterion, unsigned Forming>
double ScorePoints(const IncrementalError::Points& e, const ParameterSet& trial,
                   const std::array<double*, CurveRates.size()>& kept)
{
    using Number = PointArithmetic<Criterion>;
    constexpr int rates = CurveRateCount(Kind);
    const int n = e.count;
    const double* const times = e.time.data();
    const double* const concs = e.conc.data();
    const double* const weights = e.weight.data();
    double err = 0.0;
    for (int i = 0; i < n; ++i) {
        const auto decay = [&](int r) -> Number {
            if (r >= rates)
                return Number();
            if (Forming & (1u << r)) {
                const double rate = trial[CurveRates[r]];
                if constexpr (std::is_same_v<Number, Real>)
                    kept[r][i] = Decay(rate, times[i]).value();
                else
                    kept[r][i] = UncheckedDecay(rate, times[i]).value();
            }
            return kept[r][i];
        };
        const double computed = CurveFrom<Kind, Number>(decay(0), decay(1), decay(2), trial);
        err = Accumulate<Criterion, Number>(err, computed, concs[i], weights[i]);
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
    std::array<Decays*, CurveRates.size()> decays{};
    std::array<double*, CurveRates.size()> kept{};
    unsigned forming = 0;
    for (int r = 0; r < rates; ++r) {
        decays[r] = &self.Find(r, trial[CurveRates[r]]);
        kept[r] = decays[r]->at.data();
        if (!decays[r]->complete)
            forming |= 1u << r;
    }
    const double err = scores[forming](self.points_, trial, kept);
    if (!std::isfinite(err)) [[unlikely]]
        return WeightedErrorOf<Kind, Criterion>(self.experiment_, trial);
    for (int r = 0; r < rates; ++r)
        decays[r]->complete = true;
    return err;
}

// Every model and criterion has its own loop, as the whole evaluation has.
IncrementalError::Score IncrementalError::ScoreFor(ModelKind model, FitCriterion criterion)
{
    return ChooseByModelAndCriterion<ScoreEntry, Score>(model, criterion,
                                                        &NoScore<IncrementalError&, const ParameterSet&>);
}

}  // namespace kinora
