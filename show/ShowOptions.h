#pragma once
// The show's command line. Without options it plays as it always has: full
// screen at a changed display mode (offering a window where the mode is
// refused), with sound, from the start.

#include <span>
#include <string>
#include <string_view>

namespace show {

enum class ScreenChoice {
    ChangeMode, // full screen at 640 x 480 (the default)
    Window,     // --window: a 640 x 480 window, the display mode untouched
    Desktop,    // --fullscreen: the desktop's own mode, the picture scaled to fit
};

struct ShowOptions {
    bool help = false;
    bool version = false;
    ScreenChoice screen = ScreenChoice::ChangeMode;
    bool mute = false;  // --mute: the silent clock, no sound device opened
    double from = 0.0;  // --from T: seconds into the show
};

// The text --help prints.
extern const char* const showUsage;

// Reads args (args[0] is the program's name). False with a one-line reason
// for an unknown option, a missing or malformed value, or two options that
// exclude each other.
bool parseShowOptions(std::span<char* const> args, ShowOptions& options, std::string& error);

// A moment of the show in seconds, as --from takes it: plain decimal from 0
// to 3600. The browser's program reads its ?from and ?frame the same way.
bool parseShowSeconds(std::string_view text, double& value);

} // namespace show
