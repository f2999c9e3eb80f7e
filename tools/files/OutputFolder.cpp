#include "OutputFolder.h"

#include "OutputFile.h"
#include "Temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace files {

namespace {

// The path with exactly one final '/', as folders are shown.
std::string asFolder(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path == "/" ? path : path + "/";
}

mode_t folderCreationMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0777 & ~mask;
}

// The first few names in folder that owned does not own (anything but a
// plain file is not owned), as "a, b, c and 2 more"; empty for none.
std::string foreignFiles(const std::string& path, OwnedNames owned)
{
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr)
        return {};
    std::vector<std::string> foreign;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        const bool plainFile =
            ::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
        if (!plainFile || owned == nullptr || !owned(name))
            foreign.emplace_back(name);
    }
    ::closedir(folder);
    std::sort(foreign.begin(), foreign.end());
    constexpr std::size_t shown = 3;
    std::string list;
    for (std::size_t i = 0; i < std::min(shown, foreign.size()); ++i)
        list += (i > 0 ? ", " : "") + foreign[i];
    if (foreign.size() > shown) {
        // Through a format: a short literal built into instructions leaves
        // pieces of words in the program, which lintian takes for misspellings.
        char more[48];
        std::snprintf(more, sizeof more, " and %zu more", foreign.size() - shown);
        list += more;
    }
    return list;
}

// The refusal of a folder that holds files of others.
std::string holdsOthers(const std::string& shown, const std::string& list)
{
    return shown + " holds files dunes did not write: " + list + "; name a new folder";
}

} // namespace

bool OutputFolder::checkOwned(const std::string& target, OwnedNames owned, std::string& error)
{
    const std::string list = foreignFiles(target, owned);
    if (list.empty())
        return true;
    error = holdsOthers(asFolder(target), list);
    return false;
}

OutputFolder::~OutputFolder() { discard(); }

bool OutputFolder::fail(const std::string& reason, std::string& error)
{
    // Whole literals: pieces of one built into instructions read to lintian
    // as misspelt words in the program.
    error = std::string(hidden_.empty() ? "cannot create the folder '" : "cannot write the folder '") + target_ +
            "': " + reason;
    discard();
    return false;
}

bool OutputFolder::open(const std::string& target, OwnedNames owned, std::string& error, Into into)
{
    discard();
    target_ = target;
    shown_ = asFolder(target);
    owned_ = owned;
    into_ = into;
    std::string path = target;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return fail("the path is empty", error);
    resolved_ = writtenFileOf(path);
    if (resolved_.empty())
        return fail(std::strerror(ELOOP), error);
    struct stat info {};
    const bool exists = ::stat(resolved_.c_str(), &info) == 0;
    if (exists && !S_ISDIR(info.st_mode))
        return fail(std::strerror(ENOTDIR), error);
    if (const std::string list = exists ? foreignFiles(resolved_, owned) : std::string(); !list.empty()) {
        error = holdsOthers(shown_, list);
        return false;
    }
    const std::filesystem::path parent = std::filesystem::path(resolved_).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec)
        return fail(ec.message(), error);
    std::string pattern = (parent / ("." + std::filesystem::path(resolved_).filename().string() + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return fail(std::strerror(errno), error);
    hidden_ = pattern;
    slot_ = rememberTemporary(hidden_, TemporaryKind::folder);
    outputSlot_ = rememberOutput(shown_);
    // mkdtemp keeps the folder to its owner; the user's folder gets what
    // mkdir gives, or keeps what it had.
    if (::chmod(hidden_.c_str(), exists ? info.st_mode & 07777 : folderCreationMode()) != 0)
        return fail(std::strerror(errno), error);
    return true;
}

// Swaps the new folder in for the old one in one step, then removes the
// old one: the target is never missing, and never holds two runs.
bool OutputFolder::replaceWhole(std::string& error)
{
    if (const std::string list = foreignFiles(resolved_, owned_); !list.empty()) {
        error = holdsOthers(shown_, list); // added while this run worked
        discard();
        return false;
    }
    if (::renameat2(AT_FDCWD, hidden_.c_str(), AT_FDCWD, resolved_.c_str(), RENAME_EXCHANGE) == 0) {
        removeTemporary(hidden_.c_str(), TemporaryKind::folder); // now the old run
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return fail(std::strerror(errno), error);
    // A file system that cannot swap: the old folder steps aside first.
    std::string aside = hidden_ + "-old";
    if (::rename(resolved_.c_str(), aside.c_str()) != 0)
        return fail(std::strerror(errno), error);
    const int asideSlot = rememberTemporary(aside, TemporaryKind::folder);
    if (::rename(hidden_.c_str(), resolved_.c_str()) != 0) {
        const int saved = errno;
        ::rename(aside.c_str(), resolved_.c_str());
        forgetTemporary(asideSlot);
        return fail(std::strerror(saved), error);
    }
    removeTemporary(aside.c_str(), TemporaryKind::folder);
    forgetTemporary(asideSlot);
    return true;
}

// Each file of from into to, replacing its namesake, in the order of their
// names: a file whose name sorts first (a label naming what the rest are)
// is there before the rest.
bool OutputFolder::moveEach(const std::string& from, const std::string& to, std::string& error)
{
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(from, ec))
        names.push_back(entry.path().filename().string());
    if (ec)
        return fail(ec.message(), error);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (::rename((from + "/" + name).c_str(), (to + "/" + name).c_str()) != 0)
            return fail(std::strerror(errno), error);
    return true;
}

bool OutputFolder::commit(std::string& error)
{
    if (hidden_.empty())
        return fail(std::strerror(EBADF), error);
    // Into place whole where nothing (or an empty folder) is in the way.
    if (::rename(hidden_.c_str(), resolved_.c_str()) != 0) {
        if (errno != ENOTEMPTY && errno != EEXIST)
            return fail(std::strerror(errno), error);
        if (into_ == Into::replace) {
            if (!replaceWhole(error))
                return false;
        } else {
            if (!moveEach(hidden_, resolved_, error))
                return false;
            ::rmdir(hidden_.c_str());
        }
    }
    forgetTemporary(slot_);
    slot_ = -1;
    forgetOutput(outputSlot_);
    outputSlot_ = -1;
    hidden_.clear();
    return true;
}

void OutputFolder::discard()
{
    if (!hidden_.empty())
        removeTemporary(hidden_.c_str(), TemporaryKind::folder);
    forgetTemporary(slot_);
    slot_ = -1;
    forgetOutput(outputSlot_);
    outputSlot_ = -1;
    hidden_.clear();
}

} // namespace files
