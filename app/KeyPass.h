#pragma once
// What a pass of the main loop does with the keys when no window message was
// waiting: Esc quits, F12 toggles the frames-per-second read-out, the
// viewer's keys ask the show's transport for something (ShowControls), and
// while the read-out is on the title shows the mean frame rate every fourth
// second and the show's time as it goes.

#include "app/FrameTimer.h"
#include "app/KeyState.h"
#include "app/ShowControls.h"

#include <array>

namespace app {

enum class KeyPassAction {
    None,     // title unchanged
    Quit,     // post the quit message (code 0)
    SetTitle, // show title()
    Control,  // pass control() to the show's controls
};

class KeyPass {
public:
    // baseTitle: the display's title, of which the first 255 bytes are kept.
    explicit KeyPass(const char* baseTitle);

    // First match wins: Esc, then F12, then the viewer's keys (Space, Left,
    // Right, Page Up, Page Down, Home, M, + and - on either keyboard), then
    // the read-out. F12 and the viewer's keys are cleared in the table, so a
    // held key acts once per auto-repeat. The timer is read only for the
    // read-out.
    KeyPassAction run(KeyState& keys, FrameTimer& timer, int frameCount);
    // The request of the last run that returned Control.
    ShowControl control() const { return control_; }

    // The size the picture is drawn at, shown after the rate ("... ]:.
    // 960x720"); 0 x 0 shows none (the show at its own 640 x 480).
    void setPictureSize(int width, int height);
    // The show's time and length in seconds, shown after the rate ("... ]:.
    // 0:47 / 1:56") from the next run on, which sets the title when the
    // whole second shown changes; a length of 0 or less shows none.
    void setShowTime(double seconds, double length);
    // Why the picture has no multisampling although some was asked for,
    // shown last ("... 960x720, no msaa: the driver lacks
    // WGL_ARB_multisample"), cut to 80 bytes; empty shows nothing.
    void setSamplesNote(const char* why);

    // The base title is cut to 214 bytes in the read-out so the formatted
    // text always fits its 256-byte buffer.
    const char* title() const { return title_.data(); }
    const char* baseTitle() const { return baseTitle_.data(); }
    bool fpsShown() const { return fpsShown_; }

private:
    KeyPassAction look(KeyState& keys, FrameTimer& timer, int frameCount);
    void composeTitle();
    int baseRoom() const;

    std::array<char, 256> baseTitle_{};
    std::array<char, 256> title_{};
    std::array<char, 32> rate_{};        // " .:[fps ...]:." or with the rate
    std::array<char, 32> size_{};        // " WxH": room for any two ints
    std::array<char, 32> clock_{};       // " M:SS / M:SS", or empty
    std::array<char, 96> samplesNote_{}; // ", no msaa: " and the reason, or empty
    bool clockChanged_ = false;
    bool fpsShown_ = false;
    ShowControl control_ = ShowControl::TogglePause;
};

} // namespace app
