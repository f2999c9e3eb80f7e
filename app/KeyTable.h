#pragma once
// The show's keys, one table for every front end: the desktop's main loop
// reads it (KeyPass), and `--help`, the manual page and the README list it
// (app/KeyHelp.h), so that none of them can name a key the show does not
// know. It is plain data (virtual-key codes, names, words), which a program
// can print for a front end of another language.

#include "app/ShowControls.h"
#include "platform/VirtualKeys.h"

#include <array>
#include <cstddef>

namespace app {

// What a key does beyond the transport's requests.
enum class KeyCommand {
    Quit,       // ends the show at once
    Readout,    // the frame-rate read-out on and off
    FullScreen, // full screen on and off (an auto-repeat does nothing)
    Control,    // a request to the show's controls
};

struct KeyBinding {
    int key;  // virtual-key code
    bool alt; // with Alt held, and only then
    KeyCommand command;
    ShowControl control; // for Control
    double amount;       // for ShowControl::JumpTo: the part of the show's length
    const char* name;    // the key as the help names it
};

constexpr KeyBinding quitKey(int key, const char* name) { return {key, false, KeyCommand::Quit, {}, 0.0, name}; }
constexpr KeyBinding commandKey(KeyCommand command, int key, const char* name, bool alt = false)
{
    return {key, alt, command, {}, 0.0, name};
}
constexpr KeyBinding controlKey(ShowControl control, int key, const char* name, double amount = 0.0)
{
    return {key, false, KeyCommand::Control, control, amount, name};
}

// Several keys may ask for one thing; the help lists them in this order.
inline constexpr auto keyBindings = std::to_array<KeyBinding>({
    controlKey(ShowControl::TogglePause, platform::VK_SPACE, "Space"),
    controlKey(ShowControl::TogglePause, 'K', "k"),
    controlKey(ShowControl::Back, platform::VK_LEFT, "Left"),
    controlKey(ShowControl::Forward, platform::VK_RIGHT, "Right"),
    controlKey(ShowControl::LongBack, 'J', "j"),
    controlKey(ShowControl::LongForward, 'L', "l"),
    controlKey(ShowControl::FrameBack, platform::VK_OEM_COMMA, ","),
    controlKey(ShowControl::FrameForward, platform::VK_OEM_PERIOD, "."),
    controlKey(ShowControl::PreviousScene, platform::VK_PRIOR, "PgUp"),
    controlKey(ShowControl::NextScene, platform::VK_NEXT, "PgDn"),
    controlKey(ShowControl::Start, platform::VK_HOME, "Home"),
    controlKey(ShowControl::End, platform::VK_END, "End"),
    controlKey(ShowControl::JumpTo, '0', "0", 0.0),
    controlKey(ShowControl::JumpTo, '1', "1", 0.1),
    controlKey(ShowControl::JumpTo, '2', "2", 0.2),
    controlKey(ShowControl::JumpTo, '3', "3", 0.3),
    controlKey(ShowControl::JumpTo, '4', "4", 0.4),
    controlKey(ShowControl::JumpTo, '5', "5", 0.5),
    controlKey(ShowControl::JumpTo, '6', "6", 0.6),
    controlKey(ShowControl::JumpTo, '7', "7", 0.7),
    controlKey(ShowControl::JumpTo, '8', "8", 0.8),
    controlKey(ShowControl::JumpTo, '9', "9", 0.9),
    controlKey(ShowControl::ToggleMute, 'M', "m"),
    controlKey(ShowControl::Louder, platform::VK_OEM_PLUS, "+"), // the = + key
    controlKey(ShowControl::Louder, platform::VK_ADD, "+"),      // the keypad's
    controlKey(ShowControl::Softer, platform::VK_OEM_MINUS, "-"),
    controlKey(ShowControl::Softer, platform::VK_SUBTRACT, "-"),
    commandKey(KeyCommand::FullScreen, 'F', "f"),
    commandKey(KeyCommand::FullScreen, platform::VK_F11, "F11"),
    commandKey(KeyCommand::FullScreen, platform::VK_RETURN, "Alt+Enter", true),
    commandKey(KeyCommand::Readout, platform::VK_F12, "F12"),
    quitKey(platform::VK_ESCAPE, "Esc"),
});

// The binding of a key pressed (with Alt held or not), or null.
constexpr const KeyBinding* findKey(int key, bool alt)
{
    for (const KeyBinding& binding : keyBindings) {
        if (binding.key == key && binding.alt == alt)
            return &binding;
    }
    return nullptr;
}

// One line of the help: what the keys of one command or request do, or of
// two that go together ("j / l").
struct KeyHelpLine {
    KeyCommand command;
    ShowControl control;       // for Control
    ShowControl pairedControl; // the second request of the line, or count for none
    const char* does;
};

constexpr KeyHelpLine helpLine(ShowControl control, const char* does)
{
    return {KeyCommand::Control, control, ShowControl::count, does};
}
constexpr KeyHelpLine helpPair(ShowControl first, ShowControl second, const char* does)
{
    return {KeyCommand::Control, first, second, does};
}
constexpr KeyHelpLine helpCommand(KeyCommand command, const char* does)
{
    return {command, ShowControl::count, ShowControl::count, does};
}

inline constexpr auto keyHelpLines = std::to_array<KeyHelpLine>({
    helpLine(ShowControl::TogglePause, "pause (the picture holds, the sound stops), and play on from there"),
    helpPair(ShowControl::Back, ShowControl::Forward, "5 seconds back or on"),
    helpPair(ShowControl::LongBack, ShowControl::LongForward, "10 seconds back or on"),
    helpPair(ShowControl::FrameBack, ShowControl::FrameForward, "one frame (1/30 s) back or on while paused"),
    helpLine(ShowControl::PreviousScene, "the start of the scene playing; in its first 2 seconds, the previous one's"),
    helpLine(ShowControl::NextScene, "the next scene's start; in the last scene, the show's last moment"),
    helpPair(ShowControl::Start, ShowControl::End, "the show's start or its last moment"),
    helpLine(ShowControl::JumpTo, "0 % to 90 % of the show"),
    helpLine(ShowControl::ToggleMute, "sound off and on"),
    helpPair(ShowControl::Louder, ShowControl::Softer, "louder or softer, in tenths of full volume"),
    helpCommand(KeyCommand::FullScreen, "full screen or a window"),
    helpCommand(KeyCommand::Readout, "the frame rate, the picture's size and why it has no multisampling, on "
                                     "screen and in the window title"),
    helpCommand(KeyCommand::Quit, "ends the show"),
});

// Whether a binding belongs to a line of the help (as its first or second part).
constexpr bool listedBy(const KeyHelpLine& line, const KeyBinding& binding, bool second)
{
    if (binding.command != line.command)
        return false;
    if (binding.command != KeyCommand::Control)
        return !second;
    return binding.control == (second ? line.pairedControl : line.control);
}

// Every request has a key, and every key is in the help exactly once: a
// request added without them does not build.
constexpr bool keyTableComplete()
{
    for (int c = 0; c < int(ShowControl::count); ++c) {
        bool found = false;
        for (const KeyBinding& binding : keyBindings)
            found = found || (binding.command == KeyCommand::Control && int(binding.control) == c);
        if (!found)
            return false;
    }
    for (const KeyBinding& binding : keyBindings) {
        if (binding.name == nullptr || binding.name[0] == '\0' || findKey(binding.key, binding.alt) != &binding)
            return false;
        int lines = 0;
        for (const KeyHelpLine& line : keyHelpLines)
            lines += int(listedBy(line, binding, false)) + int(listedBy(line, binding, true));
        if (lines != 1)
            return false;
    }
    return true;
}
static_assert(keyTableComplete(), "a request without a key, a key bound twice, or a key the help does not list");

} // namespace app
