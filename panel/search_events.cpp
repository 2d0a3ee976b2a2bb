#include "search_events.h"

#include <QCoreApplication>

namespace kinora {

SearchEventPump::SearchEventPump(Clock::duration interval) : interval_(interval), next_(Clock::now() + interval) {}

SearchControl SearchEventPump::operator()()
{
    if (!abandoned_) {
        const Clock::time_point now = Clock::now();
        if (now >= next_) {
            QCoreApplication::processEvents();
            next_ = Clock::now() + interval_;
        }
    }
    return abandoned_ ? SearchControl::Abandon : SearchControl::Continue;
}

}  // namespace kinora
