// The WAV files `dunes song` writes, read back by the reader the sound
// checks use (tests/show): the same samples, whatever chunks a file carries
// before its data, and nothing taken from a file that is not one.

#include "dunes/WavFile.h"
#include "dunes/WavReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Joins the characters of each string without their terminators, so bytesOf({"data"}) gives the
// four bytes d, a, t, a.
std::vector<std::uint8_t> bytesOf(std::initializer_list<const char*> parts)
{
    std::vector<std::uint8_t> bytes;
    for (const char* part : parts)
        for (const char* c = part; *c != '\0'; ++c)
            bytes.push_back(std::uint8_t(*c));
    return bytes;
}

TEST(WavFile, WrittenSamplesReadBackAsTheyWere)
{
    const std::vector<std::int16_t> frames = {0, -1, 32767, -32768, 1234, -4321, 7, 0};
    // mkstemp fills in the XXXXXX in place, so pattern becomes the real path; the descriptor is
    // closed and writeWav reopens the file by that name.
    std::string pattern = ::testing::TempDir() + "wavfile-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::string error;
    // The count is frames of two samples each, so eight samples make four frames.
    ASSERT_TRUE(dunes::writeWav(pattern.c_str(), 44000, frames.data(), frames.size() / 2, error)) << error;
    std::ifstream in(pattern, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ::unlink(pattern.c_str());
    ASSERT_EQ(file.size(), 44 + frames.size() * 2);

    std::vector<std::int16_t> read;
    ASSERT_TRUE(dunes::readWavSamples(file, read));
    EXPECT_EQ(read, frames);
}

TEST(WavFile, TheReaderFindsTheDataChunkOrSaysThereIsNone)
{
    const std::vector<std::uint8_t> header = dunes::wavHeader(44000, 4);
    const std::vector<std::uint8_t> sound = {0x01, 0x02, 0xFF, 0xFF};
    // The writer's first 36 bytes are RIFF, WAVE and fmt. dataBytes is only the size field, so it
    // may claim more than the four sound bytes that follow.
    auto file = [&](const std::vector<std::uint8_t>& before, std::size_t dataBytes) {
        // RIFF, WAVE, fmt from the writer's header, then before, then data.
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < 36; ++i)
            bytes.push_back(header[i]);
        for (const std::uint8_t b : before)
            bytes.push_back(b);
        for (const std::uint8_t b : bytesOf({"data"}))
            bytes.push_back(b);
        // Little-endian: 4 becomes 04 00 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(std::uint8_t(dataBytes >> shift));
        for (const std::uint8_t b : sound)
            bytes.push_back(b);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool found;
        std::vector<std::int16_t> samples;
    };
    // The reader has to skip the pad byte after the 3 bytes, or it misses the data tag.
    const std::vector<std::uint8_t> oddChunk = {'L', 'I', 'S', 'T', 3,   0,
                                                0,   0,   'a', 'b', 'c', 0}; // 3 bytes, a pad byte
    std::vector<std::uint8_t> notWave = file({}, 4);
    // Byte 8 starts the WAVE tag.
    notWave[8] = 'X';
    // Bytes 01 02 read little-endian give 0x0201, and FF FF gives -1.
    const Case cases[] = {
        {"right after fmt", file({}, 4), true, {0x0201, -1}},
        {"after an odd-sized chunk", file(oddChunk, 4), true, {0x0201, -1}},
        {"cut short by the file's end", file({}, 400), true, {0x0201, -1}},
        {"not WAVE", notWave, false, {}},
        {"no data chunk", std::vector<std::uint8_t>(header.begin(), header.begin() + 36), false, {}},
        {"empty", {}, false, {}},
    };
    for (const Case& c : cases) {
        // Starting from {99} shows that the reader replaces its output, and leaves it empty when
        // it finds no data.
        std::vector<std::int16_t> read = {99};
        EXPECT_EQ(dunes::readWavSamples(c.bytes, read), c.found) << c.what;
        EXPECT_EQ(read, c.samples) << c.what;
    }
}

} // namespace
