#pragma once
// Assembles "Over the dunes" and turns its blob (see xm::toBlob) into the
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

// The two generated source files.
std::string songBlobHeader(const Module& module, const std::vector<std::uint8_t>& blob);
std::string songBlobSource(const std::vector<std::uint8_t>& blob);

} // namespace gensong
