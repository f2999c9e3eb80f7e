#include "tools/dunes/ModuleFile.h"

#include "data/SongBlob.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dunes {

namespace {

// Far above any module worth playing (the loader reads samples of up to
// 2 GiB, but no tracker module comes near this): reading stops here, so a
// device or a huge file is refused in a moment, not after gigabytes.
constexpr std::size_t maxModuleBytes = std::size_t(64) << 20;

bool readModule(const char* path, std::vector<std::uint8_t>& bytes, std::string& error)
{
    const bool standardInput = std::string_view(path) == "-";
    std::FILE* f = standardInput ? stdin : std::fopen(path, "rb");
    if (!f) {
        error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    // Standard input stays open: it belongs to the process.
    const auto close = [&] {
        if (!standardInput)
            std::fclose(f);
    };
    const std::string name = moduleName(path);
    std::vector<std::uint8_t> buffer(65536);
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
        if (bytes.size() > maxModuleBytes) {
            close();
            error = name + ": larger than " + std::to_string(maxModuleBytes >> 20) +
                    " MiB, more than any module this tool plays";
            return false;
        }
    }
    const bool ok = !std::ferror(f);
    const int readError = errno;
    close();
    if (!ok)
        error = name + ": " + std::strerror(readError);
    return ok;
}

} // namespace

void warnAbout(std::string_view command, const char* name, std::string_view warnings)
{
    while (!warnings.empty()) {
        const std::size_t end = warnings.find('\n');
        const std::string_view line = warnings.substr(0, end);
        std::fprintf(stderr, "dunes %.*s: %s: warning: %.*s\n", int(command.size()), command.data(), name,
                     int(line.size()), line.data());
        warnings.remove_prefix(end == std::string_view::npos ? warnings.size() : end + 1);
    }
}

std::string moduleName(const char* path)
{
    if (path == nullptr)
        return "the embedded song";
    return std::string_view(path) == "-" ? "standard input" : path;
}

bool loadBlob(const char* input, std::vector<std::uint8_t>& blob, std::string& error)
{
    if (input == nullptr) {
        blob.assign(data::embeddedSongBlob, data::embeddedSongBlob + data::embeddedSongBlobSize);
        return true;
    }
    std::vector<std::uint8_t> module;
    if (!readModule(input, module, error))
        return false;
    const std::uint32_t n = std::uint32_t(module.size());
    blob = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), std::uint8_t(n >> 24)};
    blob.insert(blob.end(), module.begin(), module.end());
    return true;
}

} // namespace dunes
