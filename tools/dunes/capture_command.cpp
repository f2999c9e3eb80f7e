// dunes capture: the whole show to video or numbered frames, headless, with a
// simulated clock. Frame k is drawn at t = k / fps with the song position a
// listener hears at t; the soundtrack is the player's own output.
//
//   dunes capture -o OUT [--fps 60] [--from S] [--to S] [--preset P]
//   OUT ending in '/': frame_000000.png ... and soundtrack.wav in that folder
//   OUT ending in .mp4 (H.264 + AAC) or .mkv (FFV1 + FLAC): encoded by ffmpeg
//
// The stages overlap: a frame is read back one frame behind (through a
// pixel-pack buffer where the GL has one) and written (PNG, or into ffmpeg's
// pipe) on a second thread while the next frames are drawn.

#include "Command.h"
#include "FramePipeline.h"
#include "ImageFile.h"
#include "Numbers.h"
#include "OutputFile.h"
#include "OutputFolder.h"
#include "Progress.h"
#include "WavFile.h"
#include "data/SongBlob.h"
#include "music/SongRenderer.h"
#include "show/OfflineShow.h"

#include <signal.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace dunes {

using app::chooseScene;
using app::endOfShow;
using data::embeddedSongBlob;
using show::OfflineShow;

namespace {

constexpr const char* usage =
    "usage: dunes capture -o OUT [--fps 60] [--from S] [--to S] [--preset P]\n"
    "\n"
    "Plays the show headless with a steady clock and records it.\n"
    "  -o OUT      a folder (ending in '/') for numbered PNG frames and soundtrack.wav,\n"
    "              or a video: OUT.mp4 (H.264 and AAC) or OUT.mkv (FFV1 and FLAC), made by ffmpeg\n"
    "  --fps F     frames per second, 1 to 240; default 60\n"
    "  --from S    first second to record; default 0\n"
    "  --to S      second to stop at; default: where the show ends (order 16, row 48)\n"
    "  --preset P  the H.264 encoder's preset for OUT.mp4, ultrafast ... veryslow: slower presets make\n"
    "              smaller files and take longer; default veryfast, which keeps pace with the drawing\n";

// x264's presets, fastest first.
constexpr std::array<std::string_view, 10> presets = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                                      "medium",    "slow",      "slower",   "veryslow", "placebo"};
constexpr std::string_view defaultPreset = "veryfast";
// Frames in flight between the drawing and the writing thread.
constexpr int pipelineDepth = 3;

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
// produces it block by block, written to file (not committed).
bool writeSoundtrack(OutputFile& file, std::int64_t first, std::int64_t end, std::string& error)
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
    return writeWav(file, OfflineShow::audioRate, samples.data() + first * 2, std::size_t(end - first), error) &&
           file.flush(error);
}

// ffmpeg reading raw RGB frames on its standard input. Its messages go to an
// anonymous file, so that when it fails its last lines can be told.
class Encoder {
public:
    bool start(const std::string& ffmpeg, Target target, double fps, std::string_view preset, const std::string& wav,
               const std::string& out, std::string& error)
    {
        // An encoder that quits early must not take this process with it:
        // the write then fails with EPIPE and the failure is reported.
        ::signal(SIGPIPE, SIG_IGN);
        messages_ = std::tmpfile();
        int fds[2];
        if (messages_ == nullptr || ::pipe2(fds, O_CLOEXEC) != 0) {
            error = std::string("no pipe to ffmpeg: ") + std::strerror(errno);
            return false;
        }
        const std::string rate = std::to_string(fps);
        std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                         "-pixel_format", "rgb24", "-video_size", "640x480", "-framerate", rate,
                                         "-i", "-", "-i", wav};
        // The output is a temporary name without the extension ffmpeg would
        // pick the container from, so the container is named.
        if (target == Target::Mp4)
            args.insert(args.end(), {"-c:v", "libx264", "-preset", std::string(preset), "-crf", "18", "-pix_fmt",
                                     "yuv420p", "-c:a", "aac", "-b:a", "192k", "-f", "mp4"});
        else
            args.insert(args.end(), {"-c:v", "ffv1", "-c:a", "flac", "-f", "matroska"});
        args.push_back(out);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        // Started by hand rather than by posix_spawn, for the one call the
        // child makes before it becomes ffmpeg: should this process die, even
        // by SIGKILL, the encoder dies with it instead of encoding on.
        const int messages = ::fileno(messages_);
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
            if (::dup2(fds[0], STDIN_FILENO) < 0 || ::dup2(messages, STDERR_FILENO) < 0)
                ::_exit(127);
            ::close(fds[1]);
            ::execve(ffmpeg.c_str(), argv.data(), environ);
            ::_exit(127);
        }
        const int spawned = pid < 0 ? errno : 0;
        ::close(fds[0]);
        if (spawned != 0) {
            ::close(fds[1]);
            pid_ = 0;
            error = "could not start ffmpeg: " + std::string(std::strerror(spawned));
            return false;
        }
        pid_ = pid;
        pipe_ = fds[1];
        return true;
    }

    bool write(const std::uint8_t* bytes, std::size_t count)
    {
        while (count > 0) {
            const ssize_t n = ::write(pipe_, bytes, count);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes += n;
            count -= std::size_t(n);
        }
        return true;
    }

    // Closes the pipe and waits. True when ffmpeg succeeded; else error says
    // how it ended and what it said last.
    bool finish(std::string& error)
    {
        if (pipe_ >= 0)
            ::close(pipe_);
        pipe_ = -1;
        if (pid_ <= 0)
            return false;
        int status = 0;
        pid_t waited = 0;
        while ((waited = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
        pid_ = 0;
        const std::string said = lastLines(5);
        if (waited > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            if (!said.empty()) // warnings of a good run still reach the user
                std::fprintf(stderr, "%s", said.c_str());
            return true;
        }
        if (waited > 0 && WIFSIGNALED(status))
            error = "ffmpeg failed: killed by signal " + std::to_string(WTERMSIG(status));
        else if (waited > 0)
            error = "ffmpeg failed with exit status " + std::to_string(WEXITSTATUS(status));
        else
            error = "ffmpeg failed: its end could not be seen";
        error += said.empty() ? " and said nothing" : "; it said:\n" + said;
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        return false;
    }

    ~Encoder()
    {
        std::string ignored;
        if (pid_ > 0)
            finish(ignored);
        if (messages_ != nullptr)
            std::fclose(messages_);
    }

private:
    // The last count lines ffmpeg wrote, each ending in a newline.
    std::string lastLines(int count)
    {
        if (messages_ == nullptr)
            return {};
        std::string text;
        std::rewind(messages_);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, messages_)) > 0) {
            text.append(buffer, n);
            if (text.size() > 65536) // the tail is what matters
                text.erase(0, text.size() - 16384);
        }
        if (text.empty())
            return text;
        if (text.back() != '\n')
            text.push_back('\n');
        std::size_t start = text.size() - 1; // at the newline that ends the last line
        for (int lines = 0; lines < count && start != std::string::npos && start > 0; ++lines)
            start = text.rfind('\n', start - 1);
        return start == std::string::npos ? text : text.substr(start + 1);
    }

    pid_t pid_ = 0;
    int pipe_ = -1;
    std::FILE* messages_ = nullptr;
};

struct Position {
    int order;
    int row;
};

int runCapture(std::span<char*> args)
{
    double fps = 60.0, from = 0.0, to = -1.0;
    std::string out;
    std::string_view preset;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg != "-o" && arg != "--fps" && arg != "--from" && arg != "--to" && arg != "--preset")
            return usageError("unknown option '" + std::string(arg) + "'");
        if (i + 1 >= args.size())
            return usageError("'" + std::string(arg) + "' needs a value");
        const char* value = args[++i];
        if (arg == "-o") {
            out = value;
        } else if (arg == "--preset") {
            preset = value;
            if (std::find(presets.begin(), presets.end(), preset) == presets.end())
                return usageError("--preset wants one of ultrafast, superfast, veryfast, faster, fast, medium, slow, "
                                  "slower, veryslow, placebo, not '" + std::string(value) + "'");
        } else if (arg == "--fps") {
            if (!parseDecimal(value, 1.0, 240.0, fps))
                return usageError("--fps wants 1 to 240, not '" + std::string(value) + "'");
        } else if (arg == "--from") {
            if (!parseDecimal(value, 0.0, 3600.0, from))
                return usageError("--from wants seconds from 0 to 3600, not '" + std::string(value) + "'");
        } else {
            if (!parseDecimal(value, 0.0, 3600.0, to))
                return usageError("--to wants seconds from 0 to 3600, not '" + std::string(value) + "'");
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
    if (!preset.empty() && target != Target::Mp4)
        return usageError("--preset is for the H.264 encoder of a .mp4 (PNG frames and FFV1 have none)");
    if (preset.empty())
        preset = defaultPreset;

    std::string ffmpeg;
    if (target != Target::Folder) {
        ffmpeg = findInPath("ffmpeg");
        if (ffmpeg.empty())
            return failure("ffmpeg is not installed, and " + out +
                           " needs it: install it (apt-get install ffmpeg), or capture PNG frames to a folder (-o frames/)");
    }

    OfflineShow show;
    std::string error;
    if (!show.open(error))
        return failure(error);

    // Positions of every frame up to the end of the show (or --to); the song
    // itself would wrap around and go on. Worked out before anything is
    // created, so a span outside the show leaves nothing behind.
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
    if (frameCount <= 0) {
        char end[32];
        std::snprintf(end, sizeof end, "%.3f", double(times.size()) / fps);
        return failure("nothing to record: the show ends at " + std::string(end) + " s, before --from");
    }
    // The scene playing at the first recorded frame is drawn from its own
    // first frame, unrecorded, so its animation state is the show's.
    long firstDrawn = firstOut;
    const int firstScene = chooseScene(positions[std::size_t(firstOut)].order, positions[std::size_t(firstOut)].row);
    while (firstDrawn > 0 &&
           chooseScene(positions[std::size_t(firstDrawn - 1)].order, positions[std::size_t(firstDrawn - 1)].row) ==
               firstScene)
        --firstDrawn;

    // Where the recording goes. A folder is built hidden and takes its name
    // at the end; a video and its soundtrack are written under hidden names
    // beside it, the encoder's to open. Any failure removes them all.
    OutputFolder folder;
    OutputFile video;
    OutputFile soundtrack;
    if (target == Target::Folder) {
        if (!folder.open(out, error) || !soundtrack.open(folder.pathOf("soundtrack.wav"), error))
            return failure(error);
    } else if (!video.open(out, error, OutputFile::Naming::named) ||
               !soundtrack.open(out + ".wav", error, OutputFile::Naming::named)) {
        return failure(error);
    }

    const double endTime = double(times.size()) / fps;
    const std::int64_t firstSample = std::llround(times[std::size_t(firstOut)] * OfflineShow::audioRate);
    const std::int64_t endSample = std::llround(endTime * OfflineShow::audioRate);
    if (!writeSoundtrack(soundtrack, firstSample, endSample, error))
        return failure(error);

    Encoder encoder;
    if (target != Target::Folder &&
        !encoder.start(ffmpeg, target, fps, preset, soundtrack.writtenPath(), video.writtenPath(), error))
        return failure(error);

    // The writing thread: numbered PNG files, or the encoder's pipe.
    const auto framePath = [&folder](long index) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06ld.png", index);
        return folder.pathOf(name);
    };
    const std::size_t frameBytes = std::size_t(OfflineShow::width) * OfflineShow::height * 3;
    FramePipeline writer(frameBytes, pipelineDepth, [&](long index, const std::uint8_t* rgb, std::string& reason) {
        if (target == Target::Folder)
            return writeImage(framePath(index).c_str(), OfflineShow::width, OfflineShow::height, rgb, reason);
        return encoder.write(rgb, frameBytes); // ffmpeg tells why when it is finished
    });
    // Hands the oldest frame read back to the writing thread.
    long nextOut = 0;
    const auto passOn = [&]() {
        std::uint8_t* rgb = writer.acquire();
        if (rgb == nullptr)
            return false; // a write failed: finish says why
        if (!show.takeFrame(rgb)) {
            error = "could not read frame " + std::to_string(firstOut + nextOut) + " back";
            return false;
        }
        writer.submit(nextOut++);
        return true;
    };
    // Ends both threads' work after a failure, with the first reason: a
    // write into a pipe that ffmpeg has closed says nothing, ffmpeg's end does.
    const auto stop = [&]() {
        std::string writeError;
        writer.finish(writeError);
        if (target != Target::Folder) {
            std::string encoderError;
            const bool encoded = encoder.finish(encoderError);
            if (error.empty())
                error = encoded ? writeError : encoderError;
        } else if (error.empty()) {
            error = writeError;
        }
        return failure(error);
    };

    Progress progress(frameCount, "frames");
    for (long k = firstDrawn; k < long(times.size()); ++k) {
        const Position p = positions[std::size_t(k)];
        show.drawFrameAt(times[std::size_t(k)], p.order, p.row);
        if (k < firstOut)
            continue;
        if (!show.startReadFrame()) {
            error = "could not read frame " + std::to_string(k) + " back";
            return stop();
        }
        // One frame behind: the frame before this one is taken now.
        if (k > firstOut && !passOn())
            return stop();
        progress.update(k - firstOut);
    }
    if (!passOn())
        return stop();
    progress.update(frameCount);
    if (!writer.finish(error))
        return stop();
    if (target != Target::Folder && !encoder.finish(error))
        return failure(error);
    if (target == Target::Folder ? !soundtrack.commit(error) || !folder.commit(error) : !video.commit(error))
        return failure(error);
    std::printf("%ld frames at %g fps (%.3f s to %.3f s) written to %s\n", frameCount, fps, times[std::size_t(firstOut)],
                endTime, out.c_str());
    return 0;
}

const bool registered =
    registerDunesCommand({"capture", "records the show headless to a video or to PNG frames", &runCapture});

} // namespace

} // namespace dunes
