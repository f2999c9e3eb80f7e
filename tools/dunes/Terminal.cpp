#include "tools/dunes/Terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <thread>

namespace dunes {

namespace {

// Bit n for signal n, set by the handler; lock-free, so safe in it.
std::atomic<std::uint64_t> caughtSignals{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

// The terminal entered, for the handler of Ctrl-Z to put back.
std::atomic<RawTerminal*> enteredTerminal{nullptr};

constexpr std::uint64_t bit(int signal) { return std::uint64_t(1) << signal; }
constexpr int stopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr int newsSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
// Escape sequences come in one write; the rest of one cut short is this near.
constexpr int escapeRestMilliseconds = 20;

// True when text ends in the first part of an escape sequence: ESC, ESC O,
// or ESC [ and parameters without the final byte.
bool escapeCutShort(std::string_view text)
{
    const std::size_t escape = text.rfind('\x1b');
    if (escape == std::string_view::npos)
        return false;
    const std::string_view rest = text.substr(escape + 1);
    if (rest.empty())
        return true;
    if (rest[0] == 'O')
        return rest.size() < 2;
    if (rest[0] != '[')
        return false;
    for (std::size_t i = 1; i < rest.size(); ++i)
        if (rest[i] >= 0x40 && rest[i] <= 0x7E)
            return false;
    return true;
}

void markSignal(int signal) { caughtSignals.fetch_or(bit(signal)); }

void handle(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in poll ends at once.
    sigaction(signal, &action, nullptr);
}

// Ctrl-Z, at once in the handler (the shell takes the terminal back as
// soon as the job's other processes stop, a subshell or the rest of a
// pipeline): the terminal put back, then the process stopped as Ctrl-Z
// would; going on (fg or bg), caught again and told as a continue, on which
// the caller takes the terminal back. Only async-signal-safe calls.
void stopForJobControl(int)
{
    const int savedErrno = errno;
    if (RawTerminal* terminal = enteredTerminal.load())
        terminal->release();
    handle(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    handle(SIGTSTP, &stopForJobControl);
    caughtSignals.fetch_or(bit(SIGCONT));
    errno = savedErrno;
}

sigset_t caughtSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : stopSignals)
        sigaddset(&set, signal);
    for (int signal : newsSignals)
        sigaddset(&set, signal);
    return set;
}

} // namespace

void catchSignals()
{
    for (int signal : stopSignals) {
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler != SIG_IGN)
            handle(signal, &markSignal);
    }
    handle(SIGTSTP, &stopForJobControl);
    handle(SIGCONT, &markSignal);
    handle(SIGWINCH, &markSignal);
}

int stopSignal()
{
    const std::uint64_t caught = caughtSignals.load();
    for (int signal : stopSignals)
        if (caught & bit(signal))
            return signal;
    return 0;
}

TerminalNews takeTerminalNews()
{
    const std::uint64_t news = caughtSignals.fetch_and(~(bit(SIGCONT) | bit(SIGWINCH)));
    return TerminalNews{(news & bit(SIGCONT)) != 0, (news & bit(SIGWINCH)) != 0};
}

SignalsHeld::SignalsHeld()
{
    const sigset_t set = caughtSet();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

bool RawTerminal::enter()
{
    if (fd_ >= 0)
        return true;
    fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    if (!isatty(fd_)) {
        close(fd_);
        fd_ = -1;
        return false;
    }
    enteredTerminal = this;
    takeRaw();
    return true;
}

bool RawTerminal::inForeground() const { return fd_ >= 0 && tcgetpgrp(fd_) == getpgrp(); }

bool RawTerminal::takeRaw()
{
    // From the background, changing the settings would stop the process.
    if (raw_ || !inForeground() || tcgetattr(fd_, &saved_) != 0)
        return false;
    termios raw = saved_;
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // Raw before it is: a Ctrl-Z on the way puts back what was saved.
    raw_ = true;
    if (tcsetattr(fd_, TCSANOW, &raw) != 0) {
        raw_ = false;
        return false;
    }
    write("\x1b[?25l");
    return true;
}

void RawTerminal::release()
{
    if (!raw_.exchange(false))
        return;
    // From the background too (the shell may have the terminal already):
    // SIGTTOU held, the settings go back rather than the process stopping.
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &previous);
    constexpr char showCursor[] = "\x1b[?25h";
    for (std::size_t done = 0; done < sizeof showCursor - 1;) {
        const ssize_t n = ::write(fd_, showCursor + done, sizeof showCursor - 1 - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    tcsetattr(fd_, TCSANOW, &saved_);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void RawTerminal::resume()
{
    if (fd_ >= 0)
        takeRaw();
}

void RawTerminal::leave()
{
    if (fd_ < 0)
        return;
    release();
    enteredTerminal = nullptr;
    close(fd_);
    fd_ = -1;
}

void RawTerminal::readKeys(int timeoutMilliseconds, std::string& bytes)
{
    if (!raw_ || !inForeground()) {
        // Nothing to read: sleep, but wake for a signal as poll would.
        poll(nullptr, 0, timeoutMilliseconds);
        return;
    }
    pollfd input{fd_, POLLIN, 0};
    if (poll(&input, 1, timeoutMilliseconds) <= 0)
        return;
    if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (input.revents & POLLIN) == 0) {
        // The terminal went away: no busy loop until the caller notices.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMilliseconds));
        return;
    }
    char chunk[64];
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMilliseconds));
        return;
    }
    bytes.append(chunk, std::size_t(n));
    for (int wait = 0; wait < 2 && escapeCutShort(bytes); ++wait) {
        if (poll(&input, 1, escapeRestMilliseconds) > 0 && (n = ::read(fd_, chunk, sizeof chunk)) > 0)
            bytes.append(chunk, std::size_t(n));
    }
}

void RawTerminal::write(std::string_view text) const
{
    if (!raw_ || !inForeground())
        return;
    while (!text.empty()) {
        const ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(std::size_t(n));
    }
}

int RawTerminal::columns() const
{
    winsize size{};
    if (fd_ >= 0 && ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

int RawTerminal::rows() const
{
    winsize size{};
    if (fd_ >= 0 && ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0)
        return size.ws_row;
    return 24;
}

} // namespace dunes
