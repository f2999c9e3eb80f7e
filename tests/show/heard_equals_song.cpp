// Compares what a sound card was handed (16-bit stereo, raw, as SDL's disk
// driver writes it) with the song as `dunes song` renders it: block by block
// of the player's ring, each heard block must be the song's next block or
// silence. A block heard twice, skipped or out of its turn fails.
//
//   heard_equals_song HEARD.raw SONG.wav [BLOCK_FRAMES]
//
// Exit status 0 with a summary line when they agree, 1 with the first
// difference when not, 2 when a file cannot be read.

#include "app/OutputRate.h"
#include "music/Output.h"
#include "tools/dunes/WavReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int rate = app::outputRate;

bool readFile(const char* path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::int16_t> samples(const char* bytes, std::size_t size)
{
    std::vector<std::int16_t> values(size / 2);
    std::memcpy(values.data(), bytes, values.size() * 2);
    return values;
}

std::size_t firstSound(const std::vector<std::int16_t>& values)
{
    return std::size_t(std::find_if(values.begin(), values.end(), [](std::int16_t v) { return v != 0; }) -
                       values.begin());
}

double seconds(std::size_t sampleIndex) { return double(sampleIndex / 2) / rate; }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: heard_equals_song HEARD.raw SONG.wav [BLOCK_FRAMES]\n");
        return 2;
    }
    const std::size_t block =
        2 * std::size_t(argc > 3 ? std::stoi(argv[3]) : music::ringLayoutFor(app::outputRate).blockLength);
    std::vector<char> heardFile, songFile;
    if (!readFile(argv[1], heardFile) || !readFile(argv[2], songFile)) {
        std::fprintf(stderr, "heard_equals_song: cannot read %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    const std::vector<std::int16_t> heard = samples(heardFile.data(), heardFile.size());
    std::vector<std::int16_t> song;
    if (!dunes::readWavSamples({reinterpret_cast<const std::uint8_t*>(songFile.data()), songFile.size()}, song)) {
        std::fprintf(stderr, "heard_equals_song: %s is not a WAV file with sound\n", argv[2]);
        return 2;
    }
    const std::size_t heardStart = firstSound(heard), songStart = firstSound(song);
    if (heardStart == heard.size() || songStart == song.size() || heardStart < songStart) {
        std::fprintf(stderr, "heard_equals_song: no music heard\n");
        return 1;
    }
    // The card ran (silent) before the ring started: the ring's first frame
    // is where the song's first sound, heard, says it is.
    const std::size_t ringStart = (heardStart - songStart) & ~std::size_t(1);
    std::size_t next = 0, silences = 0, musicBlocks = 0;
    for (std::size_t at = ringStart; at + block <= heard.size() && next + block <= song.size(); at += block) {
        const auto heardBlock = heard.begin() + std::ptrdiff_t(at);
        if (std::equal(heardBlock, heardBlock + std::ptrdiff_t(block), song.begin() + std::ptrdiff_t(next))) {
            next += block;
            ++musicBlocks;
        } else if (std::all_of(heardBlock, heardBlock + std::ptrdiff_t(block), [](std::int16_t v) { return v == 0; })) {
            ++silences;
        } else {
            std::fprintf(stderr,
                         "heard_equals_song: at %.3f s of the ring the sound is neither the song's block at %.3f s "
                         "nor silence (%zu blocks of music heard in order before it)\n",
                         seconds(at - ringStart), seconds(next), musicBlocks);
            return 1;
        }
    }
    std::printf("%zu blocks (%.2f s) of the song heard in order, %zu blocks of silence inserted\n", musicBlocks,
                seconds(next), silences);
    return 0;
}
