#include "tools/gen_font/PngWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// CRC-32 of PNG chunks: reflected polynomial 0xEDB88320, table of all byte values.
std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

std::uint32_t crc32(std::span<const unsigned char> bytes)
{
    static const std::array<std::uint32_t, 256> table = makeCrcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::span<const unsigned char> bytes)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (unsigned char byte : bytes) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

void appendBigEndian32(std::vector<unsigned char>& out, std::uint32_t value)
{
    out.push_back((unsigned char)(value >> 24));
    out.push_back((unsigned char)(value >> 16));
    out.push_back((unsigned char)(value >> 8));
    out.push_back((unsigned char)value);
}

void appendChunk(std::vector<unsigned char>& out, const char type[4], const std::vector<unsigned char>& data)
{
    appendBigEndian32(out, std::uint32_t(data.size()));
    std::vector<unsigned char> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    appendBigEndian32(out, crc32(typed));
}

// A zlib stream of stored blocks (at most 65535 bytes each).
std::vector<unsigned char> storeInZlib(const std::vector<unsigned char>& raw)
{
    std::vector<unsigned char> out = {0x78, 0x01};
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - offset);
        const bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back((unsigned char)(length & 0xFF));
        out.push_back((unsigned char)(length >> 8));
        out.push_back((unsigned char)(~length & 0xFF));
        out.push_back((unsigned char)((~length >> 8) & 0xFF));
        out.insert(out.end(), raw.begin() + std::ptrdiff_t(offset), raw.begin() + std::ptrdiff_t(offset + length));
        offset += length;
    } while (offset < raw.size());
    appendBigEndian32(out, adler32(raw));
    return out;
}

} // namespace

bool writeGreyPng(const std::string& path, int width, int height, std::span<const unsigned char> pixels)
{
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height))
        return false;

    std::vector<unsigned char> raw;
    raw.reserve(std::size_t(width + 1) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter type None
        const auto row = pixels.subspan(std::size_t(y) * std::size_t(width), std::size_t(width));
        raw.insert(raw.end(), row.begin(), row.end());
    }

    std::vector<unsigned char> header;
    appendBigEndian32(header, std::uint32_t(width));
    appendBigEndian32(header, std::uint32_t(height));
    header.insert(header.end(), {8, 0, 0, 0, 0}); // 8 bits, grey, deflate, no filter choice, no interlace

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", storeInZlib(raw));
    appendChunk(file, "IEND", {});

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}
