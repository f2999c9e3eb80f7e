#pragma once
// The five file operations the song loader reads through. The player holds
// one process-wide set (installed by setFileCallbacks); the loader never
// touches a file system itself.

#include <cstdint>

namespace music {

using FileHandle = void*;

struct FileCallbacks {
    FileHandle (*open)(const void* source) = nullptr;                         // null on failure
    void (*close)(FileHandle file) = nullptr;
    std::int32_t (*read)(void* destination, std::int32_t count, FileHandle file) = nullptr; // bytes delivered
    void (*seek)(FileHandle file, std::int32_t offset, int origin) = nullptr; // 0 start, 1 current, 2 end
    std::int32_t (*tell)(FileHandle file) = nullptr;                          // bytes from the start

    bool complete() const { return open && close && read && seek && tell; }
};

// Installs all five when all are given; clears all five when any is missing
// (and the output can then not be opened).
void setFileCallbacks(const FileCallbacks& callbacks);
const FileCallbacks& fileCallbacks();

} // namespace music
