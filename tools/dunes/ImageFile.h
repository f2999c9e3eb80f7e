#pragma once
// Writes 8-bit RGB images in two formats a viewer can open, picked by the
// file name's extension: ".png" (deflate in stored blocks, so no compressor
// is needed) and ".ppm" (binary P6).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace dunes {

class OutputFile;

// True when path names an image this writer makes (.png or .ppm, any case);
// else false with error saying so. Lets a caller refuse a name before its work.
bool checkImageName(const std::string& path, std::string& error);

// rgb holds width * height * 3 bytes, top row first. Writes it to file (open,
// not committed) in the format its target's name picks. False with error
// (naming the file and the cause) for an unknown name, a size that is not
// positive, or a failed write.
bool writeImage(OutputFile& file, int width, int height, const std::uint8_t* rgb, std::string& error);
// The same to path, whole or not at all (see OutputFile).
bool writeImage(const char* path, int width, int height, const std::uint8_t* rgb, std::string& error);

// A PNG with an alpha channel (icons): rgba holds width * height * 4 bytes,
// top row first, alpha not premultiplied. Whole or not at all, as above.
bool writeRgbaPng(const char* path, int width, int height, const std::uint8_t* rgba, std::string& error);

// The checksums of the PNG format: CRC-32 (polynomial 0xEDB88320, as in
// chunk trailers) and Adler-32 (as at the end of a zlib stream).
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
std::uint32_t adler32(std::span<const std::uint8_t> bytes, std::uint32_t adler = 1);

} // namespace dunes
