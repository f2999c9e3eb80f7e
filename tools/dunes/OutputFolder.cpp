/*
 * Builds an output folder inside a hidden ".NAME.XXXXXX" folder beside its target and puts it in
 * place on commit. open resolves the target through links, creates any missing parent folders and
 * then the hidden folder, and registers that folder for removal on a fatal signal. Files are
 * written inside it through pathOf. commit renames the hidden folder over the target, or moves its
 * entries in one by one when the target already holds files. fail and the destructor both discard,
 * which removes the hidden folder.
 */
#include "dunes/OutputFolder.h"

#include "dunes/OutputFile.h"
#include "dunes/Temporaries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace dunes {

OutputFolder::~OutputFolder()
{
    discard();
}

bool OutputFolder::fail(const std::string& reason, std::string& error)
{
    // Whole literals: pieces of one built into instructions read to lintian
    // as misspelt words in the program.
    error = std::string(hidden_.empty() ? "cannot create the folder '" : "cannot write the folder '") + target_ +
            "': " + reason;
    discard();
    return false;
}

bool OutputFolder::open(const std::string& target, std::string& error)
{
    discard();
    target_ = target;
    std::string path = target;
    // Trailing slashes are dropped but a lone "/" is kept: "out//" becomes "out".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return fail("the path is empty", error);
    resolved_ = writtenFileOf(path);
    if (resolved_.empty())
        return fail(std::strerror(ELOOP), error);
    struct stat info {};
    if (::stat(resolved_.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        return fail(std::strerror(ENOTDIR), error);
    const std::filesystem::path parent = std::filesystem::path(resolved_).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec)
        return fail(ec.message(), error);
    std::string pattern = (parent / ("." + std::filesystem::path(resolved_).filename().string() + ".XXXXXX")).string();
    // mkdtemp makes a uniquely named folder in the same parent, so the final rename stays on one
    // file system.
    if (::mkdtemp(pattern.data()) == nullptr)
        return fail(std::strerror(errno), error);
    hidden_ = pattern;
    slot_ = rememberTemporary(hidden_, TemporaryKind::folder);
    return true;
}

bool OutputFolder::commit(std::string& error)
{
    if (hidden_.empty())
        return fail(std::strerror(EBADF), error);
    // Into place whole where nothing (or an empty folder) is in the way.
    if (::rename(hidden_.c_str(), resolved_.c_str()) != 0) {
        // Only ENOTEMPTY or EEXIST, which mean the target folder holds entries, lead to moving the
        // entries one at a time; any other error fails.
        if (errno != ENOTEMPTY && errno != EEXIST)
            return fail(std::strerror(errno), error);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(hidden_, ec)) {
            const std::string to = resolved_ + "/" + entry.path().filename().string();
            if (::rename(entry.path().c_str(), to.c_str()) != 0)
                return fail(std::strerror(errno), error);
        }
        if (ec)
            return fail(ec.message(), error);
        ::rmdir(hidden_.c_str());
    }
    forgetTemporary(slot_);
    slot_ = -1;
    hidden_.clear();
    return true;
}

void OutputFolder::discard()
{
    if (!hidden_.empty())
        removeTemporary(hidden_.c_str(), TemporaryKind::folder);
    forgetTemporary(slot_);
    slot_ = -1;
    hidden_.clear();
}

} // namespace dunes
