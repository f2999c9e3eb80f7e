// gen_icon: the show's icon as a PNG of one size, for the desktop entry.
//
//   gen_icon SIZE OUT.png

#include "tools/dunes/ImageFile.h"
#include "tools/gen_icon/IconDrawing.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: gen_icon SIZE OUT.png   (SIZE from 16 to 512 pixels)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    int size = 0;
    for (const char c : std::string_view(argv[1])) {
        if (c < '0' || c > '9' || size > 512)
            return usage();
        size = size * 10 + (c - '0');
    }
    if (size < 16 || size > 512)
        return usage();
    const std::vector<std::uint8_t> rgba = genicon::drawIcon(size);
    std::string error;
    if (rgba.empty()) {
        std::fprintf(stderr, "gen_icon: a texture program of the icon was refused\n");
        return 1;
    }
    if (!dunes::writeRgbaPng(argv[2], size, size, rgba.data(), error)) {
        std::fprintf(stderr, "gen_icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
