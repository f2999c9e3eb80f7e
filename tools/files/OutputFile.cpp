/*
 * Writes a command's output so that it appears whole or not at all, and checks a command's paths
 * before any work starts. open chooses a way to write. Standard output, or an existing file that
 * is not regular (a device or a pipe), is written in place. Otherwise the bytes go to an unnamed
 * O_TMPFILE in the target's folder, where it is supported and Naming::any allows, or else to a
 * hidden mkstemp file beside the target. commit flushes, then links the unnamed file or renames
 * the hidden one onto the resolved target. discard, also run by the destructor, closes and removes
 * whatever was not committed. checkOutputs and refuseTerminal refuse outputs that collide with
 * each other or with inputs, lie inside a folder output, or are terminals.
 */
#include "OutputFile.h"

#include "Temporaries.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace files {

namespace {

// The umask can only be read by setting it, so it is set to 0 and put back at once. A umask of 022
// gives 0644.
mode_t creationMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Folder (with its final '/') and name of an absolute path.
std::pair<std::string, std::string> splitPath(const std::string& path)
{
    // "/out/a.png" gives {"/out/", "a.png"}. With no slash, npos + 1 is 0, giving an empty folder
    // and the whole path.
    const std::size_t slash = path.rfind('/');
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// These errors from open with O_TMPFILE mean unnamed files are unavailable there, and open falls
// back to mkstemp. Any other error is reported.
bool noUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

} // namespace

// The absolute path a write to path would reach. It is empty when a link cannot be read or the
// chain runs past 40 links.
std::string writtenFileOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        // Exists: the kernel follows every link, /proc's own among them.
        char* real = ::realpath(path.c_str(), nullptr);
        // If realpath fails, the path is returned as given.
        if (real == nullptr)
            return path;
        std::string resolved = real;
        std::free(real);
        return resolved;
    }
    // Missing, or a link to something missing: the file will be made where
    // the chain of links ends.
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            std::error_code ec;
            // The end of the chain: made absolute and normalized, then weakly_canonical resolves
            // links in the folders that exist. On error, the normalized path is kept.
            const std::filesystem::path absolute = std::filesystem::absolute(current, ec).lexically_normal();
            const std::filesystem::path made = std::filesystem::weakly_canonical(absolute, ec);
            return ec ? absolute.string() : made.string();
        }
        std::vector<char> link(PATH_MAX);
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        // A length that fills the whole buffer may be cut short, so it is treated like a failed
        // read.
        if (n <= 0 || std::size_t(n) >= link.size())
            return {};
        const std::string next(link.data(), std::size_t(n));
        const std::size_t slash = current.rfind('/');
        // A relative link is read from the link's own folder: "/out/x" pointing to "y.png"
        // continues at "/out/y.png".
        current = next[0] == '/' || slash == std::string::npos ? next : current.substr(0, slash + 1) + next;
    }
    return {}; // the links go round
}

namespace {

// What a command's path names: the file through its links (where it will be
// made, if missing), and the file itself when it exists.
struct NamedFile {
    // Points into the caller's span, so it is valid only while checkOutputs runs.
    const NamedOutput* named = nullptr;
    std::string resolved; // empty for standard input or output
    struct stat info {};
    bool exists = false;
};

NamedFile nameFile(const NamedOutput& named, bool input)
{
    NamedFile file;
    file.named = &named;
    // "-" stands for standard output among the outputs and for standard input among the inputs.
    if (std::string_view(named.path) == OutputFile::standardOutputName) {
        // Standard input may be a file redirected in; standard output's
        // file the shell has emptied already.
        file.exists = input && ::fstat(STDIN_FILENO, &file.info) == 0;
        return file;
    }
    file.resolved = writtenFileOf(named.path);
    file.exists = ::stat(named.path, &file.info) == 0;
    return file;
}

// Existing files are compared by device and inode, which catches hard links and other names for
// one file. Otherwise the resolved paths are compared, and an empty path (a standard stream)
// matches nothing.
bool sameFile(const NamedFile& a, const NamedFile& b)
{
    if (a.exists && b.exists)
        return a.info.st_dev == b.info.st_dev && a.info.st_ino == b.info.st_ino;
    return !a.resolved.empty() && a.resolved == b.resolved;
}

// True when file lies directly in folder (a folder output).
bool inFolder(const NamedFile& file, const NamedFile& folder)
{
    if (file.resolved.empty() || folder.resolved.empty())
        return false;
    std::string folderPath = folder.resolved;
    while (folderPath.size() > 1 && folderPath.back() == '/')
        folderPath.pop_back();
    // "/out/a.png" has parent "/out". For "/a.png", rfind gives 0 and the max keeps "/".
    const std::string parent = file.resolved.substr(0, std::max<std::size_t>(1, file.resolved.rfind('/')));
    // Failing the text match, the parent is compared to the folder by device and inode, so a
    // folder reached by another path still counts.
    if (parent == folderPath)
        return true;
    struct stat info {};
    return folder.exists && ::stat(parent.c_str(), &info) == 0 && info.st_dev == folder.info.st_dev &&
           info.st_ino == folder.info.st_ino;
}

// "the input 'in.xm'"; standard input by what it reads.
std::string inputSaid(const NamedOutput& input)
{
    return std::string_view(input.path) == OutputFile::standardOutputName
               ? std::string("the file standard input reads")
               : std::string(input.option) + " '" + input.path + "'";
}

} // namespace

// Outputs only, checked against no inputs.
bool checkOutputs(std::initializer_list<NamedOutput> outputs, std::string& error)
{
    return checkOutputs(std::span<const NamedOutput>(outputs.begin(), outputs.size()), {}, error);
}

bool checkOutputs(std::span<const NamedOutput> outputs, std::span<const NamedOutput> inputs, std::string& error)
{
    std::vector<NamedFile> files;
    for (const NamedOutput& output : outputs) {
        // A null path is an option that was not given. An empty one is refused, since nothing
        // could be opened by it.
        if (output.path == nullptr)
            continue;
        if (*output.path == '\0') {
            error = std::string(output.option) + " names no file: the path is empty";
            return false;
        }
        files.push_back(nameFile(output, false));
    }
    std::vector<NamedFile> read;
    for (const NamedOutput& input : inputs)
        if (input.path != nullptr && *input.path != '\0')
            read.push_back(nameFile(input, true));

    for (const NamedFile& output : files) {
        // A folder output is written whole, so no other output and no input may sit directly
        // inside it.
        if (output.named->folder) {
            const auto inside = [&](const NamedFile& file, const std::string& what) {
                // The folder does not count as inside itself.
                if (&file == &output || !inFolder(file, output))
                    return false;
                std::string folder = output.named->path;
                if (folder.back() != '/')
                    folder += '/';
                error = what + " is inside the " + std::string(output.named->option) + " folder '" + folder +
                        "', which is written whole: name a file outside it";
                return true;
            };
            for (const NamedFile& file : files)
                if (inside(file, std::string(file.named->option) + " ('" + file.named->path + "')"))
                    return false;
            for (const NamedFile& file : read)
                if (inside(file, inputSaid(*file.named)))
                    return false;
        }
        for (const NamedFile& input : read) {
            // A device or a pipe read is not destroyed by writing it.
            if (!sameFile(output, input) || (input.exists && !S_ISREG(input.info.st_mode)))
                continue;
            error = std::string(output.named->option) + " would overwrite " + inputSaid(*input.named) +
                    ": name another file";
            return false;
        }
    }
    // Each pair is checked once, i before j, and the message names the later option.
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            const NamedOutput& first = *files[i].named;
            const NamedOutput& second = *files[j].named;
            // Standard output has an empty resolved path and no stat info as an output, so
            // sameFile would not catch two "-" outputs.
            const bool bothStandardOutput = std::string_view(first.path) == OutputFile::standardOutputName &&
                                            std::string_view(second.path) == OutputFile::standardOutputName;
            if (bothStandardOutput) {
                error = std::string(first.option) + " and " + std::string(second.option) +
                        " both name standard output ('-'): one of them at most can write there";
                return false;
            }
            if (!sameFile(files[i], files[j]))
                continue;
            // A shared character device is skipped, but two names for one regular file are
            // refused.
            if (files[i].exists && S_ISCHR(files[i].info.st_mode))
                continue; // /dev/null takes any number of outputs
            error = std::string(second.option) + " names the same file as " + std::string(first.option) + " ('" +
                    second.path + "'): each output needs its own";
            return false;
        }
    return true;
}

bool refuseTerminal(std::string_view option, const char* path, std::string& error)
{
    if (path == nullptr)
        return true;
    const std::string_view name = path;
    bool terminal = false;
    // "-" is a terminal only when the process's own standard output is one.
    if (name == OutputFile::standardOutputName) {
        terminal = ::isatty(STDOUT_FILENO) != 0;
    } else {
        // Any name for a terminal: /dev/stdout, /dev/tty, /dev/pts/N. Only
        // a character device can be one; opening it to ask takes no
        // controlling terminal and waits for nothing.
        struct stat info {};
        if (::stat(path, &info) == 0 && S_ISCHR(info.st_mode)) {
            const int fd = ::open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            terminal = fd >= 0 && ::isatty(fd) != 0;
            if (fd >= 0)
                ::close(fd);
        }
    }
    if (!terminal)
        return true;
    error = std::string(option) + " " + std::string(name) +
            (name == OutputFile::standardOutputName
                 ? " would write binary data to the terminal: redirect standard output to a file or a pipe (> FILE, "
                   "| PROGRAM)"
                 : " is a terminal, which binary data would only garble: name a file, or write to - and redirect "
                   "standard output to a file or a pipe (> FILE, | PROGRAM)");
    return false;
}

// An OutputFile dropped without commit removes its hidden file, or lets its unnamed file go.
OutputFile::~OutputFile() { discard(); }

// Always returns false after discarding, so callers can write `return fail(...)`. The message is
// built first and reads "cannot open 'x' for writing: reason" or "cannot write 'x': reason".
bool OutputFile::fail(const char* what, int error, std::string& message)
{
    const bool opening = std::strcmp(what, "open") == 0;
    const std::string name = !shown_.empty()      ? "'" + shown_ + "'"
                             : toStandardOutput() ? std::string("standard output")
                                                  : "'" + target_ + "'";
    message = std::string("cannot ") + what + " " + name + (opening ? " for writing: " : ": ") + std::strerror(error);
    discard();
    return false;
}

bool OutputFile::open(const std::string& target, std::string& error, Naming naming, const std::string& shownAs)
{
    // Reopening drops any earlier uncommitted file first.
    discard();
    shown_ = shownAs;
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
        // The duplicate is numbered 3 or higher, so it never takes one of the standard
        // descriptors.
        const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (file_ == nullptr && fd >= 0)
            ::close(fd);
        return file_ != nullptr || fail("open", errno, error);
    }

    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    // A stat error other than ENOENT, such as EACCES, is reported as a failed open.
    if (!exists && errno != ENOENT)
        return fail("open", errno, error);
    if (exists && S_ISDIR(info.st_mode))
        return fail("write", EISDIR, error);
    // A device or pipe cannot be replaced by a rename, so it is opened and written directly.
    if (exists && !S_ISREG(info.st_mode)) {
        inPlace_ = true;
        written_ = target;
        file_ = std::fopen(target.c_str(), "wb");
        return file_ != nullptr || fail("open", errno, error);
    }
    // The resolved path is what gets replaced, so a symlink target keeps its link, and the link's
    // target file is the one written.
    renameTo_ = writtenFileOf(target);
    if (renameTo_.empty())
        return fail("open", ELOOP, error);
    // The user's own outputs, which a Ctrl-C leaves as they were, by name;
    // a file serving one of them is told under that one.
    if (shownAs.empty())
        outputSlot_ = rememberOutput(target);
    const auto [folder, name] = splitPath(renameTo_);
    // What a plain open would have made: the target's mode if it exists.
    const mode_t mode = exists ? info.st_mode & 07777 : creationMode();

    if (naming == Naming::any) {
        // Creates a file with no name in the target's folder. It stays on the same filesystem, so
        // linking it to the target later works.
        const int fd = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
        if (fd < 0 && !noUnnamedFiles(errno))
            return fail("open", errno, error);
        if (fd >= 0) {
            unnamed_ = true;
            // This /proc name is what linkUnnamed links from; it lasts as long as the descriptor
            // does.
            written_ = "/proc/self/fd/" + std::to_string(fd);
            return adopt(fd, mode, error);
        }
    }
    // For "/out/a.png" the pattern is "/out/.a.png.XXXXXX", hidden and in the same folder, so
    // commit's rename stays within one filesystem.
    std::string pattern = folder + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return fail("open", errno, error);
    written_ = pattern;
    // The slot is kept so that commit or discard can forget this temporary.
    slot_ = rememberTemporary(written_, TemporaryKind::file);
    return adopt(fd, mode, error);
}

bool OutputFile::adopt(int fd, unsigned mode, std::string& error)
{
    ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (file_ != nullptr)
        return true;
    const int saved = errno;
    ::close(fd);
    return fail("open", saved, error);
}

bool OutputFile::write(const void* bytes, std::size_t count, std::string& error)
{
    // Writing before open, or after a failure has discarded the file, reports EBADF.
    if (file_ == nullptr)
        return fail("write", EBADF, error);
    // errno is cleared so a stale value is not reported; EIO stands in when the failed call set
    // none.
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
        // Links through the /proc name, following it to the open file.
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
    // Hidden names such as "/out/.a.png.1234-0" are tried up to 100 times, skipping names already
    // taken.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden =
            folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        result = link(hidden);
        if (result == EEXIST)
            continue;
        if (result != 0)
            return fail("write", result, error);
        // rename puts the new file over the old in one step. If it fails, the extra hidden link is
        // removed.
        if (::rename(hidden.c_str(), renameTo_.c_str()) != 0) {
            const int saved = errno;
            ::unlink(hidden.c_str());
            return fail("write", saved, error);
        }
        return true;
    }
    return fail("write", EEXIST, error);
}

// The flush and its error check come before the link or rename, so a failed write never gets the
// target's name. An unnamed file is linked before fclose because it vanishes with its last
// descriptor.
bool OutputFile::commit(std::string& error)
{
    if (file_ == nullptr)
        return fail("write", EBADF, error);
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_))
        return fail("write", errno != 0 ? errno : EIO, error);
    if (unnamed_ && !linkUnnamed(error))
        return false;
    // errno is read right after fclose, before anything else can change it.
    const bool closed = std::fclose(file_) == 0;
    const int closeError = errno;
    file_ = nullptr;
    if (!closed)
        return fail("write", closeError != 0 ? closeError : EIO, error);
    // Only the hidden mkstemp file needs renaming. In-place and unnamed files already sit under
    // the target's name.
    if (!inPlace_ && !unnamed_) {
        if (::rename(written_.c_str(), renameTo_.c_str()) != 0)
            return fail("write", errno, error);
        forgetTemporary(slot_);
        slot_ = -1;
    }
    // Clearing this state leaves nothing for a later discard, including the destructor's, to
    // remove.
    written_.clear();
    inPlace_ = false;
    unnamed_ = false;
    forgetOutput(outputSlot_);
    outputSlot_ = -1;
    return true;
}

void OutputFile::discard()
{
    if (file_ != nullptr) {
        std::fclose(file_); // an unnamed file goes with its last descriptor
        file_ = nullptr;
    }
    // Only the hidden mkstemp file is unlinked. An in-place write keeps whatever bytes it reached,
    // and an unnamed file went with fclose.
    if (!inPlace_ && !unnamed_ && !written_.empty())
        ::unlink(written_.c_str());
    forgetTemporary(slot_);
    slot_ = -1;
    forgetOutput(outputSlot_);
    outputSlot_ = -1;
    written_.clear();
    inPlace_ = false;
    unnamed_ = false;
}

} // namespace files
