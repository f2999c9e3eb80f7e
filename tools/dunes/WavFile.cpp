/*
 * Builds the 44-byte header of a 16-bit stereo PCM WAV file and writes little-endian sample frames
 * after it. writeWav checks that the length fits the format's 32-bit sizes, writes the header,
 * then the frames. The path overload opens a files::OutputFile and commits it only when both
 * writes succeed. writeWavFrames also works alone after a separately written header, reusing its
 * byte buffer across calls.
 */
#include "WavFile.h"

#include "tools/files/OutputFile.h"

#include <bit>
#include <string_view>

namespace dunes {

namespace {

void putLe16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void putLe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}

} // namespace

std::vector<std::uint8_t> wavHeader(int rate, std::uint32_t dataBytes)
{
    std::vector<std::uint8_t> h;
    h.reserve(44);
    const auto tag = [&h](std::string_view s) {
        for (char c : s)
            h.push_back(std::uint8_t(c));
    };
    tag("RIFF");
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // data.
    putLe32(h, 36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    putLe32(h, 16);
    putLe16(h, 1); // PCM
    putLe16(h, 2); // stereo
    putLe32(h, std::uint32_t(rate));
    // Byte rate: rate times 2 channels times 2 bytes, so 48000 gives 192000.
    putLe32(h, std::uint32_t(rate) * 4);
    // Block alignment: one stereo frame is 4 bytes.
    putLe16(h, 4);
    putLe16(h, 16);
    tag("data");
    putLe32(h, dataBytes);
    return h;
}

bool writeWavFrames(files::OutputFile& file, const std::int16_t* frames, std::size_t frameCount,
                    std::vector<std::uint8_t>& bytes, std::string& error)
{
    // Two 16-bit values per frame.
    const std::size_t values = frameCount * 2;
    if constexpr (std::endian::native == std::endian::little) {
        // The samples are already in the file's byte order: no copy.
        return file.write(frames, values * 2, error);
    } else {
        bytes.resize(values * 2);
        for (std::size_t i = 0; i < values; ++i) {
            // Going through uint16_t splits negative samples by their two's complement bits, so -2
            // becomes 0xFFFE and is written FE, FF.
            bytes[2 * i] = std::uint8_t(std::uint16_t(frames[i]));
            bytes[2 * i + 1] = std::uint8_t(std::uint16_t(frames[i]) >> 8);
        }
    }
    return file.write(bytes.data(), bytes.size(), error);
}

bool writeWav(files::OutputFile& file, int rate, const std::int16_t* frames, std::size_t frameCount, std::string& error)
{
    // The largest frame count for which 36 + frameCount * 4 still fits in 32 bits: (4294967295 -
    // 36) / 4 = 1073741814.
    if (frameCount > (0xFFFFFFFFull - 36) / 4) {
        error = "'" + file.target() + "': too long for a WAV file";
        return false;
    }
    const std::vector<std::uint8_t> header = wavHeader(rate, std::uint32_t(frameCount * 4));
    std::vector<std::uint8_t> bytes;
    return file.write(header.data(), header.size(), error) && writeWavFrames(file, frames, frameCount, bytes, error);
}

bool writeWav(const char* path, int rate, const std::int16_t* frames, std::size_t frameCount, std::string& error)
{
    files::OutputFile file;
    return file.open(path, error) && writeWav(file, rate, frames, frameCount, error) && file.commit(error);
}

} // namespace dunes
