#pragma once
// File callbacks over a song blob in memory: a 32-bit little-endian byte
// count followed by that many bytes. The bytes are not copied.

#include "music/FileCallbacks.h"

#include <cstdint>

namespace music {

FileHandle openMemoryFile(const void* blob); // a new file, owned by the caller until closeMemoryFile
void closeMemoryFile(FileHandle file);
std::int32_t readMemoryFile(void* destination, std::int32_t count, FileHandle file); // bytes copied
void seekMemoryFile(FileHandle file, std::int32_t offset, int origin); // 0 start, 1 current, 2 end (offset ignored)
std::int32_t tellMemoryFile(FileHandle file);

// The five operations above as one set, for loadSong.
FileCallbacks memoryFileCallbacks();

} // namespace music
