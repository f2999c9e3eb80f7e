#pragma once
// The viewer's presses and clicks in the order they came, between the
// window procedure that takes them and the pass of the main loop that acts
// on them: a key pressed while a frame is drawn, during the loading bar or
// during a seek's lead-in is acted on later, never lost. Pointer moves are
// not queued (a moving mouse sends hundreds): the last place is kept.
// Fixed capacity, allocated with the window: queuing never allocates.

#include "platform/Display.h"
#include "platform/PostedEvents.h"

#include <cstddef>

namespace app {

class InputQueue {
public:
    // Far more than a hand can press between two passes, or during the
    // loading; beyond it the newest are dropped.
    static constexpr std::size_t capacity = 256;

    // False when the queue is full: the event is then dropped.
    bool push(const platform::DisplayEvent& event) { return events_.post(event); }
    bool take(platform::DisplayEvent& event) { return events_.take(event); }
    bool empty() const { return !events_.waiting(); }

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
    platform::FixedEventQueue<capacity> events_;
    int pointerX_ = 0;
    int pointerY_ = 0;
    bool pointerMoved_ = false;
};

} // namespace app
