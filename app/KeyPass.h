#pragma once
// What a pass of the main loop does with the keys when no window message was
// waiting: Esc quits, F12 toggles the frames-per-second read-out, and while
// the read-out is on the title shows the mean frame rate every fourth second.

#include "app/FrameTimer.h"
#include "app/KeyState.h"

#include <array>

namespace app {

enum class KeyPassAction {
    None,        // title unchanged
    Quit,        // post the quit message (code 0)
    SetTitle,    // show title()
};

class KeyPass {
public:
    // baseTitle: the display's title, of which the first 255 bytes are kept.
    explicit KeyPass(const char* baseTitle);

    // First match wins: Esc, then F12 (cleared in the table so a held key
    // toggles once per auto-repeat), then the periodic read-out. The timer is
    // read only in that last case.
    KeyPassAction run(KeyState& keys, FrameTimer& timer, int frameCount);

    // The size the picture is drawn at, shown after the rate ("... ]:.
    // 960x720"); 0 x 0 shows none (the show at its own 640 x 480).
    void setPictureSize(int width, int height);
    // Why the picture has no multisampling although some was asked for,
    // shown after the size ("... 960x720, no msaa: the driver lacks
    // WGL_ARB_multisample"), cut to 80 bytes; empty shows nothing.
    void setSamplesNote(const char* why);

    // The base title is cut to 228 bytes in the read-out, less the size and
    // the note beside it, so the formatted text always fits its 256-byte
    // buffer.
    const char* title() const { return title_.data(); }
    const char* baseTitle() const { return baseTitle_.data(); }
    bool fpsShown() const { return fpsShown_; }

private:
    KeyPassAction look(KeyState& keys, FrameTimer& timer, int frameCount);

    std::array<char, 256> baseTitle_{};
    std::array<char, 256> title_{};
    int baseRoom() const;

    std::array<char, 32> size_{}; // " WxH": room for any two ints
    std::array<char, 96> samplesNote_{}; // ", no msaa: " and the reason
    bool fpsShown_ = false;
};

} // namespace app
