/*
 * Checks the image writers from outside. PNG output, RGB through writeImage and RGBA through
 * writeRgbaPng, is decoded again with libpng's simplified reading API, compared byte for byte with
 * what was given and held under half its raw size. PPM output must be exactly its text header
 * followed by the pixel bytes. A refused write must return false with a reason in the error
 * string.
 */
#include "tools/files/ImageFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using namespace files;

namespace {

// Binary mode, so the bytes come back untranslated for an exact comparison.
std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The name is appended directly, so it lands inside the folder only because TempDir ends in a
// separator.
std::string temporaryPath(const char* name) { return ::testing::TempDir() + name; }

// Each byte is i * 7 + i / 1000 cut to eight bits: index 1 gives 7, index 37 gives 259, stored as
// 3, and index 1000 gives 7001, stored as 89.
std::vector<std::uint8_t> gradientImage(int width, int height, int channels = 3)
{
    std::vector<std::uint8_t> rgb(std::size_t(width * height * channels));
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t(i * 7 + i / 1000);
    return rgb;
}

} // namespace

// Reads what was written back through libpng and compares every byte; a
// picture with smooth areas, as the show's frames and textures have, takes
// far less than its raw bytes (which the stored blocks of the old writer
// took, and a little more). RGB as the tools write their images, RGBA as the
// icon is written.
class WritePng : public ::testing::TestWithParam<int> {};

TEST_P(WritePng, ReadsBackThroughLibpngSmallerThanItsRawBytes)
{
    const int channels = GetParam();
    const int width = 300;
    const int height = 200;
    std::vector<std::uint8_t> pixels(std::size_t(width * height * channels));
    // Colour channels mix x, y and a small (x * y) % 7 term, masked to a byte; alpha is 255 - y,
    // which for y up to 199 stays between 56 and 255.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[std::size_t(((y * width + x) * channels) + c)] =
                    std::uint8_t(c == 3 ? 255 - y : (x * (c + 1) + y * 3 + (x * y) % 7) & 0xFF);
    // Each parameter writes its own file, so the two instances never read each other's output.
    const std::string path = temporaryPath(channels == 4 ? "image_test_alpha.png" : "image_test.png");
    std::string error;
    if (channels == 4)
        ASSERT_TRUE(writeRgbaPng(path.c_str(), width, height, pixels.data(), error)) << error;
    else
        ASSERT_TRUE(writeImage(path.c_str(), width, height, pixels.data(), error)) << error;

    // The struct is zeroed and given its version before the read begins, as libpng's simplified
    // API expects.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    EXPECT_EQ(image.width, png_uint_32(width));
    EXPECT_EQ(image.height, png_uint_32(height));
    EXPECT_EQ(PNG_IMAGE_PIXEL_CHANNELS(image.format), png_uint_32(channels)) << "RGB or RGBA, as the writer was given";
    // Asking for the writer's own layout makes the decoded buffer directly comparable with pixels.
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<std::uint8_t> read(PNG_IMAGE_SIZE(image));
    // A null background and a row stride of 0 ask for tightly packed rows, the width * channels
    // stride of pixels.
    ASSERT_NE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr), 0) << image.message;
    EXPECT_TRUE(read == pixels);

    // Each row's bytes plus one filter byte per row: for RGB (300 * 3 + 1) * 200 = 180200, so the
    // file must stay under 90100 bytes; for RGBA 1201 * 200 = 240200, limit 120100.
    const std::size_t rawBytes = std::size_t(width * channels + 1) * std::size_t(height);
    EXPECT_LT(readFile(path).size(), rawBytes / 2);
}

INSTANTIATE_TEST_SUITE_P(RgbAndRgba, WritePng, ::testing::Values(3, 4));

// The upper-case extension still selects PPM. The header is the binary P6 form with width 3,
// height 2 and maxval 255, then the 3 * 2 * 3 = 18 pixel bytes, nothing after.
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
    // The reason need only appear somewhere in the error, so detail around it is allowed; a bare
    // "png" with no dot counts as an unknown format.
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
