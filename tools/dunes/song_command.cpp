// dunes song: renders a song to a WAV file through the player's own output
// path, block by block as the output thread would, and optionally writes the
// song position of every block and the embedded module.
//
//   dunes song [IN.xm] -o OUT.wav [--timeline OUT.csv] [--seconds S] [--rate HZ] [--export-xm OUT.xm]

#include "Command.h"
#include "WavFile.h"
#include "data/SongBlob.h"
#include "music/SongRenderer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: dunes song [IN.xm] -o OUT.wav [--timeline OUT.csv] [--seconds S] [--rate HZ] [--export-xm OUT.xm]\n"
    "\n"
    "Renders the embedded song (or IN.xm) to 16-bit stereo WAV through the player's own mixing path.\n"
    "  -o FILE            the WAV file\n"
    "  --timeline FILE    the song position at the end of every 20 ms block, as CSV block,order,row\n"
    "  --seconds S        length to render; default: the song once through its order list (at most 20 minutes)\n"
    "  --rate HZ          output rate, 8000 to 192000; default 44000\n"
    "  --export-xm FILE   writes the module being rendered (the embedded one without IN.xm)\n";

constexpr int defaultRate = 44000;
constexpr double maxDefaultSeconds = 20 * 60;
constexpr double maxSeconds = 4 * 60 * 60;

int usageError(const std::string& message)
{
    std::fprintf(stderr, "dunes song: %s\n\n%s", message.c_str(), usage);
    return 2;
}

int failure(const std::string& message)
{
    std::fprintf(stderr, "dunes song: %s\n", message.c_str());
    return 1;
}

void putLe16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

bool readFile(const char* path, std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    std::uint8_t buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > 0x7FFFFFFF) {
            std::fclose(f);
            error = std::string(path) + ": too large for a song";
            return false;
        }
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok)
        error = std::string(path) + ": read error";
    return ok;
}

bool writeFile(const char* path, const void* bytes, std::size_t count, std::string& error)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = std::fwrite(bytes, 1, count, f) == count;
    if (std::fclose(f) != 0 || !ok) {
        error = std::string(path) + ": write error";
        return false;
    }
    return true;
}

// Writes each block to the WAV and, optionally, its position to the timeline.
class FileSink : public music::BlockSink {
public:
    FileSink(std::FILE* wav, std::FILE* timeline) : wav_(wav), timeline_(timeline) {}
    bool take(std::int64_t index, const std::int16_t* frames, int frameCount, music::BlockPosition position) override
    {
        bytes_.clear();
        for (int i = 0; i < 2 * frameCount; ++i)
            putLe16(bytes_, std::uint16_t(frames[i]));
        if (std::fwrite(bytes_.data(), 1, bytes_.size(), wav_) != bytes_.size())
            return false;
        if (timeline_ &&
            std::fprintf(timeline_, "%lld,%d,%d\n", static_cast<long long>(index), position.order, position.row) < 0)
            return false;
        return true;
    }

private:
    std::FILE* wav_;
    std::FILE* timeline_;
    std::vector<std::uint8_t> bytes_;
};

bool parseNumber(const char* text, double low, double high, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && std::isfinite(value) && value >= low && value <= high;
}

int runSong(std::span<char*> args)
{
    const char* input = nullptr;
    const char* wavPath = nullptr;
    const char* timelinePath = nullptr;
    const char* exportPath = nullptr;
    double seconds = -1;
    int rate = defaultRate;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "-o" || a == "--timeline" || a == "--export-xm" || a == "--seconds" || a == "--rate") {
            if (!hasValue)
                return usageError(std::string(a) + " needs a value");
            const char* value = args[++i];
            double number = 0;
            if (a == "-o") {
                wavPath = value;
            } else if (a == "--timeline") {
                timelinePath = value;
            } else if (a == "--export-xm") {
                exportPath = value;
            } else if (a == "--seconds") {
                if (!parseNumber(value, 0, maxSeconds, number) || number <= 0)
                    return usageError("--seconds: '" + std::string(value) + "' is not a length in (0, 14400]");
                seconds = number;
            } else {
                if (!parseNumber(value, 8000, 192000, number) || number != std::floor(number))
                    return usageError("--rate: '" + std::string(value) + "' is not a rate from 8000 to 192000");
                rate = int(number);
            }
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option '" + std::string(a) + "'");
        } else if (input) {
            return usageError("more than one input file");
        } else {
            input = args[i];
        }
    }
    if (!wavPath && !exportPath)
        return usageError("nothing to write: give -o OUT.wav (or --export-xm OUT.xm)");
    if (timelinePath && !wavPath)
        return usageError("--timeline needs -o OUT.wav");

    // The blob: a 32-bit little-endian count, then the module.
    std::vector<std::uint8_t> blob;
    std::string error;
    const char* name = input ? input : "the embedded song";
    if (input) {
        std::vector<std::uint8_t> module;
        if (!readFile(input, module, error))
            return failure(error);
        const std::uint32_t n = std::uint32_t(module.size());
        blob = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), std::uint8_t(n >> 24)};
        blob.insert(blob.end(), module.begin(), module.end());
    } else {
        blob.assign(embeddedSongBlob, embeddedSongBlob + embeddedSongBlobSize);
    }

    if (exportPath && !writeFile(exportPath, blob.data() + 4, blob.size() - 4, error))
        return failure(error);
    if (!wavPath)
        return 0;

    music::LoadError loadError;
    const music::RingLayout layout = music::ringLayoutFor(rate);
    std::int64_t frames = 0;
    if (seconds > 0) {
        frames = std::int64_t(std::ceil(seconds * rate));
        if (songLengthFrames(blob.data(), rate, 1, &loadError) < 0)
            return failure(std::string(name) + ": " + loadError.reason);
    } else {
        frames = music::songLengthFrames(blob.data(), rate, std::int64_t(maxDefaultSeconds * rate), &loadError);
        if (frames < 0)
            return failure(std::string(name) + ": " + loadError.reason);
    }
    const std::int64_t blocks = std::max<std::int64_t>(1, (frames + layout.blockLength - 1) / layout.blockLength);

    if (blocks * layout.blockLength * 4 > std::int64_t(0xFFFFFFFF) - 36)
        return failure("too long for a WAV file at this rate");
    std::FILE* wav = std::fopen(wavPath, "wb");
    if (!wav)
        return failure(std::string(wavPath) + ": " + std::strerror(errno));
    std::FILE* timeline = nullptr;
    if (timelinePath) {
        timeline = std::fopen(timelinePath, "w");
        if (!timeline) {
            std::fclose(wav);
            return failure(std::string(timelinePath) + ": " + std::strerror(errno));
        }
        std::fputs("block,order,row\n", timeline);
    }
    const std::vector<std::uint8_t> header =
        wavHeader(rate, std::uint32_t(blocks * layout.blockLength * 4));
    bool ok = std::fwrite(header.data(), 1, header.size(), wav) == header.size();
    FileSink sink(wav, timeline);
    ok = ok && music::renderSong(blob.data(), rate, blocks, sink, &loadError);
    ok = (std::fclose(wav) == 0) && ok;
    if (timeline)
        ok = (std::fclose(timeline) == 0) && ok;
    if (!ok)
        return failure(std::string(name) + ": " + (loadError.reason[0] ? loadError.reason : "write error"));
    return 0;
}

const bool registered = registerDunesCommand(
    {"song", "renders the song (or an XM file) to WAV, with its block timeline", runSong});

} // namespace
