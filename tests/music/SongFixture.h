#pragma once
// Loading test modules through the player's own memory-file callbacks.

#include "XmWriter.h"

#include "music/MemoryFile.h"
#include "music/SongLoader.h"

#include <memory>
#include <vector>

namespace xmtest {

struct SongDeleter {
    void operator()(music::XmSong* song) const { music::freeSong(song); }
};
using SongPtr = std::unique_ptr<music::XmSong, SongDeleter>;

// Loads module bytes; null (and error->reason) when the loader refuses them.
inline SongPtr loadModuleBytes(const std::vector<std::uint8_t>& module, music::LoadError* error = nullptr,
                               music::SampleDataHook hook = nullptr)
{
    music::setFileCallbacks(music::memoryFileCallbacks());
    const std::vector<std::uint8_t> blob = toBlob(module);
    return SongPtr(music::loadSong(blob.data(), hook, error));
}

inline SongPtr loadTestSong(const Song& song, music::LoadError* error = nullptr)
{
    return loadModuleBytes(writeModule(song), error);
}

} // namespace xmtest
