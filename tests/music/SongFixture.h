#pragma once
// Test modules: written by the XM writer, loaded through the player's own
// memory-file callbacks.

#include "tools/xm/XmWriter.h"

#include "music/MemoryFile.h"
#include "music/SongLoader.h"

#include <memory>
#include <utility>
#include <vector>

namespace xmtest {

// One instrument with one looping or plain sample: the common fixture.
inline xm::Instrument simpleInstrument(std::vector<std::int16_t> values, std::uint8_t type = 0,
                                       std::uint32_t loopStart = 0, std::uint32_t loopLength = 0)
{
    xm::Instrument ins;
    xm::Sample s;
    s.values = std::move(values);
    s.type = type;
    s.loopStart = loopStart;
    s.loopLength = loopLength;
    ins.samples.push_back(s);
    return ins;
}

struct SongDeleter {
    void operator()(music::XmSong* song) const { music::freeSong(song); }
};
using SongPtr = std::unique_ptr<music::XmSong, SongDeleter>;

// Loads module bytes; null (and error->reason) when the loader refuses them.
inline SongPtr loadModuleBytes(const std::vector<std::uint8_t>& module, music::LoadError* error = nullptr,
                               music::SampleDataHook hook = nullptr, music::LoadMode mode = music::LoadMode::strict)
{
    const std::vector<std::uint8_t> blob = xm::toBlob(module);
    return SongPtr(music::loadSong(music::memoryFileCallbacks(), blob.data(), hook, error, mode));
}

// As the song tool loads modules from elsewhere.
inline SongPtr loadTolerantly(const std::vector<std::uint8_t>& module, music::LoadError* error = nullptr,
                              music::SampleDataHook hook = nullptr)
{
    return loadModuleBytes(module, error, hook, music::LoadMode::tolerant);
}

inline SongPtr loadTestSong(const xm::Module& song, music::LoadError* error = nullptr)
{
    return loadModuleBytes(xm::writeModule(song), error);
}

} // namespace xmtest
