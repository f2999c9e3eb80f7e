/*
 * Writes a byte array as a generated C++ header and source pair. The description becomes a block
 * of line comments, the header declares the array extern in namespace data, and the source defines
 * it with bytesPerLine bytes to a line, in blocks of linesPerBlock lines that may each carry a
 * label.
 */
#include "tools/gen_font/ByteArrayFile.h"

#include <cstdio>

namespace genfont {

namespace {

// A trailing newline adds no empty comment line, because the loop stops at the text's end;
// "a\n\nb" gives "// a", "//", "// b".
std::string commentBlock(const std::string& text)
{
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        out += line.empty() ? "//\n" : "// " + line + "\n";
        start = end + 1;
    }
    return out;
}

bool writeText(const std::string& path, const std::string& text)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose runs even after a short write, and a failing close also makes the result false.
    return std::fclose(out) == 0 && written;
}

} // namespace

bool writeByteArrayFiles(const std::string& folder, const ByteArrayFile& file, std::span<const unsigned char> bytes)
{
    const std::string comment = commentBlock(file.description);
    const std::string declaration = "const unsigned char " + file.arrayName + "[" + file.sizeExpression + "]";

    const std::string header =
        "#pragma once\n" + comment + "\nnamespace data {\n\nextern " + declaration + ";\n\n} // namespace data\n";

    std::string source =
        comment + "\n#include \"data/" + file.stem + ".h\"\n\nnamespace data {\n\n" + declaration + " = {\n";
    const std::size_t perLine = std::size_t(file.bytesPerLine);
    const std::size_t perBlock = perLine * std::size_t(file.linesPerBlock);
    for (std::size_t i = 0; i < bytes.size(); i += perLine) {
        // A linesPerBlock of zero gives no blank lines or labels. With 16 bytes a line and 8 lines
        // a block, labels 0, 1, 2 fall at bytes 0, 128, 256.
        if (perBlock > 0 && i % perBlock == 0) {
            if (i > 0)
                source += "\n";
            if (file.blockLabel)
                source += "    // " + file.blockLabel(int(i / perBlock)) + "\n";
        }
        source += "   ";
        for (std::size_t j = i; j < i + perLine && j < bytes.size(); ++j) {
            char number[8];
            // Each byte is padded to four characters, so 7 prints as "   7,".
            std::snprintf(number, sizeof number, "%4u,", unsigned(bytes[j]));
            source += number;
        }
        source += "\n";
    }
    source += "};\n\n} // namespace data\n";

    // The source is written only if the header was written.
    return writeText(folder + "/" + file.stem + ".h", header) && writeText(folder + "/" + file.stem + ".cpp", source);
}

} // namespace genfont
