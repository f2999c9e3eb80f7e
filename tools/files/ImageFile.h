#pragma once
// Writes 8-bit images in two formats a viewer can open, picked by the file
// name's extension: ".png" (through libpng, deflate-compressed) and ".ppm"
// (binary P6); "-", standard output, takes PNG.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace files {

class OutputFile;

// How a PNG is compressed: zlib's level, 0 (stored) to 9; libpng's row
// filters (PNG_FILTER_NONE ... PNG_ALL_FILTERS, the adaptive choice per row);
// zlib's strategy (Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, ...).
struct PngCompression {
    int level;
    int filters;
    int strategy;
};

// Frames, textures and capture folders: on the show's frames (640 x 480, one
// every 8 s, bench_capture_png_levels) the Up filter with zlib's run-length
// matches at level 1 takes about 7.3 ms of one core a frame, on the capture's
// writing thread beside the drawing, for 261 KB (920 KB stored); libpng's
// adaptive filters at level 1 took 15 ms for 267 KB, and give 236 KB only at
// level 9, for 186 ms. Average or Paeth rows with run-length matches make
// 248 or 237 KB for 8.1 or 9.9 ms. Icons, made once at build time, take the
// smallest.
extern const PngCompression framePng;
extern const PngCompression smallestPng;

// The whole PNG file in memory: channels 3 (RGB) or 4 (RGBA, alpha not
// premultiplied), width * height * channels bytes, top row first. Empty
// with reason set when libpng refuses (a size beyond the format's limits).
std::vector<std::uint8_t> encodePng(int width, int height, const std::uint8_t* pixels, int channels,
                                    PngCompression compression, std::string& reason);

// True when path names an image this writer makes (.png or .ppm, any case,
// or "-");
// else false with error saying so. Lets a caller refuse a name before its work.
bool checkImageName(const std::string& path, std::string& error);

// rgb holds width * height * 3 bytes, top row first. Writes it to file (open,
// not committed) in the format its target's name picks. False with error
// (naming the file and the cause) for an unknown name, a size that is not
// positive, or a failed write.
bool writeImage(OutputFile& file, int width, int height, const std::uint8_t* rgb, std::string& error);
// The same to path, whole or not at all (see OutputFile); messages name
// shownAs where given (a frame in a hidden folder by its folder's name).
bool writeImage(const char* path, int width, int height, const std::uint8_t* rgb, std::string& error,
                const char* shownAs = nullptr);

// A PNG with an alpha channel (icons) at the smallest size: rgba holds
// width * height * 4 bytes, top row first, alpha not premultiplied. Whole or
// not at all, as above.
bool writeRgbaPng(const char* path, int width, int height, const std::uint8_t* rgba, std::string& error);

} // namespace files
