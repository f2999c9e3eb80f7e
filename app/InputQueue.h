#pragma once
// The viewer's presses and clicks in the order they came, between the
// window procedure that takes them and the pass of the main loop that acts
// on them: a key pressed while a frame is drawn, during the loading bar or
// during a seek's lead-in is acted on later, never lost. Pointer moves are
// not queued (a moving mouse sends hundreds): the last place is kept.
// Fixed capacity, allocated with the window: queuing never allocates.

#include "platform/Display.h"

#include <array>
#include <cstddef>

namespace app {

class InputQueue {
public:
    // Far more than a hand can press between two passes, or during the
    // loading; beyond it the newest are dropped.
    static constexpr std::size_t capacity = 256;

    bool push(const platform::DisplayEvent& event)
    {
        if (count_ == events_.size())
            return false;
        events_[(first_ + count_) % events_.size()] = event;
        ++count_;
        return true;
    }

    bool take(platform::DisplayEvent& event)
    {
        if (count_ == 0)
            return false;
        event = events_[first_];
        first_ = (first_ + 1) % events_.size();
        --count_;
        return true;
    }

    bool empty() const { return count_ == 0; }

    // The pointer's last place (drawable pixels from the top left), and
    // whether it moved since the last look.
    void movePointer(int x, int y)
    {
        pointerX_ = x;
        pointerY_ = y;
        pointerMoved_ = true;
    }
    bool takePointerMove(int& x, int& y)
    {
        x = pointerX_;
        y = pointerY_;
        const bool moved = pointerMoved_;
        pointerMoved_ = false;
        return moved;
    }

private:
    std::array<platform::DisplayEvent, capacity> events_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    int pointerX_ = 0;
    int pointerY_ = 0;
    bool pointerMoved_ = false;
};

} // namespace app
