#pragma once
// 16-bit stereo PCM WAV files.

#include <cstdint>
#include <string>
#include <vector>

namespace files {
class OutputFile;
}

namespace dunes {

// The 44-byte RIFF header for dataBytes of 16-bit stereo frames at rate.
std::vector<std::uint8_t> wavHeader(int rate, std::uint32_t dataBytes);

// Appends frameCount interleaved left/right frames to file as little-endian
// 16-bit values: straight from frames on a little-endian machine, else
// through bytes (reused, so a long run of blocks allocates once); false with
// a reason when the write fails.
bool writeWavFrames(files::OutputFile& file, const std::int16_t* frames, std::size_t frameCount,
                    std::vector<std::uint8_t>& bytes, std::string& error);

// Writes frameCount interleaved left/right frames to file (open, not
// committed); false with a reason (naming the file) when it cannot be
// written or is too long for the format.
bool writeWav(files::OutputFile& file, int rate, const std::int16_t* frames, std::size_t frameCount,
              std::string& error);
// The same to path, whole or not at all (see files::OutputFile).
bool writeWav(const char* path, int rate, const std::int16_t* frames, std::size_t frameCount, std::string& error);

} // namespace dunes
