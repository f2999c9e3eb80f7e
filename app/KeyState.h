#pragma once
// The table of 256 key flags, indexed by Win32 virtual-key code: the window
// procedure sets and clears entries, the main loop polls Esc and F12.

#include <array>
#include <cstdint>

class KeyState {
public:
    KeyState() { clear(); }

    // down is 1 or 0; codes outside 0..255 are ignored.
    void setKey(int code, std::uint8_t down)
    {
        if (code >= 0 && code < int(keys_.size()))
            keys_[std::size_t(code)] = down;
    }
    bool isDown(int code) const { return code >= 0 && code < int(keys_.size()) && keys_[std::size_t(code)] != 0; }
    void clear() { keys_.fill(0); }

private:
    std::array<std::uint8_t, 256> keys_;
};
