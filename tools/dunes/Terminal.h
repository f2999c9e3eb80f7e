#pragma once
// The terminal a listener types at, reached as the process's own terminal
// (/dev/tty), so that keys and status go on with standard input or output
// redirected: keys read as they are typed, without echo, while a command
// plays, and the terminal as it was on every way out (return, SIGINT,
// SIGQUIT, SIGTERM, SIGHUP) and across job control (Ctrl-Z puts it back,
// fg takes it again). One at a time in a process.

#include <termios.h>

#include <atomic>
#include <csignal>
#include <string>
#include <string_view>

namespace dunes {

// Catches SIGINT, SIGQUIT, SIGTERM and SIGHUP from now on, each unless it
// was ignored at start (nohup's hangup, a background job's interrupt): each
// only marks the signal, which stopSignal() then reports, so that the
// caller's loop ends and puts everything back itself. Also marks a
// continue (SIGCONT) and a resize (SIGWINCH) for takeTerminalNews; Ctrl-Z
// (SIGTSTP) puts the entered terminal back and stops the process at once.
void catchSignals();
// The stop signal caught since catchSignals (the first of them), or 0.
int stopSignal();

struct TerminalNews {
    bool continued = false; // going on after a stop (after Ctrl-Z, whose handler put the terminal back)
    bool resized = false;
};
// What came since the last call.
TerminalNews takeTerminalNews();

// While one lives, the calling thread leaves the caught signals pending:
// threads started meanwhile inherit that, so the signals all come to the
// thread that waits for keys, whose wait they end at once.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

class RawTerminal {
public:
    RawTerminal() = default;
    ~RawTerminal() { leave(); }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // Opens the process's terminal and, while the process is in its
    // foreground, takes keys one at a time without echo (signals from the
    // keyboard still come) and hides the cursor. False when the process has
    // no terminal.
    bool enter();
    // The terminal as enter (or the last resume) found it, the cursor shown;
    // it stays open for resume. Async-signal-safe.
    void release();
    // Raw again after a stop, if the process is in the foreground now.
    void resume();
    // release() and closes it; nothing when not entered.
    void leave();

    // True while the terminal is ours to read and write: entered, and the
    // process in its foreground (a background job would be stopped).
    bool inForeground() const;
    // Waits up to timeoutMilliseconds (less when a signal comes) for keys,
    // appending what was typed to bytes; an escape sequence cut short is
    // waited for a little. Just sleeps when the terminal is not ours.
    void readKeys(int timeoutMilliseconds, std::string& bytes);
    // Writes text whole; nothing when the terminal is not ours.
    void write(std::string_view text) const;
    // Its size; 80 columns and 24 rows when it does not say.
    int columns() const;
    int rows() const;

private:
    bool takeRaw();

    int fd_ = -1;
    std::atomic<bool> raw_{false};
    termios saved_{}; // the settings the terminal had, while raw_
};

} // namespace dunes
