#include "tools/dunes/Terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <initializer_list>
#include <thread>

namespace dunes {

namespace {

volatile std::sig_atomic_t caughtSignal = 0;

// The settings enter() found, for leave() and for nothing else.
termios savedSettings{};

void rememberSignal(int signal) { caughtSignal = signal; }

// Bytes typed after an escape that are already there: arrow keys come as
// ESC [ A..D (or ESC O A..D in the terminal's application mode).
KeyPress readEscape()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    char sequence[2] = {};
    for (char& byte : sequence) {
        if (poll(&input, 1, 20) <= 0 || read(STDIN_FILENO, &byte, 1) != 1)
            return {};
    }
    if (sequence[0] != '[' && sequence[0] != 'O')
        return {};
    switch (sequence[1]) {
    case 'A': return {Key::up};
    case 'B': return {Key::down};
    case 'C': return {Key::right};
    case 'D': return {Key::left};
    default: return {};
    }
}

void writeAll(const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(STDOUT_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= std::size_t(n);
    }
}

} // namespace

void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = &rememberSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in poll ends at once.
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

int stopSignal() { return caughtSignal; }

bool RawTerminal::enter()
{
    if (entered_)
        return true;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(STDIN_FILENO, &savedSettings) != 0)
        return false;
    termios raw = savedSettings;
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0)
        return false;
    entered_ = true;
    writeAll("\x1b[?25l");
    return true;
}

void RawTerminal::leave()
{
    if (!entered_)
        return;
    entered_ = false;
    writeAll("\x1b[?25h");
    tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
}

KeyPress RawTerminal::readKey(int timeoutMilliseconds)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, timeoutMilliseconds) <= 0)
        return {};
    char byte = 0;
    if (read(STDIN_FILENO, &byte, 1) != 1) {
        // The terminal went away: no busy loop until the caller notices.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMilliseconds));
        return {};
    }
    if (byte == '\x1b')
        return readEscape();
    if (byte == ' ')
        return {Key::space};
    return {Key::character, byte};
}

int RawTerminal::columns() const
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace dunes
