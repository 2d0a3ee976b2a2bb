#pragma once
// The weighted error of a run of trial parameter sets that differ from one another in one parameter at
// a time, as the coordinate search forms them. The exponentials of each rate are kept, point by point,
// for the last few values that rate took, so a trial that changes an amplitude forms no exponential at
// all and one that changes a rate forms that rate's alone.
//
// Every score equals WeightedError of the same trial bit for bit and fails with the same fault at the
// same point: a kept exponential is the very value the whole evaluation forms from the same rate and
// time, the rest is formed as it forms it, operation by operation in the same order, and a trial in
// which any step would fail is scored again by the whole evaluation, which raises that fault.

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "core/experiment.h"
#include "core/model.h"

namespace kinora {

class IncrementalError {
public:
    // The points are copied: `experiment` is only read again for a trial scored whole, and must not
    // change while this lives.
    IncrementalError(ModelKind model, FitCriterion criterion, const Experiment& experiment);
    IncrementalError(const IncrementalError&) = delete;
    IncrementalError& operator=(const IncrementalError&) = delete;

    double operator()(const ParameterSet& trial) { return score_(*this, trial); }

    // The exponentials of one rate at every point, for one value of that rate.
    struct Decays {
        double rate = 0;
        bool complete = false;  // formed at every point by a score that came out sound
        std::uint64_t lastUse = 0;  // when it was last left for another slot
        std::vector<double> at;  // one per point
    };

    // The points as the scores read them, side by side.
    struct Points {
        std::vector<double> time, conc, weight;
        int count = 0;
    };

    // Three values per rate: the one a parameter's turn starts from and its trials either way, so that
    // an undone trial that lands back on the starting value finds its exponentials still there.
    static constexpr int KeptValues = 3;

private:
    using Score = double (*)(IncrementalError&, const ParameterSet&);
    template <ModelKind Kind, FitCriterion Criterion>
    static double ScoreOf(IncrementalError& self, const ParameterSet& trial);
    template <ModelKind Kind, FitCriterion Criterion>
    struct ScoreEntry {
        static constexpr Score function = &ScoreOf<Kind, Criterion>;
    };
    static Score ScoreFor(ModelKind model, FitCriterion criterion);

    // The kept exponentials of rate `r` at `rate`, or the least recently used slot to form them in,
    // marked incomplete. A rate the trial left alone is found in the slot it was last found in.
    Decays& Find(int r, double rate)
    {
        Decays& last = kept_[r][last_[r]];
        if (last.complete && SameValue(last.rate, rate)) [[likely]]
            return last;
        return FindElsewhere(r, rate);
    }
    Decays& FindElsewhere(int r, double rate);

    static bool SameValue(double a, double b)
    {
        // matched by their bits, so that kept exponentials are only ever those of the very same value
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    }

    const Experiment& experiment_;
    Points points_;
    Score score_;
    std::uint64_t uses_ = 0;
    std::array<std::array<Decays, KeptValues>, CurveRates.size()> kept_{};
    std::array<int, CurveRates.size()> last_{};  // per rate, the slot it was last found in
};

}  // namespace kinora
