#pragma once
// The callback through which a running search lets the windows process their pending events.

#include <chrono>

#include "core/second_approximation.h"

namespace kinora {

class SearchEventPump {
public:
    using Clock = std::chrono::steady_clock;

    // Processing the events costs far more than a trial of the search, so they are processed only
    // when `interval` has passed since the last time; the windows still repaint many times a second.
    static constexpr std::chrono::milliseconds DefaultInterval{5};
    explicit SearchEventPump(Clock::duration interval = DefaultInterval);

    // The search's event callback.
    SearchControl operator()();

    // The user has confirmed the exit: the next call ends the search.
    void Abandon() { abandoned_ = true; }
    bool Abandoned() const { return abandoned_; }

private:
    // Even reading the clock costs a fair part of a trial, so it is read only every few calls.
    static constexpr unsigned CallsPerClockRead = 32;

    Clock::duration interval_;
    Clock::time_point next_;
    unsigned callsToClockRead_ = 0;
    bool abandoned_ = false;
};

}  // namespace kinora
