#pragma once
// The five file operations the song loader reads through, handed to each
// load by whoever loads (the player, the renderer, the tools: all over
// memory, MemoryFile.h); the loader never touches a file system itself.

#include <cstdint>

namespace music {

using FileHandle = void*;

struct FileCallbacks {
    FileHandle (*open)(const void* source) = nullptr; // null on failure
    void (*close)(FileHandle file) = nullptr;
    std::int32_t (*read)(void* destination, std::int32_t count, FileHandle file) = nullptr; // bytes delivered
    void (*seek)(FileHandle file, std::int32_t offset, int origin) = nullptr;               // 0 start, 1 current, 2 end
    std::int32_t (*tell)(FileHandle file) = nullptr;                                        // bytes from the start

    bool complete() const { return open && close && read && seek && tell; }
};

} // namespace music
