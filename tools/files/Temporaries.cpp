#include "Temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

namespace files {

namespace {

// Fixed storage, because the signal handler and the watcher may only read
// memory and make system calls.
constexpr int temporarySlots = 16;
struct TemporarySlot {
    std::atomic<bool> used{false};
    TemporaryKind kind = TemporaryKind::file;
    char path[PATH_MAX]{};
};
std::array<TemporarySlot, temporarySlots> temporaries;

constexpr std::array<int, 3> fatalSignals = {SIGINT, SIGTERM, SIGHUP};

// The user's outputs being written, by their names, for the handler's line;
// the lock keeps two threads from taking one slot.
constexpr int outputSlots = 8;
struct OutputSlot {
    std::atomic<bool> used{false};
    char shown[PATH_MAX]{};
};
std::array<OutputSlot, outputSlots> outputs;
std::mutex outputsLock;
char commandName[64] = "dunes";

// Appends text to line (of size capacity, holding length bytes), as far as it goes.
void appendTo(char* line, std::size_t capacity, std::size_t& length, const char* text)
{
    for (; *text != '\0' && length < capacity; ++text)
        line[length++] = *text;
}

// One line on standard error: which signal, and the outputs left as they
// were. Only system calls and fixed memory: it runs in the handler.
void sayInterrupted(int signal)
{
    char line[4096];
    std::size_t length = 0;
    appendTo(line, sizeof line - 1, length, commandName);
    appendTo(line, sizeof line - 1, length,
             signal == SIGINT    ? ": interrupted"
             : signal == SIGTERM ? ": terminated"
                                 : ": hung up");
    int named = 0;
    for (OutputSlot& slot : outputs) {
        if (!slot.used.load())
            continue;
        appendTo(line, sizeof line - 1, length, named == 0 ? ": " : ", ");
        appendTo(line, sizeof line - 1, length, slot.shown);
        ++named;
    }
    if (named > 0)
        appendTo(line, sizeof line - 1, length, named == 1 ? " left as it was" : " left as they were");
    line[length++] = '\n';
    for (std::size_t done = 0; done < length;) {
        const ssize_t n = ::write(STDERR_FILENO, line + done, length - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
}

extern "C" void removeTemporariesAndDie(int signal)
{
    for (TemporarySlot& slot : temporaries)
        if (slot.used.load())
            removeTemporary(slot.path, slot.kind);
    sayInterrupted(signal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

std::atomic<bool> handling{false};

void installSignalHandling()
{
    if (handling.exchange(true))
        return;
    // A file-size limit then fails the write with EFBIG, which is reported,
    // instead of killing the process mid-file.
    ::signal(SIGXFSZ, SIG_IGN);
    for (int signal : fatalSignals) {
        struct sigaction old {};
        ::sigaction(signal, nullptr, &old);
        if (old.sa_handler == SIG_IGN) // e.g. started with nohup
            continue;
        struct sigaction action {};
        action.sa_handler = removeTemporariesAndDie;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

// The watcher: a child that reads notes from a pipe ("+SLOT KIND PATH\n",
// "-SLOT\n") and, when the pipe ends without its slots forgotten, because
// this process died, removes what they name. Between fork and its end it
// uses only system calls and its own fixed memory: the parent may have had
// other threads, whose locks the child would inherit held.
struct Watcher {
    std::mutex lock;
    int pipe = -1;   // write end; -1 before the start or when it failed
    pid_t owner = 0; // the process it watches: a forked child needs its own
};
Watcher watcher;

[[noreturn]] void watch(int notes)
{
    for (int signal : fatalSignals)
        ::signal(signal, SIG_IGN); // Ctrl-C reaches the whole group: the watcher stays to clean up
    ::signal(SIGPIPE, SIG_IGN);
    // Nothing of the parent's stays open here: a pipe to an encoder kept
    // open by the watcher would never tell the encoder it has ended.
    if (::dup2(notes, 0) < 0)
        ::_exit(1);
    if (::syscall(SYS_close_range, 1u, ~0u, 0u) != 0)
        for (int fd = 1; fd < 4096; ++fd)
            ::close(fd);
    // On the child's own stack, which nothing else uses.
    TemporarySlot slots[temporarySlots];
    char buffer[2 * (PATH_MAX + 16)];
    std::size_t held = 0;
    for (;;) {
        const ssize_t n = ::read(0, buffer + held, sizeof buffer - held);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        held += std::size_t(n);
        std::size_t start = 0;
        for (std::size_t i = 0; i < held; ++i) {
            if (buffer[i] != '\n')
                continue;
            buffer[i] = '\0';
            const char* line = buffer + start;
            start = i + 1;
            int slot = 0;
            const char* p = line + 1;
            while (*p >= '0' && *p <= '9')
                slot = slot * 10 + (*p++ - '0');
            if (slot >= temporarySlots)
                continue;
            if (line[0] == '-') {
                slots[slot].used = false;
            } else if (line[0] == '+' && p[0] == ' ' && p[1] != '\0' && p[2] == ' ') {
                slots[slot].kind = TemporaryKind(p[1]);
                std::size_t length = 0;
                while (p[3 + length] != '\0' && length + 1 < sizeof slots[slot].path) {
                    slots[slot].path[length] = p[3 + length];
                    ++length;
                }
                slots[slot].path[length] = '\0';
                slots[slot].used = true;
            }
        }
        std::memmove(buffer, buffer + start, held - start);
        held -= start;
        if (held == sizeof buffer) // a line longer than any note: drop it
            held = 0;
    }
    for (TemporarySlot& slot : slots)
        if (slot.used)
            removeTemporary(slot.path, slot.kind);
    ::_exit(0);
}

void startWatcher()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[1]);
        watch(fds[0]);
    }
    ::close(fds[0]);
    if (pid < 0) {
        ::close(fds[1]);
        return;
    }
    watcher.pipe = fds[1];
}

void tellWatcher(const std::string& note)
{
    if (watcher.pipe < 0)
        return;
    std::size_t done = 0;
    while (done < note.size()) {
        const ssize_t n = ::write(watcher.pipe, note.data() + done, note.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

} // namespace

void removeTemporary(const char* path, TemporaryKind kind)
{
    if (kind == TemporaryKind::file) {
        ::unlink(path);
        return;
    }
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        alignas(8) char entries[8192];
        for (;;) {
            const long n = ::syscall(SYS_getdents64, folder, entries, sizeof entries);
            if (n <= 0)
                break;
            for (long at = 0; at < n;) {
                // struct linux_dirent64: inode, offset, record length, type, name.
                unsigned short length = 0;
                std::memcpy(&length, entries + at + 16, sizeof length);
                const char* name = entries + at + 19;
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                    ::unlinkat(folder, name, 0);
                at += length;
            }
        }
        ::close(folder);
    }
    ::rmdir(path);
}

int rememberTemporary(const std::string& path, TemporaryKind kind)
{
    if (path.size() >= PATH_MAX || path.find('\n') != std::string::npos)
        return -1;
    const std::lock_guard<std::mutex> guard(watcher.lock);
    if (watcher.owner != ::getpid()) {
        installSignalHandling();
        if (watcher.owner != 0 && watcher.pipe >= 0)
            ::close(watcher.pipe); // the parent's watcher, which watches the parent
        watcher.pipe = -1;
        watcher.owner = ::getpid();
        startWatcher();
    }
    for (int i = 0; i < temporarySlots; ++i) {
        TemporarySlot& slot = temporaries[std::size_t(i)];
        if (slot.used.load())
            continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.kind = kind;
        slot.used.store(true);
        tellWatcher("+" + std::to_string(i) + " " + char(kind) + " " + path + "\n");
        return i;
    }
    return -1;
}

void nameInterruptedCommand(std::string_view name)
{
    // From here on a signal says its line, even before the first output
    // is opened: a capture's start-up alone takes a second or more.
    installSignalHandling();
    const std::size_t length = std::min(name.size(), sizeof commandName - 1);
    std::memcpy(commandName, name.data(), length);
    commandName[length] = '\0';
}

int rememberOutput(const std::string& shown)
{
    if (shown.size() >= PATH_MAX)
        return -1;
    installSignalHandling();
    const std::lock_guard<std::mutex> guard(outputsLock);
    for (int i = 0; i < outputSlots; ++i) {
        OutputSlot& slot = outputs[std::size_t(i)];
        if (slot.used.load())
            continue;
        std::memcpy(slot.shown, shown.c_str(), shown.size() + 1);
        slot.used.store(true); // the handler reads the name only once it is whole
        return i;
    }
    return -1;
}

void forgetOutput(int slot)
{
    if (slot >= 0 && slot < outputSlots)
        outputs[std::size_t(slot)].used.store(false);
}

void forgetTemporary(int slot)
{
    if (slot < 0 || slot >= temporarySlots)
        return;
    const std::lock_guard<std::mutex> guard(watcher.lock);
    temporaries[std::size_t(slot)].used.store(false);
    tellWatcher("-" + std::to_string(slot) + "\n");
}

} // namespace files
