#pragma once
// Writes 8-bit images in two formats a viewer can open, picked by the file
// name's extension: ".png" (through libpng, deflate-compressed) and ".ppm"
// (binary P6); "-", standard output, takes PNG.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dunes {

class OutputFile;

// zlib's levels, 0 (stored) to 9. Frames, textures and capture folders use
// framePngLevel: on the show's frames level 1 takes about 12 ms of one core
// per 640 x 480 frame, on the capture's writing thread beside the drawing
// (about 80 ms a frame), and makes them 71 % smaller than stored; level 3
// saves another 3 % for 40 % more time, level 6 another 8 % for four times
// the time (bench_capture_png_levels). Icons, made once at build time, take
// the smallest.
constexpr int framePngLevel = 1;
constexpr int smallestPngLevel = 9;

// The whole PNG file in memory: channels 3 (RGB) or 4 (RGBA, alpha not
// premultiplied), width * height * channels bytes, top row first. Empty
// with reason set when libpng refuses (a size beyond the format's limits).
std::vector<std::uint8_t> encodePng(int width, int height, const std::uint8_t* pixels, int channels, int level,
                                    std::string& reason);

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

} // namespace dunes
