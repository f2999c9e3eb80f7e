// gen_icon: the show's icon, for the desktop entry and the Windows program.
//
//   gen_icon SIZE OUT.png   one size, from 16 to 512 pixels
//   gen_icon --ico OUT.ico  the Windows icon: every size the desktop entry
//                           has, from 16 to 256 pixels

#include "tools/files/ImageFile.h"
#include "tools/files/OutputFile.h"
#include "tools/gen_icon/IcoFile.h"
#include "tools/gen_icon/IconDrawing.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Drawn, encoded and listed in the icon's directory in this order.
constexpr std::array icoSides = {16, 24, 32, 48, 64, 128, 256};

// Status 2 marks bad arguments; failures while drawing or writing return 1.
int usage()
{
    std::fprintf(stderr, "usage: gen_icon SIZE OUT.png   (SIZE from 16 to 512 pixels)\n"
                         "       gen_icon --ico OUT.ico\n");
    return 2;
}

int refused()
{
    std::fprintf(stderr, "gen_icon: a texture program of the icon was refused\n");
    return 1;
}

// Every size is drawn and encoded before anything is written, so a failure at any size leaves no
// file behind.
int writeIco(const char* path)
{
    std::vector<genicon::IcoImage> images;
    for (const int side : icoSides) {
        const std::vector<std::uint8_t> rgba = genicon::drawIcon(side);
        if (rgba.empty())
            return refused();
        std::string reason;
        std::vector<std::uint8_t> png = files::encodePng(side, side, rgba.data(), 4, files::smallestPng, reason);
        if (png.empty()) {
            std::fprintf(stderr, "gen_icon: %s\n", reason.c_str());
            return 1;
        }
        images.push_back({side, std::move(png)});
    }
    const std::vector<std::uint8_t> ico = genicon::packIco(images);
    files::OutputFile file;
    std::string error;
    // When packIco returns nothing, error is still empty, so the fixed message is printed.
    if (ico.empty() || !file.open(path, error) || !file.write(ico.data(), ico.size(), error) || !file.commit(error)) {
        std::fprintf(stderr, "gen_icon: %s\n", error.empty() ? "no icon to write" : error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    // "--ico" is tested before the digit parse, which would reject it.
    if (std::string_view(argv[1]) == "--ico")
        return writeIco(argv[2]);
    int size = 0;
    // Only decimal digits are accepted, and any digit after the value passes 512 is refused, so
    // the value cannot grow without bound. Leading zeros are fine: "0512" gives 512.
    for (const char c : std::string_view(argv[1])) {
        if (c < '0' || c > '9' || size > 512)
            return usage();
        size = size * 10 + (c - '0');
    }
    // An empty argument leaves size at 0, which fails here.
    if (size < 16 || size > 512)
        return usage();
    const std::vector<std::uint8_t> rgba = genicon::drawIcon(size);
    if (rgba.empty())
        return refused();
    std::string error;
    if (!files::writeRgbaPng(argv[2], size, size, rgba.data(), error)) {
        std::fprintf(stderr, "gen_icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
