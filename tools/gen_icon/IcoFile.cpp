/*
 * Builds an icon file in one buffer: a 6-byte header, then one 16-byte directory entry per image,
 * then the PNG bytes in the same order. Each entry's offset counts from the start of the file.
 */
#include "tools/gen_icon/IcoFile.h"

namespace genicon {

namespace {

// Low byte first: 0x0102 in two bytes is written as 02 01.
void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

} // namespace

std::vector<std::uint8_t> packIco(std::span<const IcoImage> images)
{
    if (images.empty() || images.size() > 255)
        return {};
    constexpr std::uint32_t headerBytes = 6;
    constexpr std::uint32_t entryBytes = 16;
    std::vector<std::uint8_t> ico;
    putLittleEndian(ico, 0, 2); // reserved
    putLittleEndian(ico, 1, 2); // an icon, not a cursor
    putLittleEndian(ico, std::uint32_t(images.size()), 2);
    // The first image starts just past the directory: with 7 images, that is 6 + 16 × 7 = 118.
    std::uint32_t offset = headerBytes + entryBytes * std::uint32_t(images.size());
    for (const IcoImage& image : images) {
        // A bad image met here discards the header already written and returns empty.
        if (image.side < 1 || image.side > 256 || image.png.empty())
            return {};
        ico.push_back(std::uint8_t(image.side & 0xFF)); // 256 is written as 0
        ico.push_back(std::uint8_t(image.side & 0xFF));
        ico.push_back(0);            // no palette
        ico.push_back(0);            // reserved
        putLittleEndian(ico, 1, 2);  // colour planes
        putLittleEndian(ico, 32, 2); // bits per pixel
        putLittleEndian(ico, std::uint32_t(image.png.size()), 4);
        putLittleEndian(ico, offset, 4);
        offset += std::uint32_t(image.png.size());
    }
    for (const IcoImage& image : images)
        ico.insert(ico.end(), image.png.begin(), image.png.end());
    return ico;
}

} // namespace genicon
