/*
 * Writes a grey image by copying each byte into the R, G and B of one pixel and passing that
 * buffer to the shared image writer, whose error text goes to stderr.
 */
#include "tools/gen_font/PngWriter.h"

#include "tools/files/ImageFile.h"

#include <cstdio>
#include <vector>

namespace genfont {

bool writeGreyPng(const std::string& path, int width, int height, std::span<const unsigned char> pixels)
{
    // Checking the size first keeps every index below pixels.size(); sides of zero or less are
    // refused as well.
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height))
        return false;
    // The image writer takes RGB: grey goes into all three channels.
    std::vector<std::uint8_t> rgb(pixels.size() * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = pixels[i];
    std::string error;
    if (!files::writeImage(path.c_str(), width, height, rgb.data(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace genfont
