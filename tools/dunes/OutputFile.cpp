/*
 * Writes an output file whole or not at all, and checks beforehand that a command's outputs name
 * distinct files. open picks one of three ways. Standard output, or an existing file that is not
 * regular, is written in place. Otherwise the bytes go to an unnamed O_TMPFILE file in the
 * target's folder, when Naming::any allows it and the file system supports it. Failing that, they
 * go to a hidden ".NAME.XXXXXX" file registered with the temporaries table. Every failure goes
 * through fail, which discards, and commit links or renames the new file onto the resolved target.
 */
#include "dunes/OutputFile.h"

#include "dunes/Temporaries.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace dunes {

namespace {

mode_t creationMode()
{
    // umask can only be read by setting it, so it is set to 0 and put straight back; with a mask
    // of 022 the result is 0666 & ~022 = 0644, what a plain open would give a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Folder (with its final '/') and name of an absolute path.
std::pair<std::string, std::string> splitPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the folder is empty and the name
    // is the whole path.
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// These are the errors an O_TMPFILE open gives where the kernel or file system has no unnamed
// files; open then falls back to a named temporary instead of failing.
bool noUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

} // namespace

std::string writtenFileOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        // Exists: the kernel follows every link, /proc's own among them.
        char* real = ::realpath(path.c_str(), nullptr);
        // If realpath fails although stat succeeded, the path is kept as given.
        if (real == nullptr)
            return path;
        std::string resolved = real;
        std::free(real);
        return resolved;
    }
    // Missing, or a link to something missing: the file will be made where
    // the chain of links ends.
    std::string current = path;
    // Links are followed by hand because realpath needs the end to exist; after 40 hops the chain
    // counts as a loop. Example: "a/out.mp4" linking to "../x/y.mp4" becomes "a/../x/y.mp4", which
    // is missing, so it is made absolute and normalised to "CWD/x/y.mp4".
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            std::error_code ec;
            const std::filesystem::path absolute = std::filesystem::absolute(current, ec).lexically_normal();
            const std::filesystem::path made = std::filesystem::weakly_canonical(absolute, ec);
            return ec ? absolute.string() : made.string();
        }
        std::vector<char> link(PATH_MAX);
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        // A link as long as PATH_MAX may have been cut short by readlink, so it is refused rather
        // than followed.
        if (n <= 0 || std::size_t(n) >= link.size())
            return {};
        const std::string next(link.data(), std::size_t(n));
        const std::size_t slash = current.rfind('/');
        // A relative link is read from the folder of the link itself.
        current = next[0] == '/' || slash == std::string::npos ? next : current.substr(0, slash + 1) + next;
    }
    return {}; // the links go round
}

bool checkOutputs(std::initializer_list<NamedOutput> outputs, std::string& error)
{
    std::vector<std::pair<const NamedOutput*, std::string>> files;
    for (const NamedOutput& output : outputs) {
        // A null path is an option that was not given.
        if (output.path == nullptr)
            continue;
        if (*output.path == '\0') {
            error = std::string(output.option) + " names no file: the path is empty";
            return false;
        }
        files.emplace_back(&output, writtenFileOf(output.path));
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            const bool bothStandardOutput = std::string_view(files[i].first->path) == "-" &&
                                            std::string_view(files[j].first->path) == "-";
            if (bothStandardOutput) {
                error = std::string(files[i].first->option) + " and " + std::string(files[j].first->option) +
                        " both name standard output ('-'): one of them at most can write there";
                return false;
            }
            // An output whose file could not be resolved is not compared with the others.
            if (files[i].second.empty() || files[i].second != files[j].second)
                continue;
            struct stat info {};
            if (::stat(files[i].second.c_str(), &info) == 0 && S_ISCHR(info.st_mode))
                continue; // /dev/null takes any number of outputs
            error = std::string(files[j].first->option) + " names the same file as " +
                    std::string(files[i].first->option) + " ('" + files[j].first->path +
                    "'): each output needs its own";
            return false;
        }
    return true;
}

OutputFile::~OutputFile()
{
    discard();
}

// Always returns false, after discarding, so callers can return fail(...) directly; fail("open",
// EACCES, e) for "out.mp4" gives "cannot open 'out.mp4' for writing: Permission denied".
bool OutputFile::fail(const char* what, int error, std::string& message)
{
    const bool opening = std::strcmp(what, "open") == 0;
    const std::string name = toStandardOutput() ? std::string("standard output") : "'" + target_ + "'";
    message = std::string("cannot ") + what + " " + name + (opening ? " for writing: " : ": ") + std::strerror(error);
    discard();
    return false;
}

bool OutputFile::open(const std::string& target, std::string& error, Naming naming)
{
    // Any earlier open is abandoned first, so one object can be reused for another target.
    discard();
    // A file-size limit then fails the write with EFBIG, which is reported,
    // instead of killing the process mid-file.
    ::signal(SIGXFSZ, SIG_IGN);
    target_ = target;
    if (target.empty()) {
        error = "no file named for writing: the path is empty";
        return false;
    }

    if (toStandardOutput()) {
        // A descriptor of its own: closing it at commit leaves the
        // process's standard output open.
        inPlace_ = true;
        written_ = "/dev/stdout";
        // The copy is numbered 3 or above, so it never takes a standard descriptor's place, and it
        // is closed on exec, so a child program does not inherit it.
        const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (file_ == nullptr && fd >= 0)
            ::close(fd);
        return file_ != nullptr || fail("open", errno, error);
    }

    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    // A stat failure other than a missing file, such as a folder that cannot be searched, stops
    // here.
    if (!exists && errno != ENOENT)
        return fail("open", errno, error);
    if (exists && S_ISDIR(info.st_mode))
        return fail("write", EISDIR, error);
    if (exists && !S_ISREG(info.st_mode)) {
        inPlace_ = true;
        written_ = target;
        file_ = std::fopen(target.c_str(), "wb");
        return file_ != nullptr || fail("open", errno, error);
    }
    // The rename goes to the end of any chain of links, so a symbolic link at the target survives
    // and the file it points to is replaced.
    renameTo_ = writtenFileOf(target);
    if (renameTo_.empty())
        return fail("open", ELOOP, error);
    const auto [folder, name] = splitPath(renameTo_);
    // What a plain open would have made: the target's mode if it exists.
    const mode_t mode = exists ? info.st_mode & 07777 : creationMode();

    if (naming == Naming::any) {
        // O_TMPFILE makes a nameless file on the target's file system, which disappears by itself
        // if the process dies before commit links it.
        const int fd = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
        if (fd < 0 && !noUnnamedFiles(errno))
            return fail("open", errno, error);
        if (fd >= 0) {
            unnamed_ = true;
            // The /proc path lets another program open the file by name and lets linkUnnamed link
            // it.
            written_ = "/proc/self/fd/" + std::to_string(fd);
            return adopt(fd, mode, error);
        }
    }
    std::string pattern = folder + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return fail("open", errno, error);
    written_ = pattern;
    slot_ = rememberTemporary(written_, TemporaryKind::file);
    return adopt(fd, mode, error);
}

bool OutputFile::adopt(int fd, unsigned mode, std::string& error)
{
    ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (file_ != nullptr)
        return true;
    // errno is saved before close, which may overwrite it.
    const int saved = errno;
    ::close(fd);
    return fail("open", saved, error);
}

bool OutputFile::write(const void* bytes, std::size_t count, std::string& error)
{
    if (file_ == nullptr)
        return fail("write", EBADF, error);
    // Cleared so that a short write which sets no errno reports EIO, not a stale error; ferror
    // also catches a failure left by an earlier buffered write.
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

// Gives the unnamed file the target's name: straight in when the name is
// free, else under a hidden name first and renamed over the target, so the
// old file is replaced at once, never missing in between.
bool OutputFile::linkUnnamed(std::string& error)
{
    const int fd = ::fileno(file_);
    const auto link = [&](const std::string& name) {
        // AT_SYMLINK_FOLLOW links the file the /proc entry points to, not the entry itself.
        if (::linkat(AT_FDCWD, written_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != ENOENT) // without /proc, the privileged way
            return errno;
        return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
    };
    int result = link(renameTo_);
    if (result == 0)
        return true;
    if (result != EEXIST)
        return fail("write", result, error);
    const auto [folder, name] = splitPath(renameTo_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The process id and the attempt number keep the name apart from other runs; a taken name
        // is skipped, for at most 100 tries.
        const std::string hidden =
            folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        result = link(hidden);
        if (result == EEXIST)
            continue;
        if (result != 0)
            return fail("write", result, error);
        // rename replaces the target in one step; if it fails, the hidden link is removed so that
        // nothing is left behind.
        if (::rename(hidden.c_str(), renameTo_.c_str()) != 0) {
            const int saved = errno;
            ::unlink(hidden.c_str());
            return fail("write", saved, error);
        }
        return true;
    }
    return fail("write", EEXIST, error);
}

bool OutputFile::commit(std::string& error)
{
    if (file_ == nullptr)
        return fail("write", EBADF, error);
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_))
        return fail("write", errno != 0 ? errno : EIO, error);
    // Linking must come before fclose, because closing the last descriptor removes the unnamed
    // file.
    if (unnamed_ && !linkUnnamed(error))
        return false;
    const bool closed = std::fclose(file_) == 0;
    const int closeError = errno;
    file_ = nullptr;
    if (!closed)
        return fail("write", closeError != 0 ? closeError : EIO, error);
    // Only the named temporary needs a rename; if the rename fails, fail's discard unlinks it.
    if (!inPlace_ && !unnamed_) {
        if (::rename(written_.c_str(), renameTo_.c_str()) != 0)
            return fail("write", errno, error);
        forgetTemporary(slot_);
        slot_ = -1;
    }
    // Cleared so that the destructor's discard unlinks nothing.
    written_.clear();
    inPlace_ = false;
    unnamed_ = false;
    return true;
}

void OutputFile::discard()
{
    if (file_ != nullptr) {
        std::fclose(file_); // an unnamed file goes with its last descriptor
        file_ = nullptr;
    }
    // Only the named temporary is unlinked: in place, the target itself was written, and an
    // unnamed file has no name.
    if (!inPlace_ && !unnamed_ && !written_.empty())
        ::unlink(written_.c_str());
    forgetTemporary(slot_);
    slot_ = -1;
    written_.clear();
    inPlace_ = false;
    unnamed_ = false;
}

} // namespace dunes
