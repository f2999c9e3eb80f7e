#pragma once
// What the main loop does with the keys pressed: each press (auto-repeats
// too) is looked up in the key table (app/KeyTable.h), in the order pressed:
// Esc quits, F12 toggles the frames-per-second read-out, f, F11 and
// Alt+Enter toggle full screen, and the viewer's keys ask the show's
// transport for something (ShowControls). Once a pass, while the read-out is
// on, the title shows the mean frame rate every fourth second and the show's
// time as it goes.

#include "app/FrameTimer.h"
#include "app/KeyTable.h"
#include "app/ShowControls.h"

#include <array>

namespace app {

enum class KeyPassAction {
    None,       // title unchanged
    Quit,       // end the show (code 0)
    SetTitle,   // show title()
    Control,    // pass control() and amount() to the show's controls
    FullScreen, // toggle full screen
};

class KeyPass {
public:
    // baseTitle: the display's title, of which the first 255 bytes are kept.
    explicit KeyPass(const char* baseTitle);

    // One key-down: what its binding asks for, None for a key without one
    // (and for an auto-repeat of the full-screen keys, which would flicker).
    KeyPassAction press(int key, bool alt, bool repeat);
    // The request of the last press that returned Control.
    ShowControl control() const { return control_; }
    double amount() const { return amount_; }

    // The read-out's turn, once a pass: SetTitle when the title changes. The
    // timer is read only while the read-out is on.
    KeyPassAction readout(FrameTimer& timer, int frameCount);

    // The size the picture is drawn at, shown after the rate ("... ]:.
    // 960x720") from the next readout on; 0 x 0 shows none (the show at its
    // own 640 x 480).
    void setPictureSize(int width, int height);
    // The show's time and length in seconds, shown after the rate ("... ]:.
    // 0:47 / 1:56") from the next readout on, which sets the title when the
    // whole second shown changes; a length of 0 or less shows none. The time
    // shown never passes the length.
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
    // The read-out as the screen shows it, while it is on: "fps 60, 960x720,
    // no msaa: ..." (the rate "..." until it is known); the time is on the
    // show's bar.
    const char* screenText() const { return screenText_.data(); }

private:
    void toggleReadout();
    void composeTitle();
    int baseRoom() const;

    std::array<char, 256> baseTitle_{};
    std::array<char, 256> title_{};
    std::array<char, 32> rate_{};        // " .:[fps ...]:." or with the rate
    std::array<char, 16> rateNumber_{};  // "..." or the rate
    std::array<char, 32> size_{};        // " WxH": room for any two ints
    std::array<char, 32> clock_{};       // " M:SS / M:SS", or empty
    std::array<char, 96> samplesNote_{}; // ", no msaa: " and the reason, or empty
    std::array<char, 192> screenText_{};
    bool clockChanged_ = false; // the time or the size shown changed since the title was set
    bool fpsShown_ = false;
    ShowControl control_ = ShowControl::TogglePause;
    double amount_ = 0.0;
};

} // namespace app
