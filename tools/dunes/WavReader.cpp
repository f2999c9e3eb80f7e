/*
 * Finds the data chunk of a RIFF/WAVE byte image and decodes it into signed 16-bit values. After
 * the 12-byte RIFF header it walks the chunks one by one, skipping each by its declared size plus
 * any padding byte. It stops at the first chunk tagged "data".
 */
#include "WavReader.h"

#include <algorithm>
#include <cstring>

namespace dunes {

namespace {

std::uint32_t le32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

} // namespace

bool readWavSamples(std::span<const std::uint8_t> file, std::vector<std::int16_t>& samples)
{
    // Cleared first, so every false return leaves samples empty.
    samples.clear();
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return false;
    // Chunks of an odd size are followed by a byte of padding.
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::size_t size = le32(file.data() + at + 4);
        if (std::memcmp(file.data() + at, "data", 4) == 0) {
            // The declared size is clamped to the bytes actually present, and the division by 2
            // below drops an odd trailing byte.
            const std::size_t bytes = std::min(size, file.size() - at - 8);
            const std::uint8_t* from = file.data() + at + 8;
            samples.resize(bytes / 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = std::int16_t(std::uint16_t(from[2 * i] | from[2 * i + 1] << 8));
            return true;
        }
        // Skips the 8-byte chunk header, the body and the padding byte, so a chunk of size 5
        // advances 14 bytes.
        at += 8 + size + (size & 1);
    }
    return false;
}

} // namespace dunes
