/*
 * Lets a running search process window events now and then, and tells it whether to continue.
 */
#include "panel/search_events.h"

#include <QCoreApplication>

namespace kinora {

SearchEventPump::SearchEventPump(Clock::duration interval) : interval_(interval), next_(Clock::now() + interval) {}

SearchControl SearchEventPump::operator()()
{
    // With a positive interval the clock is read on calls 1, 33, 65 and so on.
    if (!abandoned_ && callsToClockRead_-- == 0) {
        callsToClockRead_ = interval_ > Clock::duration::zero() ? CallsPerClockRead - 1 : 0;
        if (Clock::now() >= next_) {
            QCoreApplication::processEvents();
            next_ = Clock::now() + interval_;
        }
    }
    return abandoned_ ? SearchControl::Abandon : SearchControl::Continue;
}

}  // namespace kinora
