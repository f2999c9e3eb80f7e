/*
 * Tests the image writer and its checksum helpers by reading the written files back byte by byte.
 * The checksum test pins crc32 and adler32 to fixed results and shows that passing an earlier
 * result as the second argument carries the sum on. The PNG test runs once with three channels and
 * once with four. It walks the chunk framing, checks each chunk's CRC, joins the IDAT data into a
 * zlib stream of stored deflate blocks, and compares every unfiltered row with the source bytes.
 * The other tests check the PPM layout and the error text for images that cannot be written.
 */
#include "dunes/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using namespace dunes;

namespace {

// The view points straight into text's characters with no copy, so it is valid only while that
// storage lives; every caller here passes a string literal.
std::span<const std::uint8_t> asBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A file that fails to open reads as an empty vector, which the size assertions in the tests then
// catch.
std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG and zlib store these fields most significant byte first, so bytes 00 00 01 2C give 300. The
// caller must keep at + 3 inside the vector.
std::uint32_t bigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

// The name is appended straight onto gtest's temporary directory, so each run overwrites the
// previous run's file.
std::string temporaryPath(const char* name)
{
    return ::testing::TempDir() + name;
}

// Byte i is i * 7 + i / 1000 cut to 8 bits, so i = 1000 gives 7001 mod 256 = 89. The i / 1000 term
// keeps the pattern from repeating every 256 bytes, so a row placed at the wrong offset shows up.
std::vector<std::uint8_t> gradientImage(int width, int height, int channels = 3)
{
    std::vector<std::uint8_t> rgb(std::size_t(width * height * channels));
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t(i * 7 + i / 1000);
    return rgb;
}

} // namespace

TEST(Checksums, MatchTheirPublishedCheckValues)
{
    EXPECT_EQ(crc32(asBytes("123456789")), 0xCBF43926u);
    // An empty input leaves each sum at its start: 0 for CRC-32 and 1 for Adler-32.
    EXPECT_EQ(crc32(asBytes("")), 0u);
    EXPECT_EQ(crc32(asBytes("IEND")), 0xAE426082u);
    EXPECT_EQ(adler32(asBytes("Wikipedia")), 0x11E60398u);
    EXPECT_EQ(adler32(asBytes("")), 1u);
    // Running sums continue across calls.
    EXPECT_EQ(crc32(asBytes("6789"), crc32(asBytes("12345"))), 0xCBF43926u);
    EXPECT_EQ(adler32(asBytes("pedia"), adler32(asBytes("Wiki"))), 0x11E60398u);
}

// Walks the chunks, checks every CRC, and undoes the stored deflate blocks;
// RGB as the tools write their images, RGBA as the icon is written.
class WritePng : public ::testing::TestWithParam<int> {};

TEST_P(WritePng, HoldsTheRowsInStoredBlocks)
{
    const int channels = GetParam();
    const int width = 300; // 901 (RGB) or 1201 (RGBA) bytes a row: 200 rows need three or four stored blocks
    const int height = 200;
    const std::vector<std::uint8_t> rgb = gradientImage(width, height, channels);
    // Separate names keep the RGB and RGBA runs from overwriting each other's file.
    const std::string path = temporaryPath(channels == 4 ? "image_test_alpha.png" : "image_test.png");
    std::string error;
    if (channels == 4)
        ASSERT_TRUE(writeRgbaPng(path.c_str(), width, height, rgb.data(), error)) << error;
    else
        ASSERT_TRUE(writeImage(path.c_str(), width, height, rgb.data(), error)) << error;

    const std::vector<std::uint8_t> file = readFile(path);
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GT(file.size(), 8u);
    ASSERT_TRUE(std::equal(signature, signature + 8, file.begin()));

    std::vector<std::string> types;
    std::vector<std::uint8_t> zlib;
    std::size_t at = 8;
    // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, which makes 12
    // bytes of framing. The loop stops once fewer than 12 bytes remain.
    while (at + 12 <= file.size()) {
        const std::uint32_t length = bigEndian32(file, at);
        // This stops a corrupt length from sending the reads below past the end of the file.
        ASSERT_LE(at + 12 + length, file.size());
        const std::string type(file.begin() + std::ptrdiff_t(at + 4), file.begin() + std::ptrdiff_t(at + 8));
        // The chunk CRC covers the type and the data but not the length field.
        const std::span<const std::uint8_t> typeAndData(file.data() + at + 4, length + 4);
        EXPECT_EQ(crc32(typeAndData), bigEndian32(file, at + 8 + length)) << type;
        // IHDR data starts at at + 8: width, then height, then bit depth at +16 and colour type at
        // +17.
        if (type == "IHDR") {
            EXPECT_EQ(bigEndian32(file, at + 8), std::uint32_t(width));
            EXPECT_EQ(bigEndian32(file, at + 12), std::uint32_t(height));
            EXPECT_EQ(file[at + 16], 8);  // bit depth
            EXPECT_EQ(file[at + 17], channels == 4 ? 6 : 2); // RGBA or RGB
        }
        if (type == "IDAT")
            zlib.insert(zlib.end(), typeAndData.begin() + 4, typeAndData.end());
        types.push_back(type);
        at += 12 + length;
    }
    // The last chunk must end exactly at the end of the file, with no trailing bytes.
    EXPECT_EQ(at, file.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

    ASSERT_GE(zlib.size(), 6u);
    // A zlib header's two bytes, read as CMF * 256 + FLG, must be a multiple of 31.
    EXPECT_EQ((zlib[0] * 256 + zlib[1]) % 31, 0);
    std::vector<std::uint8_t> raw;
    std::size_t pos = 2;
    int blocks = 0;
    bool last = false;
    // The writer uses only stored blocks, so each block header sits on a whole byte. Bit 0 marks
    // the last block, bits 1 and 2 must be zero, and then come LEN and its ones' complement NLEN,
    // both little-endian.
    while (!last) {
        ASSERT_LE(pos + 5, zlib.size());
        last = (zlib[pos] & 1) != 0;
        EXPECT_EQ(zlib[pos] & 6, 0) << "stored block";
        const unsigned length = zlib[pos + 1] | zlib[pos + 2] << 8;
        const unsigned complement = zlib[pos + 3] | zlib[pos + 4] << 8;
        EXPECT_EQ(length ^ 0xFFFFu, complement);
        ASSERT_LE(pos + 5 + length, zlib.size());
        raw.insert(raw.end(), zlib.begin() + std::ptrdiff_t(pos + 5), zlib.begin() + std::ptrdiff_t(pos + 5 + length));
        pos += 5 + length;
        ++blocks;
    }
    // The raw data is 901 * 200 = 180200 bytes for RGB and 1201 * 200 = 240200 for RGBA. A stored
    // block holds at most 65535 bytes, so these need three and four blocks.
    EXPECT_EQ(blocks, channels == 4 ? 4 : 3);
    // The Adler-32 of the uncompressed bytes follows the last block and must be the stream's final
    // four bytes.
    ASSERT_EQ(pos + 4, zlib.size());
    EXPECT_EQ(adler32(raw), bigEndian32(zlib, pos));

    const int rowBytes = width * channels;
    ASSERT_EQ(raw.size(), std::size_t((rowBytes + 1) * height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = raw.data() + std::size_t(y) * std::size_t(rowBytes + 1);
        // Filter type 0 leaves the row bytes exactly as given, so they must equal the source row.
        ASSERT_EQ(row[0], 0) << "filter of row " << y;
        ASSERT_TRUE(std::equal(row + 1, row + 1 + rowBytes, rgb.begin() + std::ptrdiff_t(y * rowBytes))) << y;
    }
}

INSTANTIATE_TEST_SUITE_P(RgbAndRgba, WritePng, ::testing::Values(3, 4));

// The upper-case ".PPM" extension is still written as PPM. The file is the P6 header (width,
// height, maximum value 255) followed by the bytes unchanged.
TEST(WriteImage, PpmIsAHeaderAndTheRawBytes)
{
    const std::vector<std::uint8_t> rgb = gradientImage(3, 2);
    const std::string path = temporaryPath("image_test.PPM");
    std::string error;
    ASSERT_TRUE(writeImage(path.c_str(), 3, 2, rgb.data(), error)) << error;
    const std::vector<std::uint8_t> file = readFile(path);
    const std::string header = "P6\n3 2\n255\n";
    ASSERT_EQ(file.size(), header.size() + rgb.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), file.begin() + std::ptrdiff_t(header.size())));
}

TEST(WriteImage, RefusesWithAReason)
{
    const std::vector<std::uint8_t> rgb = gradientImage(4, 4);
    struct Case {
        std::string path;
        int width;
        int height;
        const char* reason;
    };
    // The cases are an unopenable directory, an unknown extension, a name that merely ends in
    // "png" without a dot, a zero width and a negative height. Each error text is matched by
    // substring.
    const Case cases[] = {
        {"/nonexistent-directory/out.png", 4, 4, "cannot open '/nonexistent-directory/out.png' for writing"},
        {temporaryPath("out.jpg"), 4, 4, "unknown image format"},
        {temporaryPath("png"), 4, 4, "unknown image format"},
        {temporaryPath("empty.png"), 0, 4, "no image to write"},
        {temporaryPath("negative.ppm"), 4, -1, "no image to write"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(writeImage(c.path.c_str(), c.width, c.height, rgb.data(), error)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
