#pragma once
// The table of 256 key flags, indexed by Win32 virtual-key code: the window
// procedure sets and clears entries, the main loop polls Esc and F12.
//
// The main loop looks at the table only on passes that took no message, and
// a pass can take a whole frame on a slow renderer. A quick tap (key-down and
// key-up both queued before such a pass) would then never be seen, and Esc
// would be ignored. So a key-up that arrives before any poll has seen its
// key-down is held back until the next poll has looked at the table.

#include <array>
#include <cstdint>

namespace app {

class KeyState {
public:
    KeyState() { clear(); }

    // down is 1 or 0; codes outside 0..255 are ignored.
    void setKey(int code, std::uint8_t down)
    {
        if (code < 0 || code >= int(keys_.size()))
            return;
        const std::size_t i = std::size_t(code);
        keys_[i] = down;
        unseen_[i] = down;
        releasePending_[i] = 0;
    }

    // A key-up from the window system: clears the entry, unless no poll has
    // seen it down yet (then it is cleared right after the next poll).
    void releaseKey(int code)
    {
        if (code < 0 || code >= int(keys_.size()))
            return;
        const std::size_t i = std::size_t(code);
        if (unseen_[i] && keys_[i])
            releasePending_[i] = 1;
        else
            keys_[i] = 0;
    }

    bool isDown(int code) const { return code >= 0 && code < int(keys_.size()) && keys_[std::size_t(code)] != 0; }

    // Called by the main loop after each look at the table.
    void polled()
    {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (releasePending_[i])
                keys_[i] = 0;
            releasePending_[i] = 0;
            unseen_[i] = 0;
        }
    }

    void clear()
    {
        keys_.fill(0);
        unseen_.fill(0);
        releasePending_.fill(0);
    }

private:
    std::array<std::uint8_t, 256> keys_;
    std::array<std::uint8_t, 256> unseen_;         // down, and no poll has looked since
    std::array<std::uint8_t, 256> releasePending_; // its key-up came before that poll
};

} // namespace app
