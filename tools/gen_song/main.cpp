// gen_song: writes data/SongBlob.h and data/SongBlob.cpp, the embedded song.
//   gen_song <data directory>          write the two files
//   gen_song --module <file.xm>        write the bare module (for inspection)
//   gen_song --preview <file.wav> [channel mask in hex]
//                                      a quick render through the generator's own sketch player

#include "Preview.h"
#include "SongBuild.h"
#include "XmWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool writeFile(const std::string& path, const void* bytes, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

bool writeWav(const std::string& path, const std::vector<std::int16_t>& pcm, int rate)
{
    std::vector<std::uint8_t> bytes;
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(v >> (8 * i))); };
    auto u16 = [&](unsigned v) { bytes.push_back(std::uint8_t(v)); bytes.push_back(std::uint8_t(v >> 8)); };
    auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    const auto dataBytes = std::uint32_t(pcm.size() * 2);
    tag("RIFF"); u32(36 + dataBytes); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(2); u32(std::uint32_t(rate)); u32(std::uint32_t(rate) * 4); u16(4); u16(16);
    tag("data"); u32(dataBytes);
    for (std::int16_t s : pcm)
        u16(std::uint16_t(s));
    return writeFile(path, bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::string_view(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: gen_song <data directory> | gen_song --module <file.xm>\n");
        return 2;
    }
    gensong::Module module;
    std::string error;
    if (!gensong::buildSong(module, error)) {
        std::fprintf(stderr, "gen_song: %s\n", error.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> bytes = gensong::writeXmModule(module);

    if (std::string_view(argv[1]) == "--preview") {
        constexpr int rate = 44000;
        const unsigned mask = argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 16)) : 0xFFu;
        const std::vector<std::int16_t> pcm = gensong::renderPreview(module, rate, mask);
        if (argc < 3 || !writeWav(argv[2], pcm, rate)) {
            std::fprintf(stderr, "gen_song: cannot write the preview\n");
            return 1;
        }
        return 0;
    }
    if (std::string_view(argv[1]) == "--module") {
        if (argc < 3 || !writeFile(argv[2], bytes.data(), bytes.size())) {
            std::fprintf(stderr, "gen_song: cannot write the module\n");
            return 1;
        }
        std::printf("module: %zu bytes\n", bytes.size());
        return 0;
    }

    const std::vector<std::uint8_t> blob = gensong::makeSongBlob(bytes);
    const std::string directory = argv[1];
    const std::string header = gensong::songBlobHeader(blob);
    const std::string source = gensong::songBlobSource(blob);
    if (!writeFile(directory + "/SongBlob.h", header.data(), header.size()) ||
        !writeFile(directory + "/SongBlob.cpp", source.data(), source.size())) {
        std::fprintf(stderr, "gen_song: cannot write into %s\n", directory.c_str());
        return 1;
    }
    std::printf("song blob: %zu bytes (module %zu)\n", blob.size(), bytes.size());
    return 0;
}
