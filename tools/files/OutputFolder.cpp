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

// The hidden folder of a run written inside its folder, which other runs
// into the same folder pass over.
constexpr std::string_view inPlacePrefix = ".dunes-run.";

// True where folder (which exists) cannot be swapped for another by a
// rename: a mount point (bind mounts included), or one whose parent this
// process cannot write.
bool cannotSwap(const std::string& folder)
{
    const std::string parent = std::filesystem::path(folder).parent_path().string();
    struct statx at {};
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_BASIC_STATS, &at) == 0 &&
        (at.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (at.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
        return true;
    struct stat own {};
    struct stat above {};
    if (::stat(folder.c_str(), &own) != 0 || ::stat(parent.c_str(), &above) != 0)
        return false;
    return own.st_dev != above.st_dev || ::access(parent.c_str(), W_OK) != 0;
}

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
        if (name == "." || name == ".." || name.starts_with(inPlacePrefix))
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
    // A folder that cannot be swapped is written in place: the run is
    // built hidden inside it, on its file system, and its files take
    // their names one by one at commit.
    inPlace_ = exists && cannotSwap(resolved_);
    std::string pattern =
        inPlace_ ? resolved_ + "/" + std::string(inPlacePrefix) + "XXXXXX"
                 : (parent / ("." + std::filesystem::path(resolved_).filename().string() + ".XXXXXX")).string();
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
    std::string reason;
    const std::vector<std::string> names = namesIn(from, reason);
    if (!reason.empty())
        return fail(reason, error);
    for (const std::string& name : names)
        if (::rename((from + "/" + name).c_str(), (to + "/" + name).c_str()) != 0)
            return fail(std::strerror(errno), error);
    return true;
}

// The names in a folder, sorted, but for the hidden folders of runs.
std::vector<std::string> OutputFolder::namesIn(const std::string& folder, std::string& error)
{
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (std::string name = entry.path().filename().string(); !name.starts_with(inPlacePrefix))
            names.push_back(std::move(name));
    if (ec)
        error = ec.message();
    std::sort(names.begin(), names.end());
    return names;
}

// The run's files into the folder it was written in; then, for a run that
// holds the folder alone, the earlier run's files it did not replace are
// removed. No rename swaps a mount point: this is as whole as it gets.
bool OutputFolder::commitInPlace(std::string& error)
{
    std::vector<std::string> stale;
    if (into_ == Into::replace) {
        if (const std::string list = foreignFiles(resolved_, owned_); !list.empty()) {
            error = holdsOthers(shown_, list); // added while this run worked
            discard();
            return false;
        }
        std::string reason;
        const std::vector<std::string> fresh = namesIn(hidden_, reason);
        for (std::string& name : namesIn(resolved_, reason))
            if (!std::binary_search(fresh.begin(), fresh.end(), name))
                stale.push_back(std::move(name));
        if (!reason.empty())
            return fail(reason, error);
    }
    if (!moveEach(hidden_, resolved_, error))
        return false;
    for (const std::string& name : stale)
        ::unlink((resolved_ + "/" + name).c_str());
    ::rmdir(hidden_.c_str());
    return true;
}

bool OutputFolder::commit(std::string& error)
{
    if (hidden_.empty())
        return fail(std::strerror(EBADF), error);
    if (inPlace_) {
        if (!commitInPlace(error))
            return false;
    } else if (::rename(hidden_.c_str(), resolved_.c_str()) != 0) {
        // Into place whole where nothing (or an empty folder) is in the way.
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
