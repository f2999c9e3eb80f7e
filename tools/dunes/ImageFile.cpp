/*
 * Builds PNG and PPM files in memory and writes them through OutputFile. encodePng puts a filter
 * byte before each row, wraps the rows in a zlib stream of uncompressed stored blocks closed by
 * adler32, and frames that in chunks each closed by crc32; both checksums are computed here from a
 * compile-time table. The path overloads check the name, open an OutputFile, write, and commit
 * only when the write succeeded.
 */
#include "dunes/ImageFile.h"

#include "dunes/OutputFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

namespace dunes {

namespace {

// Formula: the reflected CRC-32 table, entry n = n shifted right eight times,
// xor 0xEDB88320 after each shift that drops a 1.
constexpr std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
// Built at compile time, since makeCrcTable is constexpr.
constexpr std::array<std::uint32_t, 256> crcTable = makeCrcTable();
static_assert(crcTable.size() == 256);

void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value >> 24));
    out.push_back(std::uint8_t(value >> 16));
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

void putChunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data)
{
    // The length counts only the data: IEND, with none, gets 0.
    putBigEndian32(out, std::uint32_t(data.size()));
    // Marks where the CRC's range starts, after the length just written.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data, not the length.
    putBigEndian32(out, crc32(std::span<const std::uint8_t>(out).subspan(typeAt)));
}

// The whole PNG file in memory: signature, IHDR, one IDAT holding a zlib
// stream of stored blocks over the filtered rows (filter 0 on every row), IEND.
std::vector<std::uint8_t> encodePng(int width, int height, const std::uint8_t* pixels, int channels = 3)
{
    const std::size_t rowBytes = std::size_t(width) * std::size_t(channels);
    std::vector<std::uint8_t> raw;
    // Each row gets one extra byte for its filter type: a 640 x 480 RGB image makes 1921 bytes a
    // row, 922080 in all.
    raw.reserve((rowBytes + 1) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const std::uint8_t* row = pixels + rowBytes * std::size_t(y);
        raw.insert(raw.end(), row, row + rowBytes);
    }

    std::vector<std::uint8_t> zlib = {0x78, 0x01}; // deflate, 32 KiB window, no dictionary; 0x7801 % 31 == 0
    // A stored block's length field is 16 bits, so those 922080 bytes become 14 full blocks and a
    // last one of 4590.
    constexpr std::size_t maxStored = 65535;
    std::size_t done = 0;
    // The do-while emits at least one block, marked final, even when raw is empty.
    do {
        const std::size_t length = std::min(maxStored, raw.size() - done);
        const bool last = done + length == raw.size();
        zlib.push_back(last ? 1 : 0); // BFINAL, BTYPE 00 (stored)
        zlib.push_back(std::uint8_t(length));
        zlib.push_back(std::uint8_t(length >> 8));
        // NLEN, the ones' complement of LEN, follows it; both are little-endian, unlike the
        // big-endian PNG fields.
        zlib.push_back(std::uint8_t(~length));
        zlib.push_back(std::uint8_t(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + std::ptrdiff_t(done), raw.begin() + std::ptrdiff_t(done + length));
        done += length;
    } while (done < raw.size());
    // The zlib trailer is the Adler-32 of the unfiltered-plus-filter-byte data, not of the
    // compressed stream, written big-endian.
    putBigEndian32(zlib, adler32(raw));

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian32(header, std::uint32_t(width));
    putBigEndian32(header, std::uint32_t(height));
    // 8 bits, colour type RGB (2) or RGBA (6), deflate, filter set 0, no interlace
    header.insert(header.end(), {8, std::uint8_t(channels == 4 ? 6 : 2), 0, 0, 0});
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", zlib);
    putChunk(png, "IEND", {});
    return png;
}

std::vector<std::uint8_t> encodePpm(int width, int height, const std::uint8_t* rgb)
{
    char header[64];
    // The header's two numbers are ints, so it always fits in 64 bytes.
    const int headerLength = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
    std::vector<std::uint8_t> ppm(header, header + headerLength);
    ppm.insert(ppm.end(), rgb, rgb + std::size_t(width) * std::size_t(height) * 3);
    return ppm;
}

// Only text is lowered, so suffix must be given in lower case: "a.PNG" matches ".png".
bool endsWith(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = text[text.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

} // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc)
{
    // Inverting on entry and exit lets a previous result be passed back as crc to carry the
    // checksum over more bytes.
    crc = ~crc;
    for (std::uint8_t byte : bytes)
        crc = crcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes, std::uint32_t adler)
{
    constexpr std::uint32_t modulus = 65521;
    // a sits in the low 16 bits and b in the high, so a previous result continues the sum;
    // reducing by 65521 every byte keeps both far from overflow.
    std::uint32_t a = adler & 0xFFFF;
    std::uint32_t b = adler >> 16;
    for (std::uint8_t byte : bytes) {
        a = (a + byte) % modulus;
        b = (b + a) % modulus;
    }
    return b << 16 | a;
}

bool checkImageName(const std::string& path, std::string& error)
{
    if (endsWith(path, ".png") || endsWith(path, ".ppm"))
        return true;
    error = "'" + path + "': unknown image format (use a .png or .ppm file name)";
    return false;
}

bool writeImage(OutputFile& file, int width, int height, const std::uint8_t* rgb, std::string& error)
{
    const std::string& name = file.target();
    if (!checkImageName(name, error))
        return false;
    // 0x7FFF on a side keeps every byte count far inside 32 bits.
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF || rgb == nullptr) {
        error = "'" + name + "': no image to write (size " + std::to_string(width) + " x " + std::to_string(height) +
                ")";
        return false;
    }
    const std::vector<std::uint8_t> bytes =
        endsWith(name, ".png") ? encodePng(width, height, rgb) : encodePpm(width, height, rgb);
    return file.write(bytes.data(), bytes.size(), error);
}

bool writeRgbaPng(const char* path, int width, int height, const std::uint8_t* rgba, std::string& error)
{
    // An alpha channel has no place in P6, so only a .png name is taken.
    if (!endsWith(path, ".png")) {
        error = "'" + std::string(path) + "': an image with alpha is written as .png only";
        return false;
    }
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF || rgba == nullptr) {
        error = "'" + std::string(path) + "': no image to write (size " + std::to_string(width) + " x " +
                std::to_string(height) + ")";
        return false;
    }
    const std::vector<std::uint8_t> bytes = encodePng(width, height, rgba, 4);
    OutputFile file;
    // Short-circuiting stops at the first failure, leaving error as that step set it; commit runs
    // only after a whole write.
    return file.open(path, error) && file.write(bytes.data(), bytes.size(), error) && file.commit(error);
}

bool writeImage(const char* path, int width, int height, const std::uint8_t* rgb, std::string& error)
{
    if (!checkImageName(path, error))
        return false;
    OutputFile file;
    // The inner writeImage checks the name again, from file.target(), before encoding.
    return file.open(path, error) && writeImage(file, width, height, rgb, error) && file.commit(error);
}

} // namespace dunes
