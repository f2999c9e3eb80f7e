#include "show/ShowOptions.h"

#include <cstdlib>
#include <string_view>

namespace show {

const char* const showUsage =
    "usage: overthedunes [--window | --fullscreen] [--mute] [--from T]\n"
    "\n"
    "Plays the show. Without options it runs full screen at 640 x 480, changing the\n"
    "display mode (or offering a window where that mode is refused), with sound.\n"
    "  --window       a 640 x 480 window; the display mode is left alone\n"
    "  --fullscreen   full screen at the desktop's resolution, the picture scaled to\n"
    "                 fit with black bars; the display mode is left alone\n"
    "  --mute         no sound: no sound device is opened, the show keeps its time\n"
    "  --from T       start T seconds into the show (a decimal number, 0 or more)\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "\n"
    "Esc ends the show; F12 shows the frame rate in the window title.\n";

namespace {

// The reason, its parts appended one by one (GCC 12 at -O3 warns, wrongly,
// about overlapping copies in a literal + std::string chain).
bool refuse(std::string& error, std::string_view part, std::string_view quoted = {}, std::string_view rest = {})
{
    error.assign(part).append(quoted).append(rest).append(" (overthedunes --help lists the options)");
    return false;
}

} // namespace

// The longest --from that could name a moment of any song; the song itself
// decides whether the show is still playing then.
constexpr double longestFromSeconds = 3600.0;

// Digits with at most one decimal point: "1e3", "0x10", "+5" or " 5" are
// refused rather than read in some other notation.
bool parseShowSeconds(std::string_view text, double& value)
{
    int digits = 0;
    int points = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    // Plain decimal, which strtod reads the same in the "C" locale the show keeps.
    value = std::strtod(std::string(text).c_str(), nullptr);
    return value <= longestFromSeconds;
}

bool parseShowOptions(std::span<char* const> args, ShowOptions& options, std::string& error)
{
    options = ShowOptions{};
    bool screenChosen = false;
    bool fromGiven = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view value;
        bool hasValue = false;
        if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            hasValue = true;
        }
        if (arg == "--from") {
            if (!hasValue) {
                if (i + 1 >= args.size())
                    return refuse(error, "--from needs a time in seconds");
                value = args[++i];
            }
            if (fromGiven)
                return refuse(error, "--from is given twice");
            if (!parseShowSeconds(value, options.from))
                return refuse(error, "--from wants seconds from 0 to 3600, not '", value, "'");
            fromGiven = true;
            continue;
        }
        if (hasValue)
            return refuse(error, "'", arg, "' takes no value");
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--mute") {
            options.mute = true;
        } else if (arg == "--window" || arg == "--fullscreen") {
            const ScreenChoice screen = arg == "--window" ? ScreenChoice::Window : ScreenChoice::Desktop;
            if (screenChosen && screen != options.screen)
                return refuse(error, "--window and --fullscreen exclude each other");
            options.screen = screen;
            screenChosen = true;
        } else if (!arg.starts_with("-")) {
            return refuse(error, "takes no file or other argument, only options: '", args[i], "'");
        } else {
            return refuse(error, "unknown option '", args[i], "'");
        }
    }
    return true;
}

} // namespace show
