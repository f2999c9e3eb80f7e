// gen_song: writes data/SongBlob.h and data/SongBlob.cpp, the embedded song.
//   gen_song <data directory>          write the two files
//   gen_song --module <file.xm>        write the bare module (for inspection)
// Listening goes through the demo's own player (`dunes song`).

#include "SongBuild.h"
#include "tools/xm/XmWriter.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Writes the whole buffer in binary mode; an unopenable path, a short write or a failing close
// (where buffered bytes are flushed) each give false.
bool writeFile(const std::string& path, const void* bytes, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Usage errors exit with 2, build or write failures with 1.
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
    // The song is built and serialised before the mode is read, so both modes write the same
    // module bytes.
    const std::vector<std::uint8_t> bytes = xm::writeModule(module);

    if (std::string_view(argv[1]) == "--module") {
        if (argc < 3 || !writeFile(argv[2], bytes.data(), bytes.size())) {
            std::fprintf(stderr, "gen_song: cannot write the module\n");
            return 1;
        }
        std::printf("module: %zu bytes\n", bytes.size());
        return 0;
    }

    // The blob is the module prefixed with its 32-bit byte count, so the header's size, taken from
    // the blob, includes those 4 bytes.
    const std::vector<std::uint8_t> blob = xm::toBlob(bytes);
    const std::string directory = argv[1];
    const std::string header = gensong::songBlobHeader(module, blob);
    const std::string source = gensong::songBlobSource(blob);
    // When the header is written but the source fails, the header stays on disk.
    if (!writeFile(directory + "/SongBlob.h", header.data(), header.size()) ||
        !writeFile(directory + "/SongBlob.cpp", source.data(), source.size())) {
        std::fprintf(stderr, "gen_song: cannot write into %s\n", directory.c_str());
        return 1;
    }
    std::printf("song blob: %zu bytes (module %zu)\n", blob.size(), bytes.size());
    return 0;
}
