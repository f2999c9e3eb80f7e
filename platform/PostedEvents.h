#pragma once
// Events kept in the order they came, at a fixed capacity: posting never
// allocates. The program's own queue (the quit message, events a test
// injects) is one; the viewer's presses between two passes another.

#include "platform/Display.h"

#include <array>
#include <cstddef>

namespace platform {

template <std::size_t Capacity>
class FixedEventQueue {
public:
    // False when the queue is full; the event is then dropped.
    bool post(const DisplayEvent& event)
    {
        if (count_ == events_.size())
            return false;
        events_[(first_ + count_) % events_.size()] = event;
        ++count_;
        return true;
    }

    bool waiting() const { return count_ != 0; }

    bool take(DisplayEvent& event)
    {
        if (count_ == 0)
            return false;
        event = events_[first_];
        first_ = (first_ + 1) % events_.size();
        --count_;
        return true;
    }

private:
    std::array<DisplayEvent, Capacity> events_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

using PostedEvents = FixedEventQueue<64>;

} // namespace platform
