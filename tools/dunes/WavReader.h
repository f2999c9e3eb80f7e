#pragma once
// The samples of a WAV file as `dunes song` writes them (tools/dunes/WavFile.h),
// for the programs that compare sound with it.

#include <cstdint>
#include <span>
#include <vector>

namespace dunes {

// The 16-bit values of a RIFF/WAVE file's data chunk, in file order (left,
// right interleaved for stereo), whatever chunks come before it; a chunk cut
// short by the file's end gives the values present. False when the bytes
// are not a RIFF/WAVE file or hold no data chunk.
bool readWavSamples(std::span<const std::uint8_t> file, std::vector<std::int16_t>& samples);

} // namespace dunes
