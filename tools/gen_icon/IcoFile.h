#pragma once
// A Windows icon file (.ico) holding PNG images, as Windows reads them from
// Vista on: a directory of entries, then each image's PNG file as it is.

#include <cstdint>
#include <span>
#include <vector>

namespace genicon {

struct IcoImage {
    int side = 0;                  // square, 1 to 256 pixels
    std::vector<std::uint8_t> png; // a whole PNG file of side x side RGBA pixels
};

// The .ico file's bytes; empty when there is no image, more than 255, or
// one whose side is out of range or whose PNG is empty.
std::vector<std::uint8_t> packIco(std::span<const IcoImage> images);

} // namespace genicon
