#include "dunes/OutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace dunes {

namespace {

// The temporaries alive right now, for the handler of a fatal signal: Ctrl-C
// in a long render must not leave a hidden half-file behind. Fixed storage,
// because the handler may only read memory and call unlink.
constexpr int temporarySlots = 16;
struct TemporarySlot {
    std::atomic<bool> used{false};
    char path[PATH_MAX]{};
};
std::array<TemporarySlot, temporarySlots> temporaries;

constexpr std::array<int, 3> fatalSignals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporariesAndDie(int signal)
{
    for (TemporarySlot& slot : temporaries)
        if (slot.used.load())
            ::unlink(slot.path);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installSignalHandling()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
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

int rememberTemporary(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < temporarySlots; ++i) {
        TemporarySlot& slot = temporaries[std::size_t(i)];
        if (slot.used.load())
            continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used.store(true);
        return i;
    }
    return -1;
}

void forgetTemporary(int index)
{
    if (index >= 0)
        temporaries[std::size_t(index)].used.store(false);
}

mode_t creationMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::fail(const char* what, int error, std::string& message)
{
    const bool opening = std::strcmp(what, "open") == 0;
    message = std::string("cannot ") + what + " '" + target_ + "'" + (opening ? " for writing: " : ": ") +
              std::strerror(error);
    discard();
    return false;
}

bool OutputFile::open(const std::string& target, std::string& error)
{
    discard();
    installSignalHandling();
    target_ = target;

    // Through a symbolic link to the file it names, so the link survives.
    std::string resolved = target;
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char* real = ::realpath(target.c_str(), nullptr);
        if (real != nullptr) {
            resolved = real;
            std::free(real);
        }
    }
    const bool exists = ::stat(resolved.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        return fail("write", EISDIR, error);
    if (exists && !S_ISREG(info.st_mode)) {
        inPlace_ = true;
        written_ = resolved;
        file_ = std::fopen(resolved.c_str(), "wb");
        return file_ != nullptr || fail("open", errno, error);
    }

    const std::size_t slash = resolved.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return fail("open", errno, error);
    written_ = pattern;
    renameTo_ = resolved;
    slot_ = rememberTemporary(written_);
    // What a plain open would have made: the target's mode if it exists.
    ::fchmod(fd, exists ? info.st_mode & 07777 : creationMode());
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int saved = errno;
        ::close(fd);
        return fail("open", saved, error);
    }
    return true;
}

bool OutputFile::write(const void* bytes, std::size_t count, std::string& error)
{
    if (file_ == nullptr)
        return fail("write", EBADF, error);
    errno = 0;
    if (std::fwrite(bytes, 1, count, file_) != count || std::ferror(file_))
        return fail("write", errno != 0 ? errno : EIO, error);
    return true;
}

bool OutputFile::flush(std::string& error)
{
    if (file_ == nullptr)
        return fail("write", EBADF, error);
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_))
        return fail("write", errno != 0 ? errno : EIO, error);
    return true;
}

bool OutputFile::commit(std::string& error)
{
    if (file_ == nullptr)
        return fail("write", EBADF, error);
    errno = 0;
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    const int flushError = errno;
    const bool closed = std::fclose(file_) == 0;
    const int closeError = errno;
    file_ = nullptr;
    if (!flushed)
        return fail("write", flushError != 0 ? flushError : EIO, error);
    if (!closed)
        return fail("write", closeError != 0 ? closeError : EIO, error);
    if (!inPlace_) {
        if (::rename(written_.c_str(), renameTo_.c_str()) != 0)
            return fail("write", errno, error);
        forgetTemporary(slot_);
        slot_ = -1;
    }
    written_.clear();
    inPlace_ = false;
    return true;
}

void OutputFile::discard()
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!inPlace_ && !written_.empty())
        ::unlink(written_.c_str());
    forgetTemporary(slot_);
    slot_ = -1;
    written_.clear();
    inPlace_ = false;
}

} // namespace dunes
