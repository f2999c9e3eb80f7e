#pragma once
// dunes play's keys: the bytes a terminal sends for each, what the player
// does on it, and the words its help, docs/tools.md and dunes(6) list it
// with (a test holds the three to this table). The meanings the show's keys
// have too are worded as the show's are.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dunes {

enum class PlayAction : std::uint8_t {
    none,
    togglePause,
    seek,          // amount: seconds on (back when negative)
    order,         // amount: orders on
    start,         // the song's start
    volume,        // amount: percent
    toggleMute,    // the sound off and on
    toggleChannel, // amount: the channel, 0 for channel 1
    soloChannel,   // amount: the channel
    toggleLoop,
    file,       // amount: files on
    toggleInfo, // the module's own words, shown above the status line
    quit,
};

struct PlayKeyHelp {
    std::string_view keys; // as the help names them
    std::string_view does;
};

// The help's rows, in its order.
constexpr std::array<PlayKeyHelp, 13> playKeyHelp{{
    {"Space", "pauses and plays on from there, nothing skipped"},
    {"Left / Right", "5 s back or on"},
    {"Down / Up", "30 s back or on (in the i view: scroll it)"},
    {"PgUp / PgDn", "the previous or next order's start"},
    {"Home", "the song's start"},
    {"+ / -", "louder and softer in tenths, up to 200 % (a gain after the mix: at 100 % exactly as mixed)"},
    {"m", "sound off and on"},
    {"1 ... 9, 0", "channel 1 ... 9, 10 off and on"},
    {"Shift+1 ... Shift+0", "that channel alone, and all again (! @ # ... on a US keyboard)"},
    {"l", "loops the song (on, off)"},
    {"n / p", "the next or previous file"},
    {"i", "the module's own words (names, tracker, counts, instruments and samples), and away again"},
    {"q", "quits"},
}};

struct PlayKey {
    std::string_view bytes; // as a terminal sends them
    PlayAction action;
    int amount;
    std::size_t help; // its row in playKeyHelp
};

// Arrows, PgUp, PgDn and Home as xterm and its kin send them, in both cursor modes.
constexpr std::array<PlayKey, 47> playKeys{{
    {" ", PlayAction::togglePause, 0, 0},   {"\x1b[D", PlayAction::seek, -5, 1},
    {"\x1bOD", PlayAction::seek, -5, 1},    {"\x1b[C", PlayAction::seek, 5, 1},
    {"\x1bOC", PlayAction::seek, 5, 1},     {"\x1b[B", PlayAction::seek, -30, 2},
    {"\x1bOB", PlayAction::seek, -30, 2},   {"\x1b[A", PlayAction::seek, 30, 2},
    {"\x1bOA", PlayAction::seek, 30, 2},    {"\x1b[5~", PlayAction::order, -1, 3},
    {"\x1b[6~", PlayAction::order, 1, 3},   {"\x1b[H", PlayAction::start, 0, 4},
    {"\x1bOH", PlayAction::start, 0, 4},    {"\x1b[1~", PlayAction::start, 0, 4},
    {"\x1b[7~", PlayAction::start, 0, 4},   {"+", PlayAction::volume, 10, 5},
    {"=", PlayAction::volume, 10, 5},       {"-", PlayAction::volume, -10, 5},
    {"_", PlayAction::volume, -10, 5},      {"m", PlayAction::toggleMute, 0, 6},
    {"M", PlayAction::toggleMute, 0, 6},    {"1", PlayAction::toggleChannel, 0, 7},
    {"2", PlayAction::toggleChannel, 1, 7}, {"3", PlayAction::toggleChannel, 2, 7},
    {"4", PlayAction::toggleChannel, 3, 7}, {"5", PlayAction::toggleChannel, 4, 7},
    {"6", PlayAction::toggleChannel, 5, 7}, {"7", PlayAction::toggleChannel, 6, 7},
    {"8", PlayAction::toggleChannel, 7, 7}, {"9", PlayAction::toggleChannel, 8, 7},
    {"0", PlayAction::toggleChannel, 9, 7}, {"!", PlayAction::soloChannel, 0, 8},
    {"@", PlayAction::soloChannel, 1, 8},   {"#", PlayAction::soloChannel, 2, 8},
    {"$", PlayAction::soloChannel, 3, 8},   {"%", PlayAction::soloChannel, 4, 8},
    {"^", PlayAction::soloChannel, 5, 8},   {"&", PlayAction::soloChannel, 6, 8},
    {"*", PlayAction::soloChannel, 7, 8},   {"(", PlayAction::soloChannel, 8, 8},
    {")", PlayAction::soloChannel, 9, 8},   {"l", PlayAction::toggleLoop, 0, 9},
    {"n", PlayAction::file, 1, 10},         {"p", PlayAction::file, -1, 10},
    {"i", PlayAction::toggleInfo, 0, 11},   {"q", PlayAction::quit, 0, 12},
    {"Q", PlayAction::quit, 0, 12},
}};

// Every key names an action and a help row, and every help row has a key.
constexpr bool playKeysComplete()
{
    for (const PlayKey& key : playKeys)
        if (key.bytes.empty() || key.action == PlayAction::none || key.help >= playKeyHelp.size())
            return false;
    for (std::size_t row = 0; row < playKeyHelp.size(); ++row) {
        bool found = false;
        for (const PlayKey& key : playKeys)
            found = found || key.help == row;
        if (!found || playKeyHelp[row].keys.empty() || playKeyHelp[row].does.empty())
            return false;
    }
    return true;
}
static_assert(playKeysComplete(), "a key without its action or help, or help without its key");

// The key whose bytes begin text, the longest where several do; null for none.
const PlayKey* matchPlayKey(std::string_view text);

} // namespace dunes
