#pragma once
// The show's command line. Without options it plays full screen at the
// desktop's own resolution, drawn at that resolution, with sound, from the
// start; --classic keeps the old way, a 640 x 480 mode change.

#include <span>
#include <string>
#include <string_view>

namespace show {

enum class ScreenChoice {
    Desktop,    // full screen at the desktop's own mode (the default; --fullscreen)
    Window,     // --window, --size: a window that can be resized, the mode untouched
    ChangeMode, // --classic: full screen at a 640 x 480 mode change, a box offering a window otherwise
};

struct ShowOptions {
    bool help = false;
    bool version = false;
    ScreenChoice screen = ScreenChoice::Desktop;
    int windowWidth = 640; // --size W x H: the window's first size
    int windowHeight = 480;
    int msaa = -1;        // --msaa N: samples per pixel; -1 automatic (4 on hardware, 0 in software)
    bool stepDown = true; // --no-step-down: never a smaller picture on a slow renderer
    bool mute = false;    // --mute: the silent clock, no sound device opened
    double from = 0.0;    // --from T: seconds into the show
    bool paused = false;  // --paused: the show starts paused at from
};

// The text --help prints: the options, then the keys from the key table
// (app/KeyTable.h) and the mouse.
extern const char* const showUsage;
std::string showUsageText();

// Reads args (args[0] is the program's name). False with a one-line reason
// for an unknown option, a missing or malformed value, or two options that
// exclude each other.
bool parseShowOptions(std::span<char* const> args, ShowOptions& options, std::string& error);

// A moment of the show in seconds, as --from takes it: plain decimal from 0
// to 3600. The browser's program reads its ?from and ?frame the same way.
bool parseShowSeconds(std::string_view text, double& value);

// A size as --size takes it, "WxH" (or "W×H"), each side 1 to 16384 pixels.
// dunes frame and capture read theirs the same way.
bool parsePixelSize(std::string_view text, int& width, int& height);

} // namespace show
