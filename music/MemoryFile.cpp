/*
 * Serves the loader's file callbacks from a blob in memory: openMemoryFile reads the little-endian
 * count and allocates a MemoryFile that points into the blob. Reads copy from it and advance
 * position, seek and tell set and report position, and closeMemoryFile frees the handle.
 */
#include "music/MemoryFile.h"

#include <algorithm>
#include <cstring>

namespace music {

namespace {

struct MemoryFile {
    std::int32_t size = 0;     // bytes of the module
    std::int32_t position = 0; // 0..size
    const std::uint8_t* data = nullptr;
};

} // namespace

FileHandle openMemoryFile(const void* blob)
{
    if (!blob)
        return nullptr;
    const auto* bytes = static_cast<const std::uint8_t*>(blob);
    auto* file = new MemoryFile;
    const std::uint32_t size = std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) |
                               (std::uint32_t(bytes[2]) << 16) | (std::uint32_t(bytes[3]) << 24);
    // A count above 2^31 - 1 would make the size negative and every read
    // fail; take it as empty instead.
    file->size = size > 0x7FFFFFFFu ? 0 : std::int32_t(size);
    file->data = bytes + 4;
    return file;
}

void closeMemoryFile(FileHandle file) { delete static_cast<MemoryFile*>(file); }

std::int32_t readMemoryFile(void* destination, std::int32_t count, FileHandle handle)
{
    auto* file = static_cast<MemoryFile*>(handle);
    if (count < 0)
        count = 0;
    // The sum is taken in 64 bits so a large count cannot overflow; position 90, size 100 and
    // count 20 copy 10 bytes.
    if (std::int64_t(file->position) + count >= file->size)
        count = file->size - file->position;
    if (count > 0)
        std::memcpy(destination, file->data + file->position, std::size_t(count));
    file->position += count;
    return count;
}

void seekMemoryFile(FileHandle handle, std::int32_t offset, int origin)
{
    auto* file = static_cast<MemoryFile*>(handle);
    // Origin 2 ignores the offset and any other origin keeps the position; the 64-bit sum and the
    // clamp keep the result within 0 ... size.
    std::int64_t position = file->position;
    if (origin == 0)
        position = offset;
    else if (origin == 1)
        position += offset;
    else if (origin == 2)
        position = file->size;
    file->position = std::int32_t(std::clamp<std::int64_t>(position, 0, file->size));
}

std::int32_t tellMemoryFile(FileHandle file) { return static_cast<MemoryFile*>(file)->position; }

FileCallbacks memoryFileCallbacks()
{
    return FileCallbacks{openMemoryFile, closeMemoryFile, readMemoryFile, seekMemoryFile, tellMemoryFile};
}

} // namespace music
