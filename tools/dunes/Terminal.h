#pragma once
// The terminal a listener types at: keys read one at a time, without echo,
// while a command plays, and the terminal as it was on every way out
// (return, SIGINT, SIGTERM, SIGHUP). One at a time in a process.

#include <csignal>
#include <cstdint>

namespace dunes {

// The keys the player answers; others read as none.
enum class Key : std::uint8_t { none, space, left, right, up, down, character };

struct KeyPress {
    Key key = Key::none;
    char character = 0; // for Key::character: the byte typed
};

// Catches SIGINT, SIGTERM and SIGHUP from now on: each only sets the signal
// that stopSignal() then reports, so that the caller's loop ends and puts
// everything back itself.
void catchStopSignals();
// The signal caught since catchStopSignals, or 0.
int stopSignal();

class RawTerminal {
public:
    RawTerminal() = default;
    ~RawTerminal() { leave(); }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // Standard input's terminal without line buffering and echo (signals
    // from the keyboard still come), the cursor hidden. False when standard
    // input or output is not a terminal.
    bool enter();
    // The terminal as enter found it; nothing when not entered.
    void leave();

    // Waits up to timeoutMilliseconds for a key (less when a signal comes);
    // none when nothing was typed.
    KeyPress readKey(int timeoutMilliseconds);
    // Columns of the terminal; 80 when it does not say.
    int columns() const;

private:
    bool entered_ = false;
};

} // namespace dunes
