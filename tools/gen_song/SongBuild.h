#pragma once
// Assembles "Over the dunes" and turns it into the embedded blob and the
// data/SongBlob.{h,cpp} source text.

#include "SongModule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gensong {

constexpr std::uint16_t songSpeed = 6;
constexpr std::uint16_t songBpm = 138;

// The whole song as data; false with a message when the score is unreadable.
bool buildSong(Module& module, std::string& error);

// A 32-bit little-endian byte count, then the module bytes.
std::vector<std::uint8_t> makeSongBlob(const std::vector<std::uint8_t>& module);

// The two generated source files.
std::string songBlobHeader(const std::vector<std::uint8_t>& blob);
std::string songBlobSource(const std::vector<std::uint8_t>& blob);

} // namespace gensong
