#pragma once
// Events the program posts to its own queue (the quit message, and events a
// test injects). Fixed capacity: posting never allocates.

#include "platform/Display.h"

#include <array>
#include <cstddef>

namespace platform {

class PostedEvents {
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
    std::array<DisplayEvent, 64> events_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

} // namespace platform
