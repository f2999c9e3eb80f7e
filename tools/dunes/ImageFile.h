#pragma once
// Writes 8-bit RGB images in two formats a viewer can open, picked by the
// file name's extension: ".png" (deflate in stored blocks, so no compressor
// is needed) and ".ppm" (binary P6).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// rgb holds width * height * 3 bytes, top row first. Returns false and sets
// error (naming the file and the cause) when the extension is neither .png
// nor .ppm, the size is not positive, or the file cannot be written.
bool writeImage(const char* path, int width, int height, const std::uint8_t* rgb, std::string& error);

// The checksums of the PNG format: CRC-32 (polynomial 0xEDB88320, as in
// chunk trailers) and Adler-32 (as at the end of a zlib stream).
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
std::uint32_t adler32(std::span<const std::uint8_t> bytes, std::uint32_t adler = 1);
