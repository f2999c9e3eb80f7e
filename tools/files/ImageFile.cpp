/*
 * Encodes 8-bit RGB or RGBA pixels as a PNG, through libpng into a memory vector, or as a binary
 * P6 PPM, and hands the bytes to an OutputFile. writeImage picks PPM only for a ".ppm" name, in
 * any case, and PNG otherwise, which is how "-" gets PNG. A libpng error calls onPngError, which
 * keeps the message in a PngMessage and long-jumps back to encodeInto's setjmp, so encodePng
 * returns an empty vector with a reason. The overloads that take a path open, write and commit an
 * OutputFile in one chain, and its destructor discards a file left uncommitted.
 */
#include "ImageFile.h"

#include "OutputFile.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace files {

// Every RGB image from writeImage uses these settings; smallestPng is used only by writeRgbaPng.
const PngCompression framePng{1, PNG_FILTER_UP, Z_RLE};
// libpng's own choice for filtered rows, named: the icons stay the bytes they were.
const PngCompression smallestPng{9, PNG_ALL_FILTERS, Z_FILTERED};

namespace {

// libpng's write callback: the io pointer is the vector given to png_set_write_fn in encodeInto,
// so the file grows in memory in the order libpng emits it.
void appendBytes(png_structp png, png_bytep data, std::size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output is a vector in memory, so libpng's flush request has nothing to do.
void flushNothing(png_structp) {}

// libpng's errors end in a long jump back to encodePng; the message is kept
// for its caller. Warnings (none for what is written here) are dropped.
struct PngMessage {
    // Longer messages are cut by snprintf. Text still empty after a failure means libpng never
    // reported one, which encodePng reads as "could not start".
    char text[160] = "";
};

// This must not return to libpng; png_longjmp resumes at encodeInto's setjmp, which then sees 1.
void onPngError(png_structp png, png_const_charp message)
{
    auto* kept = static_cast<PngMessage*>(png_get_error_ptr(png));
    std::snprintf(kept->text, sizeof kept->text, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// The part that may be jumped out of holds no object with a destructor.
bool encodeInto(std::vector<std::uint8_t>& out, int width, int height, const std::uint8_t* pixels, int channels,
                PngCompression compression, PngMessage& message)
{
    // message is the error pointer so onPngError can find it. A null result leaves message empty.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, onPngError, onPngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // Set before any call that can raise an error, so every later libpng error lands here and both
    // structs are freed.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_compression_level(png, compression.level);
    png_set_compression_strategy(png, compression.strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, compression.filters);
    // Bit depth 8; any channel count other than 4 is written as RGB.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // For example, a 256-pixel-wide RGB image has 768 bytes a row, and row y starts 768 * y bytes
    // in.
    const std::size_t rowBytes = std::size_t(width) * std::size_t(channels);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels + rowBytes * std::size_t(y));
    // Ends the stream, writing the IEND chunk, with no extra chunks after the image.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// For 256 x 256 the header is "P6\n256 256\n255\n", 15 bytes, followed by 196608 bytes of RGB
// copied as they are.
std::vector<std::uint8_t> encodePpm(int width, int height, const std::uint8_t* rgb)
{
    char header[64];
    const int headerLength = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
    std::vector<std::uint8_t> ppm(header, header + headerLength);
    ppm.insert(ppm.end(), rgb, rgb + std::size_t(width) * std::size_t(height) * 3);
    return ppm;
}

// Only text is folded to lower case, so suffix must be given in lower case: "A.PNG" matches
// ".png".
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

// 0x7FFF on a side keeps every byte count far inside 32 bits.
bool checkSize(const std::string& name, int width, int height, const std::uint8_t* pixels, std::string& error)
{
    // A null pixel pointer is refused like a zero size.
    if (width > 0 && height > 0 && width <= 0x7FFF && height <= 0x7FFF && pixels != nullptr)
        return true;
    error = "'" + name + "': no image to write (size " + std::to_string(width) + " x " + std::to_string(height) + ")";
    return false;
}

} // namespace

std::vector<std::uint8_t> encodePng(int width, int height, const std::uint8_t* pixels, int channels,
                                    PngCompression compression, std::string& reason)
{
    std::vector<std::uint8_t> out;
    PngMessage message;
    if (!encodeInto(out, width, height, pixels, channels, compression, message)) {
        reason = message.text[0] != '\0' ? message.text : "libpng could not start";
        return {};
    }
    return out;
}

bool checkImageName(const std::string& path, std::string& error)
{
    // "-" passes here, and writeImage then writes it as PNG because it does not end in ".ppm".
    if (path == OutputFile::standardOutputName || endsWith(path, ".png") || endsWith(path, ".ppm"))
        return true;
    error = "'" + path + "': unknown image format (use a .png or .ppm file name, or - for PNG on standard output)";
    return false;
}

bool writeImage(OutputFile& file, int width, int height, const std::uint8_t* rgb, std::string& error)
{
    const std::string& name = file.target();
    if (!checkImageName(name, error) || !checkSize(name, width, height, rgb, error))
        return false;
    if (endsWith(name, ".ppm")) {
        const std::vector<std::uint8_t> bytes = encodePpm(width, height, rgb);
        return file.write(bytes.data(), bytes.size(), error);
    }
    std::string reason;
    const std::vector<std::uint8_t> bytes = encodePng(width, height, rgb, 3, framePng, reason);
    if (bytes.empty()) {
        error = "'" + name + "': " + reason;
        return false;
    }
    return file.write(bytes.data(), bytes.size(), error);
}

// "-" fails this test, so an RGBA image cannot go to standard output.
bool writeRgbaPng(const char* path, int width, int height, const std::uint8_t* rgba, std::string& error)
{
    if (!endsWith(path, ".png")) {
        error = "'" + std::string(path) + "': an image with alpha is written as .png only";
        return false;
    }
    if (!checkSize(path, width, height, rgba, error))
        return false;
    std::string reason;
    const std::vector<std::uint8_t> bytes = encodePng(width, height, rgba, 4, smallestPng, reason);
    if (bytes.empty()) {
        error = "'" + std::string(path) + "': " + reason;
        return false;
    }
    OutputFile file;
    // Any failed step stops the chain, and file's destructor then discards what was written.
    return file.open(path, error) && file.write(bytes.data(), bytes.size(), error) && file.commit(error);
}

bool writeImage(const char* path, int width, int height, const std::uint8_t* rgb, std::string& error,
                const char* shownAs)
{
    if (!checkImageName(path, error))
        return false;
    OutputFile file;
    // The name is checked before open, so a bad name creates no file. Naming::any lets open try an
    // unnamed file, and an empty shownAs makes messages name the target.
    return file.open(path, error, OutputFile::Naming::any, shownAs != nullptr ? shownAs : "") &&
           writeImage(file, width, height, rgb, error) && file.commit(error);
}

} // namespace files
