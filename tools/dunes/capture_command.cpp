// dunes capture: the whole show to video or numbered frames, headless, with a
// simulated clock. Frame k is drawn at t = k / fps with the song position a
// listener hears at t; the soundtrack is the player's own output.
//
//   dunes capture -o OUT [--fps 60] [--from S] [--to S] [--preset P] [--size WxH]
//   OUT ending in '/': frame_000000.png ... and soundtrack.wav in that folder
//   OUT ending in .mp4 (H.264 + AAC) or .mkv (FFV1 + FLAC): encoded by ffmpeg
//
// The stages overlap: a frame is read back one frame behind (through a
// pixel-pack buffer where the GL has one) and written (PNG, or into ffmpeg's
// pipe) on a second thread while the next frames are drawn.

#include "Command.h"
#include "ExitStatus.h"
#include "FramePipeline.h"
#include "ImageFile.h"
#include "Options.h"
#include "OutputFile.h"
#include "OutputFolder.h"
#include "Progress.h"
#include "WavFile.h"
#include "data/SongBlob.h"
#include "music/SongRenderer.h"
#include "show/MomentPlan.h"
#include "show/OfflineShow.h"
#include "show/ShowOptions.h"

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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace dunes {

using app::ShowMoment;
using data::embeddedSongBlob;
using show::OfflineShow;

namespace {

constexpr std::string_view command = "capture";

// x264's presets, fastest first.
constexpr std::array<std::string_view, 10> presets = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                                      "medium",    "slow",      "slower",   "veryslow", "placebo"};
constexpr std::string_view defaultPreset = "veryfast";
// Frames in flight between the drawing and the writing thread.
constexpr int pipelineDepth = 3;

enum class Target { Folder, Mp4, Mkv };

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

// The soundtrack from first to end (in frames at the output rate) as the player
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
               const std::string& out, const std::string& size, std::string& error)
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
                                         "-pixel_format", "rgb24", "-video_size", size, "-framerate", rate,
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

struct CaptureRequest {
    double fps = 60.0;
    double from = 0.0;
    double to = -1.0;
    std::string out;
    std::string_view preset;
    int width = OfflineShow::width;
    int height = OfflineShow::height;
    Target target = Target::Folder;
};

// The command line into request; empty when the capture is to run, else the
// exit status.
std::optional<int> readRequest(std::span<char*> args, CaptureRequest& request)
{
    const char* out = nullptr;
    const Option options[] = {
        {.name = "--output", .shortName = 'o', .valueName = "OUT",
         .help = "a folder (ending in '/') for numbered PNG frames and soundtrack.wav,\n"
                 "or a video: OUT.mp4 (H.264 and AAC) or OUT.mkv (FFV1 and FLAC), made by ffmpeg",
         .take = keepText(out)},
        {.name = "--fps", .valueName = "F", .help = "frames per second", .range = "1 to 240", .defaultText = "60",
         .take = decimalIn(1.0, 240.0, request.fps)},
        {.name = "--from", .valueName = "S", .help = "first second to record", .range = "seconds from 0 to 3600",
         .defaultText = "0", .take = decimalIn(0.0, 3600.0, request.from)},
        {.name = "--to", .valueName = "S", .help = "second to stop at", .range = "seconds from 0 to 3600",
         .defaultText = "the show's end, order 16, row 48", .take = decimalIn(0.0, 3600.0, request.to)},
        {.name = "--preset", .valueName = "P",
         .help = "the H.264 encoder's preset for OUT.mp4: slower presets make\n"
                 "smaller files and take longer; veryfast keeps pace with the drawing",
         .range = "one of ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, veryslow, placebo",
         .defaultText = defaultPreset, .take = oneOf(presets, request.preset)},
        {.name = "--size", .valueName = "WxH",
         .help = "the frames' size; the show is drawn at that resolution, its 4:3 picture\n"
                 "centred between black bars (2560x1440: a 1920 x 1440 picture); even sides\n"
                 "for OUT.mp4, whose H.264 keeps its colour at half the resolution",
         .range = "WxH, each from 1 to 16384 pixels", .defaultText = "640x480",
         .take = [&request](const char* value) { return show::parsePixelSize(value, request.width, request.height); }},
    };
    const CommandSyntax syntax{.command = command,
                               .synopsis = "dunes capture -o OUT [--fps 60] [--from S] [--to S] [--preset P] [--size WxH]",
                               .description = "Plays the show headless with a steady clock and records it.",
                               .options = options};
    std::vector<const char*> arguments;
    if (const std::optional<int> status = parseCommandLine(syntax, args, arguments))
        return status;
    if (out == nullptr)
        return usageError(command, "-o is required");
    request.out = out;
    if (request.out == OutputFile::standardOutputName)
        return usageError(command, "a capture is a folder or a video file, not standard output ('-')");
    if (request.to >= 0.0 && request.to <= request.from)
        return usageError(command, "--to must come after --from");
    if (endsWith(request.out, "/"))
        request.target = Target::Folder;
    else if (endsWith(request.out, ".mp4"))
        request.target = Target::Mp4;
    else if (endsWith(request.out, ".mkv"))
        request.target = Target::Mkv;
    else
        return usageError(command, "OUT must be a folder ending in '/', or a .mp4 or .mkv file");
    if (!request.preset.empty() && request.target != Target::Mp4)
        return usageError(command, "--preset is for the H.264 encoder of a .mp4 (PNG frames and FFV1 have none)");
    if (request.preset.empty())
        request.preset = defaultPreset;
    if (request.target == Target::Mp4 && (request.width % 2 != 0 || request.height % 2 != 0))
        return usageError(command, "--size for a .mp4 wants even sides (H.264 keeps its colour at half the "
                                   "resolution), not " +
                                       std::to_string(request.width) + "x" + std::to_string(request.height));
    return std::nullopt;
}

// The frames worked out before anything is created, so a span outside the
// show leaves nothing behind; empty when there is something to record, else
// the exit status.
std::optional<int> planFrames(OfflineShow& show, const CaptureRequest& request, show::RecordingPlan& plan)
{
    ShowMoment ended{};
    if (!show::planRecording(show, request.fps, request.from, request.to, plan, ended)) {
        char end[32];
        std::snprintf(end, sizeof end, "%.3f", ended.time);
        return usageError(command, "nothing to record: the show ends at " + std::string(end) + " s, before --from");
    }
    if (plan.endFrame == plan.firstFrame) {
        char none[96];
        std::snprintf(none, sizeof none, "nothing to record: no frame at %g fps falls between --from and --to",
                      request.fps);
        return usageError(command, none);
    }
    return std::nullopt;
}

// Draws the plan's frames and hands the recorded ones, read back one frame
// behind, to the writing thread: numbered PNG files, or the encoder's pipe.
// error holds the reason of a failure.
int recordFrames(OfflineShow& show, const show::RecordingPlan& plan, const CaptureRequest& request,
                 Encoder& encoder, const OutputFolder& folder, std::string& error)
{
    const bool toFolder = request.target == Target::Folder;
    const auto framePath = [&folder](long index) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06ld.png", index);
        return folder.pathOf(name);
    };
    const std::size_t frameBytes = std::size_t(request.width) * std::size_t(request.height) * 3;
    FramePipeline writer(frameBytes, pipelineDepth, [&](long index, const std::uint8_t* rgb, std::string& reason) {
        if (toFolder)
            return writeImage(framePath(index).c_str(), request.width, request.height, rgb, reason);
        return encoder.write(rgb, frameBytes); // ffmpeg tells why when it is finished
    });
    // Hands the oldest frame read back to the writing thread.
    long nextOut = 0;
    const auto passOn = [&]() {
        std::uint8_t* rgb = writer.acquire();
        if (rgb == nullptr)
            return false; // a write failed: finish says why
        if (!show.takeFrame(rgb)) {
            error = "could not read frame " + std::to_string(plan.firstFrame + nextOut) + " back";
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
        if (!toFolder) {
            std::string encoderError;
            const bool encoded = encoder.finish(encoderError);
            if (error.empty())
                error = encoded ? writeError : encoderError;
        } else if (error.empty()) {
            error = writeError;
        }
        return failure(command, error);
    };

    const long frameCount = plan.endFrame - plan.firstFrame;
    const long firstDrawn = plan.firstFrame - long(plan.leadIn);
    Progress progress(frameCount, "frames");
    for (std::size_t i = 0; i < plan.frames.size(); ++i) {
        const ShowMoment& moment = plan.frames[i];
        show.drawFrameAt(moment.time, moment.order, moment.row);
        if (i < plan.leadIn)
            continue;
        const long k = firstDrawn + long(i);
        if (!show.startReadFrame()) {
            error = "could not read frame " + std::to_string(k) + " back";
            return stop();
        }
        // One frame behind: the frame before this one is taken now.
        if (k > plan.firstFrame && !passOn())
            return stop();
        progress.update(k - plan.firstFrame);
    }
    if (!passOn())
        return stop();
    progress.update(frameCount);
    if (!writer.finish(error))
        return stop();
    if (!toFolder && !encoder.finish(error))
        return failure(command, error);
    return 0;
}

int runCapture(std::span<char*> args)
{
    CaptureRequest request;
    if (const std::optional<int> status = readRequest(args, request))
        return *status;
    const Target target = request.target;
    const std::string& out = request.out;

    std::string ffmpeg;
    if (target != Target::Folder) {
        ffmpeg = findInPath("ffmpeg");
        if (ffmpeg.empty())
            return failure(command, "ffmpeg is not installed, and " + out +
                                        " needs it: install it (apt-get install ffmpeg), or capture PNG frames to a "
                                        "folder (-o frames/)");
    }

    OfflineShow show(request.width, request.height);
    std::string error;
    if (!show.open(error))
        return failure(command, error);
    show::RecordingPlan plan;
    if (const std::optional<int> status = planFrames(show, request, plan))
        return *status;

    // Where the recording goes. A folder is built hidden and takes its name
    // at the end; a video and its soundtrack are written under hidden names
    // beside it, the encoder's to open. Any failure removes them all.
    OutputFolder folder;
    OutputFile video;
    OutputFile soundtrack;
    if (target == Target::Folder) {
        if (!folder.open(out, error) || !soundtrack.open(folder.pathOf("soundtrack.wav"), error))
            return failure(command, error);
    } else if (!video.open(out, error, OutputFile::Naming::named) ||
               !soundtrack.open(out + ".wav", error, OutputFile::Naming::named)) {
        return failure(command, error);
    }

    const double firstTime = double(plan.firstFrame) / request.fps;
    const double endTime = double(plan.endFrame) / request.fps;
    const std::int64_t firstSample = std::llround(firstTime * OfflineShow::audioRate);
    const std::int64_t endSample = std::llround(endTime * OfflineShow::audioRate);
    if (!writeSoundtrack(soundtrack, firstSample, endSample, error))
        return failure(command, error);

    Encoder encoder;
    if (target != Target::Folder && !encoder.start(ffmpeg, target, request.fps, request.preset,
                                                   soundtrack.writtenPath(), video.writtenPath(),
                                                   std::to_string(request.width) + "x" + std::to_string(request.height),
                                                   error))
        return failure(command, error);
    if (const int status = recordFrames(show, plan, request, encoder, folder, error); status != 0)
        return status;
    if (target == Target::Folder ? !soundtrack.commit(error) || !folder.commit(error) : !video.commit(error))
        return failure(command, error);
    sayStatus("dunes capture: %ld frames at %g fps (%.3f s to %.3f s) written to %s", plan.endFrame - plan.firstFrame,
              request.fps, firstTime, endTime, out.c_str());
    return 0;
}

const bool registered =
    registerDunesCommand({"capture", "records the show headless to a video or to PNG frames", &runCapture});

} // namespace

} // namespace dunes
