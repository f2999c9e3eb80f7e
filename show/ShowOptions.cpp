/*
 * Turns the command line into ShowOptions and builds the help text. parseShowOptions walks the
 * arguments once. It splits "--name=value", takes the next argument as the value of a valued
 * option, and hands each option to an OptionReader. The reader records which screen option, --from
 * and --msaa have been seen, so repeats and conflicts can be refused. Every refusal writes error
 * through refuse and returns false, ending the parse at the first bad argument.
 */
#include "show/ShowOptions.h"

#include "app/KeyHelp.h"

#include <cstdlib>
#include <string_view>

namespace show {

const char* const showUsage = "usage: overthedunes [--window | --size WxH | --fullscreen | --classic] [--msaa N]\n"
                              "                    [--no-step-down] [--mute] [--from T] [--paused]\n"
                              "\n"
                              "Plays the show. Without options it runs full screen at the desktop's resolution\n"
                              "and draws at that resolution, the 4:3 picture between black bars; the display\n"
                              "mode is left alone.\n"
                              "  --window       a 640 x 480 window that can be resized; the show is drawn at\n"
                              "                 the window's size\n"
                              "  --size WxH     the same window at W x H pixels to begin with\n"
                              "  --fullscreen   full screen at the desktop's resolution (the default)\n"
                              "  --classic      full screen at 640 x 480, changing the display mode; where the\n"
                              "                 screen cannot, a box offers a window (and without a box to\n"
                              "                 ask, the show says so and plays in a window)\n"
                              "  --msaa N       anti-aliasing with N samples per pixel (0, 2, 4 or 8); by\n"
                              "                 default 4, or 0 on a software renderer\n"
                              "  --no-step-down never draw a smaller picture: otherwise, when the frame rate\n"
                              "                 stays under 24 for 2 s, the picture is drawn smaller (never\n"
                              "                 under 640 x 480) and scaled up, and larger again when it can\n"
                              "  --mute         no sound: no sound device is opened, the show keeps its time\n"
                              "  --from T       start T seconds into the show (a decimal number, 0 or more)\n"
                              "  --paused       start paused (at the start, or at --from): Space plays\n"
                              "  --help         this text\n"
                              "  --version      the version\n"
                              "\n"
                              "Keys while it plays:\n";

std::string showUsageText()
{
    // The key list from app::keysForHelp follows the heading that showUsage ends with, and the
    // mouse notes come after it.
    return std::string(showUsage) + app::keysForHelp() +
           "\nThe mouse: a click or a drag on the bar along the picture's bottom seeks, the\n"
           "wheel goes 5 seconds back or on, a double click toggles full screen.\n";
}

namespace {

// The reason, its parts appended one by one (GCC 12 at -O3 warns, wrongly,
// about overlapping copies in a literal + std::string chain).
bool refuse(std::string& error, std::string_view part, std::string_view quoted = {}, std::string_view rest = {})
{
    // assign replaces any earlier text, and every reason ends with the pointer to --help.
    error.assign(part).append(quoted).append(rest).append(" (overthedunes --help lists the options)");
    // Returning false lets callers write return refuse(...) directly.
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
    // Any character other than a digit or a point refuses, so signs, exponents, spaces and hex
    // prefixes never reach strtod.
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    // "." alone and "1.2.3" are refused; "5." and ".5" pass.
    if (digits == 0 || points > 1)
        return false;
    // Plain decimal, which strtod reads the same in the "C" locale the show keeps.
    value = std::strtod(std::string(text).c_str(), nullptr);
    // 3600 itself is allowed; no sign can pass, so the value is never below 0. value is written
    // even when the check then refuses it.
    return value <= longestFromSeconds;
}

bool parsePixelSize(std::string_view text, int& width, int& height)
{
    // ASCII 'x' is tried first, then the two-byte UTF-8 multiplication sign, so splitLength
    // matches the bytes to skip.
    std::size_t split = text.find('x');
    std::size_t splitLength = 1;
    if (split == std::string_view::npos) {
        split = text.find("\u00d7"); // ×, as the manual writes it
        splitLength = 2;
    }
    if (split == std::string_view::npos)
        return false;
    auto side = [](std::string_view digits, int& value) {
        // At most five digits keeps value * 10 from overflowing int before the range check; 99999
        // is then refused by the 16384 limit.
        if (digits.empty() || digits.size() > 5)
            return false;
        value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        return value >= 1 && value <= 16384;
    };
    // "800x600" splits at 3 into "800" and "600"; "800x" or "x600" fails on its empty side.
    return side(text.substr(0, split), width) && side(text.substr(split + splitLength), height);
}

namespace {

// The options that take a value (as "--name value" or "--name=value"), with
// what is said when it is missing.
struct ValuedOption {
    std::string_view name;
    std::string_view missing;
};
// Only these three options take a value; every other argument goes to takeFlag.
constexpr ValuedOption valuedOptions[] = {
    {"--size", " needs a size, WxH"},
    {"--msaa", " needs a count"},
    {"--from", " needs a time in seconds"},
};

// The command line read so far: the options, and what may not be given again.
struct OptionReader {
    ShowOptions& options;
    std::string& error;
    bool screenChosen = false;
    // Holds a literal chosen in chooseScreen, so it never points into the arguments.
    const char* screenOption = "";
    bool fromGiven = false;
    bool msaaGiven = false;

    // --window, --size, --fullscreen and --classic choose one screen; the
    // same choice twice is no conflict.
    bool chooseScreen(ScreenChoice screen, std::string_view arg)
    {
        // The same option twice, such as --window --window, passes; --window then --classic is
        // refused.
        if (screenChosen && arg != screenOption)
            return refuse(error, screenOption, " and ", std::string(arg) + " exclude each other");
        options.screen = screen;
        screenChosen = true;
        screenOption = arg == "--window"    ? "--window"
                       : arg == "--size"    ? "--size"
                       : arg == "--classic" ? "--classic"
                                            : "--fullscreen";
        return true;
    }

    // One of the valued options with its value.
    bool takeValue(std::string_view arg, std::string_view value)
    {
        if (arg == "--size") {
            if (!parsePixelSize(value, options.windowWidth, options.windowHeight))
                return refuse(error, "--size wants WxH, each from 1 to 16384 pixels, not '", value, "'");
            // --size also picks the window screen, so it conflicts with any other screen option,
            // --window included.
            return chooseScreen(ScreenChoice::Window, arg);
        }
        if (arg == "--msaa") {
            if (msaaGiven)
                return refuse(error, "--msaa is given twice");
            if (value != "0" && value != "2" && value != "4" && value != "8")
                return refuse(error, "--msaa wants 0, 2, 4 or 8 samples, not '", value, "'");
            // The value is one of four single digits, so its first character gives the count.
            options.msaa = value[0] - '0';
            msaaGiven = true;
            return true;
        }
        // Only --from is left to reach this point.
        if (fromGiven)
            return refuse(error, "--from is given twice");
        if (!parseShowSeconds(value, options.from))
            return refuse(error, "--from wants seconds from 0 to 3600, not '", value, "'");
        fromGiven = true;
        return true;
    }

    // Any other argument (given: as it was written): an option without a
    // value, or refused.
    bool takeFlag(std::string_view arg, const char* given)
    {
        // -h is the only short form accepted.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--mute") {
            options.mute = true;
        } else if (arg == "--paused") {
            options.paused = true;
        } else if (arg == "--no-step-down") {
            options.stepDown = false;
        } else if (arg == "--window" || arg == "--fullscreen" || arg == "--classic") {
            const ScreenChoice screen = arg == "--window"    ? ScreenChoice::Window
                                        : arg == "--classic" ? ScreenChoice::ChangeMode
                                                             : ScreenChoice::Desktop;
            return chooseScreen(screen, arg);
        } else if (!arg.starts_with("-")) {
            return refuse(error, "takes no file or other argument, only options: '", given, "'");
        } else {
            return refuse(error, "unknown option '", given, "'");
        }
        return true;
    }
};

} // namespace

bool parseShowOptions(std::span<char* const> args, ShowOptions& options, std::string& error)
{
    // Options start from their defaults, so nothing from an earlier call survives.
    options = ShowOptions{};
    OptionReader reader{options, error};
    // args[0], the program's name, is skipped.
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view value;
        bool hasValue = false;
        // Only "--" arguments split at '=': "--from=5" gives arg "--from" and value "5". An empty
        // value after '=' still counts as given, and its parse then fails.
        if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            hasValue = true;
        }
        const ValuedOption* valued = nullptr;
        for (const ValuedOption& option : valuedOptions)
            if (arg == option.name)
                valued = &option;
        if (valued != nullptr) {
            if (!hasValue) {
                // A valued option given last, without '=', is refused with its own missing
                // message.
                if (i + 1 >= args.size())
                    return refuse(error, arg, valued->missing);
                value = args[++i];
            }
            if (!reader.takeValue(arg, value))
                return false;
        } else if (hasValue) {
            // A flag given a value, such as "--mute=1", is refused.
            return refuse(error, "'", arg, "' takes no value");
        } else if (!reader.takeFlag(arg, args[i])) {
            return false;
        }
    }
    return true;
}

} // namespace show
