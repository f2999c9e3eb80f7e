// dunes capture: the whole show to video or numbered frames, headless, with a
// simulated clock. Frame k is drawn at t = k / fps with the song position a
// listener hears at t; the soundtrack is the player's own output.
//
//   dunes capture -o OUT [--fps 60] [--from S] [--to S]
//   OUT ending in '/': frame_000000.png ... and soundtrack.wav in that folder
//   OUT ending in .mp4 (H.264 + AAC) or .mkv (FFV1 + FLAC): encoded by ffmpeg

#include "Command.h"
#include "ImageFile.h"
#include "WavFile.h"
#include "app/OfflineShow.h"
#include "data/SongBlob.h"
#include "music/SongRenderer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

constexpr const char* usage =
    "usage: dunes capture -o OUT [--fps 60] [--from S] [--to S]\n"
    "\n"
    "Plays the show headless with a steady clock and records it.\n"
    "  -o OUT      a folder (ending in '/') for numbered PNG frames and soundtrack.wav,\n"
    "              or a video: OUT.mp4 (H.264 and AAC) or OUT.mkv (FFV1 and FLAC), made by ffmpeg\n"
    "  --fps F     frames per second, 1 to 240; default 60\n"
    "  --from S    first second to record; default 0\n"
    "  --to S      second to stop at; default: where the show ends (order 16, row 48)\n";

enum class Target { Folder, Mp4, Mkv };

int usageError(const std::string& message)
{
    std::fprintf(stderr, "dunes capture: %s\n\n%s", message.c_str(), usage);
    return 2;
}

int failure(const std::string& message)
{
    std::fprintf(stderr, "dunes capture: %s\n", message.c_str());
    return 1;
}

bool parseNumber(const char* text, double low, double high, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value) && value >= low && value <= high;
}

bool endsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The full path of program in PATH, or empty.
std::string findInPath(const char* program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return {};
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        const std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

// Frames done, capture speed and time left, on one line of stderr.
class Progress {
public:
    explicit Progress(long total) : total_(total), started_(std::chrono::steady_clock::now()) {}

    void update(long done)
    {
        const auto now = std::chrono::steady_clock::now();
        if (done < total_ && now - lastShown_ < std::chrono::milliseconds(200))
            return;
        lastShown_ = now;
        const double seconds = std::chrono::duration<double>(now - started_).count();
        const double speed = seconds > 0.0 ? double(done) / seconds : 0.0;
        const double left = speed > 0.0 ? double(total_ - done) / speed : 0.0;
        constexpr int width = 30;
        const int filled = total_ > 0 ? int(double(width) * double(done) / double(total_)) : width;
        std::fprintf(stderr, "\r[%.*s%.*s] %ld/%ld frames  %.1f fps  %d:%02d left ", filled,
                     "##############################", width - filled, "..............................", done, total_,
                     speed, int(left) / 60, int(left) % 60);
        if (done == total_)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    long total_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastShown_{};
};

// Collects the player's blocks into one buffer of 16-bit stereo frames.
class SoundtrackSink final : public music::BlockSink {
public:
    explicit SoundtrackSink(std::vector<std::int16_t>& samples) : samples_(samples) {}
    bool take(std::int64_t, const std::int16_t* frames, int frameCount, music::BlockPosition) override
    {
        samples_.insert(samples_.end(), frames, frames + 2 * frameCount);
        return true;
    }

private:
    std::vector<std::int16_t>& samples_;
};

// The soundtrack from first to end (in frames at 44000 Hz) as the player
// produces it block by block.
bool writeSoundtrack(const char* path, std::int64_t first, std::int64_t end, std::string& error)
{
    const music::RingLayout layout = music::ringLayoutFor(OfflineShow::audioRate);
    const std::int64_t blocks = (end + layout.blockLength - 1) / layout.blockLength;
    std::vector<std::int16_t> samples;
    samples.reserve(std::size_t(blocks * layout.blockLength * 2));
    SoundtrackSink sink(samples);
    music::LoadError loadError;
    if (!music::renderSong(embeddedSongBlob, OfflineShow::audioRate, blocks, sink, &loadError)) {
        error = "the embedded song could not be rendered";
        return false;
    }
    return writeWav(path, OfflineShow::audioRate, samples.data() + first * 2, std::size_t(end - first), error);
}

// ffmpeg reading raw RGB frames on its standard input.
class Encoder {
public:
    bool start(const std::string& ffmpeg, Target target, double fps, const std::string& wav, const std::string& out,
               std::string& error)
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            error = "no pipe to ffmpeg";
            return false;
        }
        const std::string rate = std::to_string(fps);
        std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                         "-pixel_format", "rgb24", "-video_size", "640x480", "-framerate", rate,
                                         "-i", "-", "-i", wav};
        if (target == Target::Mp4)
            args.insert(args.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
                                     "-c:a", "aac", "-b:a", "192k"});
        else
            args.insert(args.end(), {"-c:v", "ffv1", "-c:a", "flac"});
        args.push_back(out);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        const int spawned = posix_spawn(&pid_, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        if (spawned != 0) {
            ::close(fds[1]);
            error = "could not start ffmpeg: " + std::string(std::strerror(spawned));
            return false;
        }
        pipe_ = fds[1];
        return true;
    }

    bool write(const std::uint8_t* bytes, std::size_t count)
    {
        while (count > 0) {
            const ssize_t n = ::write(pipe_, bytes, count);
            if (n <= 0)
                return false;
            bytes += n;
            count -= std::size_t(n);
        }
        return true;
    }

    // Closes the pipe and waits; true when ffmpeg succeeded.
    bool finish()
    {
        if (pipe_ >= 0)
            ::close(pipe_);
        pipe_ = -1;
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_)
            return false;
        pid_ = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    ~Encoder() { finish(); }

private:
    pid_t pid_ = 0;
    int pipe_ = -1;
};

struct Position {
    int order;
    int row;
};

int runCapture(std::span<char*> args)
{
    double fps = 60.0, from = 0.0, to = -1.0;
    std::string out;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (i + 1 >= args.size())
            return usageError("'" + std::string(arg) + "' needs a value");
        const char* value = args[++i];
        if (arg == "-o") {
            out = value;
        } else if (arg == "--fps") {
            if (!parseNumber(value, 1.0, 240.0, fps))
                return usageError("--fps wants 1 to 240, not '" + std::string(value) + "'");
        } else if (arg == "--from") {
            if (!parseNumber(value, 0.0, 3600.0, from))
                return usageError("--from wants seconds from 0 to 3600, not '" + std::string(value) + "'");
        } else if (arg == "--to") {
            if (!parseNumber(value, 0.0, 3600.0, to))
                return usageError("--to wants seconds from 0 to 3600, not '" + std::string(value) + "'");
        } else {
            return usageError("unknown option '" + std::string(arg) + "'");
        }
    }
    if (out.empty())
        return usageError("-o is required");
    if (to >= 0.0 && to <= from)
        return usageError("--to must come after --from");

    Target target;
    if (endsWith(out, "/"))
        target = Target::Folder;
    else if (endsWith(out, ".mp4"))
        target = Target::Mp4;
    else if (endsWith(out, ".mkv"))
        target = Target::Mkv;
    else
        return usageError("OUT must be a folder ending in '/', or a .mp4 or .mkv file");

    std::string ffmpeg;
    if (target != Target::Folder) {
        ffmpeg = findInPath("ffmpeg");
        if (ffmpeg.empty())
            return failure("ffmpeg is not installed, and " + out +
                           " needs it: install it (apt-get install ffmpeg), or capture PNG frames to a folder (-o frames/)");
    }

    // Where the recording goes, before any work is done.
    std::string wavPath;
    std::error_code ec;
    if (target == Target::Folder) {
        std::filesystem::create_directories(out, ec);
        if (ec || !std::filesystem::is_directory(out))
            return failure("cannot create the folder '" + out + "': " + ec.message());
        wavPath = out + "soundtrack.wav";
    } else {
        std::FILE* probe = std::fopen(out.c_str(), "wb");
        if (probe == nullptr)
            return failure("cannot open '" + out + "' for writing: " + std::strerror(errno));
        std::fclose(probe);
        char temporary[] = "/tmp/dunes-soundtrack-XXXXXX";
        const int fd = ::mkstemp(temporary);
        if (fd < 0)
            return failure("no temporary file for the soundtrack");
        ::close(fd);
        wavPath = std::string(temporary);
    }
    struct RemoveOnExit {
        std::string path;
        ~RemoveOnExit()
        {
            if (!path.empty())
                std::remove(path.c_str());
        }
    } temporaryWav{target == Target::Folder ? std::string() : wavPath};

    OfflineShow show;
    std::string error;
    if (!show.open(error))
        return failure(error);

    // Positions of every frame up to the end of the show (or --to); the song
    // itself would wrap around and go on.
    std::vector<Position> positions;
    std::vector<double> times;
    for (long k = 0;; ++k) {
        const double t = double(k) / fps;
        if (to >= 0.0 && t >= to)
            break;
        show.seek(t);
        const Position p{show.order(), show.row()};
        if (chooseScene(p.order, p.row) == endOfShow)
            break;
        positions.push_back(p);
        times.push_back(t);
    }
    long firstOut = 0;
    while (firstOut < long(times.size()) && times[std::size_t(firstOut)] < from)
        ++firstOut;
    const long frameCount = long(times.size()) - firstOut;
    if (frameCount <= 0)
        return failure("nothing to record: the show ends before --from");
    // The scene playing at the first recorded frame is drawn from its own
    // first frame, unrecorded, so its animation state is the show's.
    long firstDrawn = firstOut;
    const int firstScene = chooseScene(positions[std::size_t(firstOut)].order, positions[std::size_t(firstOut)].row);
    while (firstDrawn > 0 &&
           chooseScene(positions[std::size_t(firstDrawn - 1)].order, positions[std::size_t(firstDrawn - 1)].row) ==
               firstScene)
        --firstDrawn;

    const double endTime = double(times.size()) / fps;
    const std::int64_t firstSample = std::llround(times[std::size_t(firstOut)] * OfflineShow::audioRate);
    const std::int64_t endSample = std::llround(endTime * OfflineShow::audioRate);
    if (!writeSoundtrack(wavPath.c_str(), firstSample, endSample, error))
        return failure(error);

    Encoder encoder;
    if (target != Target::Folder && !encoder.start(ffmpeg, target, fps, wavPath, out, error))
        return failure(error);

    std::vector<std::uint8_t> rgb(std::size_t(OfflineShow::width) * OfflineShow::height * 3);
    Progress progress(frameCount);
    for (long k = firstDrawn; k < long(times.size()); ++k) {
        const Position p = positions[std::size_t(k)];
        show.drawFrameAt(times[std::size_t(k)], p.order, p.row);
        if (k < firstOut)
            continue;
        if (!show.readFrame(rgb.data()))
            return failure("could not read frame " + std::to_string(k) + " back");
        if (target == Target::Folder) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%06ld.png", k - firstOut);
            if (!writeImage((out + name).c_str(), OfflineShow::width, OfflineShow::height, rgb.data(), error))
                return failure(error);
        } else if (!encoder.write(rgb.data(), rgb.size())) {
            encoder.finish();
            return failure("ffmpeg stopped taking frames (see its message above)");
        }
        progress.update(k - firstOut + 1);
    }
    if (target != Target::Folder && !encoder.finish())
        return failure("ffmpeg could not encode " + out);
    std::printf("%ld frames at %g fps (%.3f s to %.3f s) written to %s\n", frameCount, fps, times[std::size_t(firstOut)],
                endTime, out.c_str());
    return 0;
}

const bool registered =
    registerDunesCommand({"capture", "records the show headless to a video or to PNG frames", &runCapture});

} // namespace
