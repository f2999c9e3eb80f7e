// Compares what a sound card was handed (16-bit stereo, raw, as SDL's disk
// driver writes it) with the song as `dunes song` renders it, for a show
// that was paused and sought: what is heard must be the song, frame for
// frame, from the 20 ms block holding START on, with silence inserted
// anywhere (pauses, seeks) and, straight on or after a silence, a jump to
// the block holding the next SEEK given. Anything else (a sample changed,
// repeated or skipped, a jump elsewhere) fails.
//
//   heard_with_seeks HEARD.raw SONG.wav START [SEEK...]     (song frames)
//
// Prints one line per stretch of silence inserted ("silence S s at H s of
// the heard sound, song at T s") and a summary; exit status 0 when they
// agree, 1 with the first difference when not, 2 for unusable arguments.

#include "app/OutputRate.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int rate = app::outputRate;
constexpr std::size_t blockFrames = 880;

struct Frame {
    std::int16_t left = 0;
    std::int16_t right = 0;
    bool silent() const { return left == 0 && right == 0; }
    bool operator==(const Frame&) const = default;
};

bool readFile(const char* path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::vector<Frame> frames(const char* bytes, std::size_t size)
{
    std::vector<Frame> values(size / 4);
    std::memcpy(values.data(), bytes, values.size() * 4);
    return values;
}

// The frames of a WAV file's data chunk; empty when there is none.
std::vector<Frame> wavFrames(const std::vector<char>& file)
{
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        std::uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4);
        if (std::memcmp(file.data() + at, "data", 4) == 0)
            return frames(file.data() + at + 8, std::min<std::size_t>(size, file.size() - at - 8));
        at += 8 + size + (size & 1);
    }
    return {};
}

std::size_t firstSound(const std::vector<Frame>& values, std::size_t from)
{
    while (from < values.size() && values[from].silent())
        ++from;
    return from;
}

bool readFrameNumber(const char* text, std::size_t& value)
{
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0')
        return false;
    value = std::size_t(parsed);
    return true;
}

double seconds(std::size_t frame) { return double(frame) / rate; }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: heard_with_seeks HEARD.raw SONG.wav START [SEEK...]\n");
        return 2;
    }
    std::vector<std::size_t> starts;
    for (int k = 3; k < argc; ++k) {
        std::size_t frame = 0;
        if (!readFrameNumber(argv[k], frame)) {
            std::fprintf(stderr, "heard_with_seeks: '%s' is not a frame number\n", argv[k]);
            return 2;
        }
        starts.push_back(frame / blockFrames * blockFrames);
    }
    std::vector<char> heardFile, songFile;
    if (!readFile(argv[1], heardFile) || !readFile(argv[2], songFile)) {
        std::fprintf(stderr, "heard_with_seeks: cannot read %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    const std::vector<Frame> heard = frames(heardFile.data(), heardFile.size());
    const std::vector<Frame> song = wavFrames(songFile);

    std::size_t h = firstSound(heard, 0);
    if (h == heard.size()) {
        std::fprintf(stderr, "heard_with_seeks: no music heard\n");
        return 1;
    }
    std::size_t next = 0; // the next entry of starts to jump to
    std::size_t s = song.size();
    std::size_t matched = 0, silences = 0;
    while (h < heard.size()) {
        if (s < song.size() && heard[h] == song[s]) {
            ++h;
            ++s;
            ++matched;
            continue;
        }
        // Silence inserted: skip it, then the song goes on where it was.
        if (heard[h].silent()) {
            const std::size_t from = h;
            h = firstSound(heard, h);
            if (h == heard.size())
                break; // the card went on after the show had ended
            ++silences;
            std::printf("silence %.3f s at %.3f s of the heard sound, song at %.3f s\n", seconds(h - from),
                        seconds(from), seconds(s));
            if (s < song.size() && heard[h] == song[firstSound(song, s)]) {
                s = firstSound(song, s);
                continue;
            }
        }
        // Or a jump to the next start given: its first sound.
        if (next < starts.size()) {
            const std::size_t target = firstSound(song, starts[next]);
            if (target < song.size() && heard[h] == song[target]) {
                std::printf("from %.3f s of the heard sound: the song from %.3f s\n", seconds(h), seconds(target));
                s = target;
                ++next;
                continue;
            }
        }
        std::fprintf(stderr,
                     "heard_with_seeks: at %.3f s of the heard sound the sound is neither the song at %.3f s, nor "
                     "silence, nor the next start given (%zu frames heard in order before it)\n",
                     seconds(h), seconds(std::min(s, song.size())), matched);
        return 1;
    }
    if (next < starts.size()) {
        std::fprintf(stderr, "heard_with_seeks: the song was never heard from %.3f s\n", seconds(starts[next]));
        return 1;
    }
    std::printf("%.2f s of the song heard in order, %zu stretches of silence inserted\n", seconds(matched), silences);
    return 0;
}
