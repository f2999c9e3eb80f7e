// dunes capture: the whole show to video or numbered frames, headless, with a
// simulated clock. Frame k is drawn at t = k / fps with the song position a
// listener hears at t; the soundtrack is the player's own output.
//
//   dunes capture -o OUT [--fps 60] [--from S] [--to S] [--size WxH] [--ssaa K] [--preset P] [--crf Q]
//                 [--for-upload] [--part K/N [--force]]
//   dunes capture --join PART... -o OUT
//   OUT ending in '/': frame_000000.png ... and soundtrack.wav in that folder
//   OUT ending in .mp4 (H.264 + AAC) or .mkv (FFV1 + FLAC): encoded by ffmpeg
//
// The capture is deterministic, so it splits into parts that other
// processes or machines render (--part), each from the lead-in its first
// frame needs; --join puts their videos together without encoding them
// again. Scheduling the parts is left to a job runner (GNU parallel, Slurm,
// Kubernetes: see docs/capture.md).
//
// The stages overlap: a frame is read back one frame behind (through a
// pixel-pack buffer where the GL has one) and written (PNG, or into ffmpeg's
// pipe) on a second thread while the next frames are drawn.

#include "BoxFilter.h"
#include "CapturePart.h"
#include "Command.h"
#include "ExitStatus.h"
#include "FfmpegProcess.h"
#include "FramePipeline.h"
#include "Options.h"
#include "PartVideo.h"
#include "Progress.h"
#include "VideoFormat.h"
#include "WavFile.h"
#include "data/SongBlob.h"
#include "music/SongRenderer.h"
#include "show/MomentPlan.h"
#include "show/OfflineShow.h"
#include "show/ShowOptions.h"
#include "show/ShowTimeline.h"
#include "tools/files/ImageFile.h"
#include "tools/files/OutputFile.h"
#include "tools/files/OutputFolder.h"

#include <sched.h>
#include <sys/stat.h>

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

namespace dunes {

using app::ShowMoment;
using data::embeddedSongBlob;
using show::OfflineShow;

namespace {

constexpr std::string_view command = "capture";

// x264's presets, fastest first.
constexpr std::array<std::string_view, 10> presets = {"ultrafast", "superfast", "veryfast", "faster",   "fast",
                                                      "medium",    "slow",      "slower",   "veryslow", "placebo"};
constexpr std::string_view defaultPreset = "veryfast";
constexpr double defaultFps = 60.0;
constexpr long defaultCrf = 18;
// The upload preset's frame: 16:9, the 4:3 picture 1440 pixels tall, which
// sites keep at their highest quality tier.
constexpr int uploadWidth = 2560;
constexpr int uploadHeight = 1440;
// Each side of what is drawn, supersampled or not: the headless display's limit.
constexpr long largestDrawnSide = 16384;
// x264's threads beside the renderer, which rasterises on every core this
// process may use: half of them, at least one. x264 by itself would take one
// and a half per core, and at 640 x 480 that bought no frames (on two
// cores: 4.6 to 6.4 fps with its own choice, 4.6 to 4.8 with one thread, in
// the noise of a loaded machine) for 10 % more processor time; larger
// frames still get more than one thread where there are cores for them.
int encoderThreads()
{
    cpu_set_t cores;
    const int count = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 2;
    return std::max(1, count / 2);
}

// Frames in flight between the drawing and the writing thread.
constexpr int pipelineDepth = 3;

enum class Target { Folder, Mp4, Mkv };

// "K/N", as --part takes it.
std::string partName(CapturePart part) { return std::to_string(part.index) + "/" + std::to_string(part.count); }

bool endsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Hands the player's blocks on to a WAV file as they come, keeping only the
// frames from first to end: the soundtrack of a long capture is never held
// whole in memory.
class SoundtrackSink final : public music::BlockSink {
public:
    SoundtrackSink(files::OutputFile& file, std::int64_t first, std::int64_t end)
        : file_(file), first_(first), end_(end)
    {
    }
    bool take(std::int64_t, const std::int16_t* frames, int frameCount, music::BlockPosition) override
    {
        const std::int64_t from = std::max(at_, first_);
        const std::int64_t to = std::min(at_ + frameCount, end_);
        at_ += frameCount;
        if (from >= to)
            return true;
        return writeWavFrames(file_, frames + 2 * (from - (at_ - frameCount)), std::size_t(to - from), bytes_, error_);
    }
    const std::string& error() const { return error_; }

private:
    files::OutputFile& file_;
    std::int64_t first_;
    std::int64_t end_;
    std::int64_t at_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::string error_;
};

// The soundtrack from first to end (in frames at the output rate) as the player
// produces it block by block, written to file (not committed).
bool writeSoundtrack(files::OutputFile& file, std::int64_t first, std::int64_t end, std::string& error)
{
    const music::RingLayout layout = music::ringLayoutFor(OfflineShow::audioRate);
    const std::int64_t blocks = (end + layout.blockLength - 1) / layout.blockLength;
    const std::vector<std::uint8_t> header = wavHeader(OfflineShow::audioRate, std::uint32_t((end - first) * 4));
    if (!file.write(header.data(), header.size(), error))
        return false;
    SoundtrackSink sink(file, first, end);
    music::LoadError loadError;
    if (!music::renderSong(embeddedSongBlob, OfflineShow::audioRate, blocks, sink, &loadError)) {
        error = sink.error().empty() ? "the embedded song could not be rendered" : sink.error();
        return false;
    }
    return file.flush(error);
}

struct CaptureRequest {
    double fps = 0.0; // 0 until given
    double from = 0.0;
    double to = -1.0;
    std::string out;
    std::string_view preset;
    long crf = -1; // -1 until given
    int width = 0; // 0 until given
    int height = 0;
    long ssaa = 1; // drawn at ssaa x the size, averaged down
    bool forUpload = false;
    const char* partText = nullptr;
    CapturePart part;
    bool force = false; // a part made again even when it is there, whole
    bool join = false;
    std::vector<const char*> parts; // what --join joins
    Target target = Target::Folder;
};

// What the command line gave, beside the request, for the checks.
struct GivenOptions {
    const char* out = nullptr;
    bool from = false;
    bool to = false;
};

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A part's label in its folder, by the part's number: the name sorts
// before the frames, so that a folder merging parts gets it first.
std::string folderLabelName(long index)
{
    char name[40];
    std::snprintf(name, sizeof name, "capture_part_%06ld.txt", index);
    return name;
}

// What a capture writes into its folder: numbered frames, the soundtrack,
// and the labels of the parts written there.
bool ownedByCapture(std::string_view name)
{
    if (name == "soundtrack.wav")
        return true;
    if (name.starts_with("capture_part_") && name.ends_with(".txt"))
        return name.size() >= 23 && allDigits(name.substr(13, name.size() - 17));
    if (!name.starts_with("frame_") || !name.ends_with(".png"))
        return false;
    const std::string_view number = name.substr(6, name.size() - 10);
    return number.size() >= 6 && allDigits(number);
}

Target targetOf(std::string_view path)
{
    return endsWith(path, ".mp4") ? Target::Mp4 : endsWith(path, ".mkv") ? Target::Mkv : Target::Folder;
}

// False where the video cannot be gone back over: standard output, a pipe,
// a FIFO, a device.
bool seekableTarget(const std::string& out)
{
    if (out == files::OutputFile::standardOutputName)
        return false;
    struct stat info {};
    return ::stat(out.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

// Where a file the encoder reads for the video (its soundtrack, the join's
// list) is written: hidden beside a video file, in the temporary folder
// beside a stream.
std::string besideVideo(const std::string& out, std::string_view suffix)
{
    if (seekableTarget(out))
        return out + std::string(suffix);
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/dunes-capture" + std::string(suffix);
}

// The output as status lines name it.
std::string shownName(const std::string& out)
{
    return out == files::OutputFile::standardOutputName ? std::string("standard output") : out;
}

// What ffmpeg says of the hidden files it writes and reads is said of the
// user's output they serve.
void nameTheUsersFiles(FfmpegProcess& ffmpeg, const std::string& out,
                       std::initializer_list<const files::OutputFile*> files)
{
    for (const files::OutputFile* file : files)
        if (!file->writtenPath().empty() && !file->toStandardOutput())
            ffmpeg.nameInMessages(file->writtenPath(), out);
}

// The video as the encoder names it: standard output is its own.
std::string encoderTarget(const files::OutputFile& video)
{
    return video.toStandardOutput() ? std::string("pipe:1") : video.writtenPath();
}

// The options of parts and their join, for captureOptions.
void addPartOptions(CaptureRequest& request, std::vector<Option>& options)
{
    options.insert(options.end(),
                   {
                       {.name = "--part",
                        .valueName = "K/N",
                        .help = "renders only part K of N (K from 0) of the capture the other options\n"
                                "describe: its frames, numbered as in the whole, into the folder OUT/\n"
                                "(part 0 adds the soundtrack), or a video for --join, checksummed, without sound",
                        .range = "K/N with 0 <= K < N <= 100000",
                        .take =
                            [&](const char* value) {
                                request.partText = value;
                                return parsePart(value, request.part);
                            }},
                       {.name = "--force",
                        .help = "with --part to a video: makes the part again even where OUT holds it\n"
                                "whole, made with the same options (such a part is otherwise kept)",
                        .take = setFlag(request.force)},
                       {.name = "--join",
                        .help = "checks the videos that --part made, given as arguments in any order, and\n"
                                "joins them into OUT without encoding their pictures again, adding the soundtrack",
                        .take = setFlag(request.join)},
                   });
}

// The command's options, a table read by the parser and the help alike.
std::vector<Option> captureOptions(CaptureRequest& request, GivenOptions& given)
{
    std::vector<Option> options = {
        {.name = "--output",
         .shortName = 'o',
         .valueName = "OUT",
         .help = "a folder (ending in '/') for numbered PNG frames and soundtrack.wav,\n"
                 "or a video: OUT.mp4 (H.264 and AAC) or OUT.mkv (FFV1 and FLAC), made by ffmpeg",
         .take = keepText(given.out)},
        {.name = "--fps",
         .valueName = "F",
         .help = "frames per second",
         .range = "1 to 240",
         .defaultText = "60",
         .take = decimalIn(1.0, 240.0, request.fps)},
        {.name = "--from",
         .valueName = "S",
         .help = "first second to record",
         .range = "seconds from 0 to 3600",
         .defaultText = "0",
         .take = [&](const char* value) { return (given.from = decimalIn(0.0, 3600.0, request.from)(value)); }},
        {.name = "--to",
         .valueName = "S",
         .help = "second to stop at",
         .range = "seconds from 0 to 3600",
         .defaultText = "the show's end, order 16, row 48",
         .take = [&](const char* value) { return (given.to = decimalIn(0.0, 3600.0, request.to)(value)); }},
        {.name = "--size",
         .valueName = "WxH",
         .help = "the frames' size; the show is drawn at that resolution, its 4:3 picture\n"
                 "centred between black bars (2560x1440: a 1920 x 1440 picture); even sides\n"
                 "for OUT.mp4, whose H.264 keeps its colour at half the resolution",
         .range = "WxH, each from 1 to 16384 pixels",
         .defaultText = "640x480",
         .take = [&request](const char* value) { return show::parsePixelSize(value, request.width, request.height); }},
        {.name = "--ssaa",
         .valueName = "K",
         .help = "supersampling: each frame drawn at K x the size and averaged down,\n"
                 "for clean edges where multisampling is slow (a software renderer)",
         .range = "1 to 4",
         .defaultText = "1",
         .take = wholeIn(1, 4, request.ssaa)},
        {.name = "--for-upload",
         .help = "a video for sites: 2560x1440 (the picture 1920 x 1440), 60 fps, H.264 High\n"
                 "at CRF 18, BT.709, AAC at 48 kHz; --size, --fps and --crf override it",
         .take = setFlag(request.forUpload)},
        {.name = "--preset",
         .valueName = "P",
         .help = "the H.264 encoder's preset for OUT.mp4: slower presets make\n"
                 "smaller files and take longer; veryfast keeps pace with the drawing",
         .range = "one of ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, veryslow, placebo",
         .defaultText = defaultPreset,
         .take = oneOf(presets, request.preset)},
        {.name = "--crf",
         .valueName = "Q",
         .help = "the H.264 encoder's quality for OUT.mp4: lower is better and larger, 0 is lossless",
         .range = "0 to 51",
         .defaultText = "18",
         .take = wholeIn(0, 51, request.crf)},
    };
    addPartOptions(request, options);
    return options;
}

// --join's command line: the parts and -o alone.
std::optional<int> checkJoinRequest(CaptureRequest& request, std::vector<const char*>& arguments,
                                    const GivenOptions& given)
{
    if (request.fps != 0.0 || given.from || given.to || !request.preset.empty() || request.crf >= 0 ||
        request.partText != nullptr || request.width != 0 || request.ssaa != 1 || request.forUpload || request.force)
        return usageError(command, "--join takes only the parts and -o: the parts say what they hold");
    if (arguments.empty())
        return usageError(command, "--join needs the parts to join");
    if (request.target == Target::Folder)
        return usageError(command, "--join makes a video: OUT must be a .mp4 or .mkv file (the frames of "
                                   "parts written to one folder need no joining)");
    std::vector<files::NamedOutput> inputs;
    for (const char* part : arguments) {
        inputs.push_back({"the part", part});
        if (targetOf(part) != request.target)
            return usageError(command, "--join: '" + std::string(part) + "' is not a " +
                                           (request.target == Target::Mp4 ? ".mp4" : ".mkv") + " like " + request.out);
    }
    const files::NamedOutput output[] = {{"-o", given.out}};
    if (std::string error; !files::checkOutputs(output, inputs, error))
        return usageError(command, error);
    request.parts = std::move(arguments);
    return std::nullopt;
}

// The options of a capture or a part that go together, and the defaults.
std::optional<int> checkCaptureRequest(CaptureRequest& request)
{
    const std::string& out = request.out;
    const bool parted = request.partText != nullptr;
    if (std::string error;
        !files::checkOutputs({{"-o", out.c_str(), request.target == Target::Folder}}, error) ||
        (request.target == Target::Folder && !files::OutputFolder::checkOwned(out, ownedByCapture, error)))
        return usageError(command, error);
    if (request.force && (!parted || request.target == Target::Folder))
        return usageError(command, "--force is for --part to a video (.mp4 or .mkv): a part there already, whole, "
                                   "is otherwise kept");
    // A part's label takes the checksum of its frames once they are
    // encoded, which needs a file to go back to.
    if (parted && request.target != Target::Folder && !seekableTarget(out))
        return usageError(command, "--part makes a file for --join to check and read: not " + shownName(out) +
                                       ", which cannot be gone back over");
    if (request.to >= 0.0 && request.to <= request.from)
        return usageError(command, "--to must come after --from");
    if (!request.preset.empty() && request.target != Target::Mp4)
        return usageError(command, "--preset is for the H.264 encoder of a .mp4 (PNG frames and FFV1 have none)");
    if (request.crf >= 0 && request.target != Target::Mp4)
        return usageError(command, "--crf is for the H.264 encoder of a .mp4 (PNG frames and FFV1 are lossless)");
    if (request.forUpload && request.target != Target::Mp4)
        return usageError(command, "--for-upload makes a .mp4, not " + out);
    if (request.width == 0) {
        request.width = request.forUpload ? uploadWidth : OfflineShow::width;
        request.height = request.forUpload ? uploadHeight : OfflineShow::height;
    }
    const std::string size = std::to_string(request.width) + "x" + std::to_string(request.height);
    if (request.target == Target::Mp4 && (request.width % 2 != 0 || request.height % 2 != 0))
        return usageError(command, "--size for a .mp4 wants even sides (H.264 keeps its colour at half the "
                                   "resolution), not " +
                                       size);
    if (request.width * request.ssaa > largestDrawnSide || request.height * request.ssaa > largestDrawnSide)
        return usageError(command, "--ssaa " + std::to_string(request.ssaa) + " at " + size + " would draw more than " +
                                       std::to_string(largestDrawnSide) + " pixels a side");
    if (request.preset.empty())
        request.preset = defaultPreset;
    if (request.fps == 0.0)
        request.fps = defaultFps;
    if (request.crf < 0)
        request.crf = defaultCrf;
    return std::nullopt;
}

// The command line into request; empty when the capture is to run, else the
// exit status.
std::optional<int> readRequest(std::span<char*> args, CaptureRequest& request)
{
    GivenOptions given;
    const std::vector<Option> options = captureOptions(request, given);
    const CommandSyntax syntax{.command = command,
                               .synopsis = "dunes capture -o OUT [--fps 60] [--from S] [--to S] [--size WxH] "
                                           "[--ssaa K] [--preset P] [--crf Q]\n"
                                           "              [--for-upload] [--part K/N [--force]]\n"
                                           "dunes capture --join PART... -o OUT",
                               .description = "Plays the show headless with a steady clock and records it.",
                               .options = options,
                               .argumentName = "PART",
                               .maxArguments = std::size_t(maxPartCount)};
    std::vector<const char*> arguments;
    if (const std::optional<int> status = parseCommandLine(syntax, args, arguments))
        return status;
    if (!request.join && !arguments.empty())
        return usageError(command,
                          "unexpected argument '" + std::string(arguments.front()) + "' (only --join takes parts)");
    if (given.out == nullptr)
        return usageError(command, "-o is required");
    request.out = given.out;
    if (std::string error; !files::refuseTerminal("-o", given.out, error))
        return usageError(command, error);
    // Standard output takes a video that needs no seeking back: fragmented MP4.
    request.target = request.out == files::OutputFile::standardOutputName ? Target::Mp4 : targetOf(request.out);
    if (request.target == Target::Folder && !endsWith(request.out, "/"))
        return usageError(command, "OUT must be a folder ending in '/', or a .mp4 or .mkv file");
    return request.join ? checkJoinRequest(request, arguments, given) : checkCaptureRequest(request);
}

// The frames worked out before anything is created, so a span outside the
// show leaves nothing behind; empty when there is something to record, else
// the exit status.
std::optional<int> planFrames(OfflineShow& show, const CaptureRequest& request, show::RecordingPlan& plan,
                              FrameSpan& whole)
{
    ShowMoment ended{};
    if (!show::planRecording(show, request.fps, request.from, request.to, plan, ended)) {
        char end[32];
        std::snprintf(end, sizeof end, "%.3f", show::showEndSeconds);
        return usageError(command, "nothing to record: the show ends at " + std::string(end) + " s, before --from");
    }
    if (plan.endFrame == plan.firstFrame) {
        char none[96];
        std::snprintf(none, sizeof none, "nothing to record: no frame at %g fps falls between --from and --to",
                      request.fps);
        return usageError(command, none);
    }
    whole = {plan.firstFrame, plan.endFrame};
    if (request.partText != nullptr) {
        const long frames = plan.endFrame - plan.firstFrame;
        if (request.part.count > frames)
            return usageError(command, "--part " + std::string(request.partText) + ": the capture has " +
                                           std::to_string(frames) + " frames, fewer than its parts");
        const FrameSpan span = partFrames({plan.firstFrame, plan.endFrame}, request.part);
        plan = show::partOfRecording(plan, span.first, span.end);
    }
    return std::nullopt;
}

// What the writing thread does with a frame read back: averages it down
// when supersampled, then writes it as a numbered PNG file in folder, or
// into the encoder's pipe. averaged is the averaging's buffer.
FramePipeline::WriteFrame frameWriter(const CaptureRequest& request, FfmpegProcess& encoder,
                                      const files::OutputFolder& folder, std::vector<std::uint8_t>& averaged)
{
    const bool toFolder = request.target == Target::Folder;
    const std::size_t frameBytes = std::size_t(request.width) * std::size_t(request.height) * 3;
    const int factor = int(request.ssaa);
    averaged.resize(factor > 1 ? frameBytes : 0);
    return [&request, &encoder, &folder, &averaged, toFolder, frameBytes, factor](long index, const std::uint8_t* drawn,
                                                                                  std::string& reason) {
        const std::uint8_t* rgb = drawn;
        if (factor > 1) {
            boxFilterDown(drawn, request.width, request.height, factor, averaged.data());
            rgb = averaged.data();
        }
        if (!toFolder)
            return encoder.write(rgb, frameBytes); // ffmpeg tells why when it is finished
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06ld.png", index);
        return files::writeImage(folder.pathOf(name).c_str(), request.width, request.height, rgb, reason,
                                 folder.shownPathOf(name).c_str());
    };
}

// Draws the plan's frames and hands the recorded ones, read back one frame
// behind, to the writing thread: numbered PNG files (numbered from the
// whole capture's first frame, wholeFirst), or the encoder's pipe. error
// holds the reason of a failure.
int recordFrames(OfflineShow& show, const show::RecordingPlan& plan, long wholeFirst, const CaptureRequest& request,
                 FfmpegProcess& encoder, const files::OutputFolder& folder, std::string& error)
{
    const bool toFolder = request.target == Target::Folder;
    // Supersampled frames are read back large and averaged down on the
    // writing thread, beside the drawing.
    const std::size_t drawnBytes =
        std::size_t(request.width) * std::size_t(request.height) * 3 * std::size_t(request.ssaa * request.ssaa);
    std::vector<std::uint8_t> averaged;
    FramePipeline writer(drawnBytes, pipelineDepth, frameWriter(request, encoder, folder, averaged));
    // Hands the oldest frame read back to the writing thread.
    long nextOut = plan.firstFrame;
    const auto passOn = [&]() {
        std::uint8_t* rgb = writer.acquire();
        if (rgb == nullptr)
            return false; // a write failed: finish says why
        if (!show.takeFrame(rgb)) {
            error = "could not read frame " + std::to_string(nextOut) + " back";
            return false;
        }
        writer.submit(nextOut++ - wholeFirst);
        return true;
    };
    // Ends both threads' work after a failure, with the first reason: a
    // write into a pipe that ffmpeg has closed says nothing, ffmpeg's end does.
    const auto stop = [&]() {
        std::string writeError, encoderError;
        writer.finish(writeError);
        const bool encoded = toFolder || encoder.finish(encoderError);
        if (error.empty())
            error = encoded ? writeError : encoderError;
        return failure(command, error);
    };

    // The lead-in leaves the scene's own state behind, not pixels: it is
    // drawn unseen, as the show's --from draws it.
    const std::span<const ShowMoment> frames(plan.frames);
    if (!show.leadIn(frames.first(plan.leadIn))) {
        error = "the lead-in to frame " + std::to_string(plan.firstFrame) + " was cut short";
        return stop();
    }
    const long frameCount = plan.endFrame - plan.firstFrame;
    Progress progress(frameCount, "frames");
    for (long k = plan.firstFrame; k < plan.endFrame; ++k) {
        const ShowMoment& moment = frames[plan.leadIn + std::size_t(k - plan.firstFrame)];
        show.drawFrameAt(moment.time, moment.order, moment.row);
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

std::string ffmpegOrSay(const std::string& out, std::string& error)
{
    const std::string ffmpeg = findInPath("ffmpeg");
    if (ffmpeg.empty())
        error = "ffmpeg is not installed, and " + out +
                " needs it: install it (apt-get install ffmpeg), or capture PNG frames to a folder (-o frames/)";
    return ffmpeg;
}

// The parts missing from parts (sorted, of one capture), their runs named
// by their ends ("parts 1/4 to 2/4 and 3/4 are missing"), so that even a
// capture of many parts with most missing takes one short line; empty for
// none. count: how many.
std::string sayMissing(const std::vector<PartVideo>& parts, long& count)
{
    count = 0;
    if (parts.empty())
        return {};
    const long total = parts.front().label.part.count;
    const auto has = [&](std::size_t at, long k) { return at < parts.size() && parts[at].label.part.index == k; };
    std::vector<std::string> runs;
    for (long k = 0, at = 0; k < total; ++k) {
        if (has(std::size_t(at), k)) {
            ++at;
            continue;
        }
        long last = k;
        while (last + 1 < total && !has(std::size_t(at), last + 1))
            ++last;
        runs.push_back(last == k ? partName({k, total}) : partName({k, total}) + " to " + partName({last, total}));
        count += last - k + 1;
        k = last;
    }
    if (runs.empty())
        return {};
    std::string said = count == 1 ? "part " : "parts ";
    for (std::size_t i = 0; i < runs.size(); ++i)
        said += (i == 0 ? "" : i + 1 == runs.size() ? " and " : ", ") + runs[i];
    return said + (count == 1 ? " is missing" : " are missing");
}

// The parts read, checked to make one capture, in order; empty when the
// join is to go on, else the exit status. Every part missing or damaged is
// named in one message, so that one round of making them again is enough.
std::optional<int> readParts(const std::string& ffmpeg, const std::string& ffprobe,
                             const std::vector<const char*>& paths, std::vector<PartVideo>& parts)
{
    std::vector<std::string> damaged;
    for (const char* path : paths) {
        PartVideo video;
        std::string error;
        switch (readPartVideo(ffprobe, path, video, error)) {
        case PartReading::labelled: parts.push_back(std::move(video)); break;
        case PartReading::unlabelled:
            return usageError(command, "'" + std::string(path) + "' is not a part made by --part");
        case PartReading::unreadable:
            damaged.push_back("'" + std::string(path) + "' cannot be read as a video (" + error + ")");
            break;
        }
    }
    std::sort(parts.begin(), parts.end(),
              [](const PartVideo& a, const PartVideo& b) { return a.label.part.index < b.label.part.index; });
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const PartLabel& label = parts[i].label;
        if (const std::string difference = describeDifference(label, parts.front().label); !difference.empty())
            return usageError(command, "'" + parts[i].path + "' and '" + parts.front().path +
                                           "' are parts of different captures: " + difference);
        if (i > 0 && label.part.index == parts[i - 1].label.part.index)
            return usageError(command, "'" + parts[i].path + "' and '" + parts[i - 1].path + "' are both part " +
                                           partName(label.part));
    }
    long missingCount = 0;
    std::string said = sayMissing(parts, missingCount);
    // Every frame of every part decoded and checked before anything is
    // written: a damaged part is named, never joined.
    Progress checked(std::int64_t(parts.size()), "parts checked");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (const std::string fault = partFault(ffmpeg, parts[i]); !fault.empty())
            damaged.push_back("'" + parts[i].path + "' " + fault);
        checked.update(std::int64_t(i + 1));
    }
    if (said.empty() && damaged.empty())
        return std::nullopt;
    for (const std::string& fault : damaged)
        said += (said.empty() ? "" : "; ") + fault;
    said += missingCount + long(damaged.size()) == 1 ? "; make it again with --part" : "; make them again with --part";
    // Only a part left out is the command line's fault; one that reads back
    // wrong is a failure of the work that made it.
    return damaged.empty() ? usageError(command, said) : failure(command, said);
}

// --join: the parts' pictures copied one after another, the soundtrack of
// their span encoded once.
int runJoin(const CaptureRequest& request)
{
    std::string error;
    const std::string ffmpeg = ffmpegOrSay(request.out, error);
    const std::string ffprobe = findInPath("ffprobe");
    if (ffmpeg.empty() || ffprobe.empty())
        return failure(command, ffmpeg.empty() ? error : "ffprobe (which comes with ffmpeg) is not installed");
    std::vector<PartVideo> parts;
    if (const std::optional<int> status = readParts(ffmpeg, ffprobe, request.parts, parts))
        return *status;
    const PartLabel& label = parts.front().label;

    files::OutputFile video;
    files::OutputFile list; // ffmpeg's list of the parts; never committed
    files::OutputFile soundtrack;
    if (!video.open(request.out, error, files::OutputFile::Naming::named) ||
        !list.open(besideVideo(request.out, ".parts"), error, files::OutputFile::Naming::named, request.out) ||
        !soundtrack.open(besideVideo(request.out, ".wav"), error, files::OutputFile::Naming::named, request.out))
        return failure(command, error);
    std::string lines = "ffconcat version 1.0\n";
    for (const PartVideo& part : parts)
        lines += concatLine(std::filesystem::absolute(part.path).string());
    if (!list.write(lines.data(), lines.size(), error) || !list.flush(error))
        return failure(command, error);

    const double firstTime = double(label.whole.first) / label.fps;
    const double endTime = double(label.whole.end) / label.fps;
    if (!writeSoundtrack(soundtrack, std::llround(firstTime * OfflineShow::audioRate),
                         std::llround(endTime * OfflineShow::audioRate), error))
        return failure(command, error);
    const Container container = request.target == Target::Mp4 ? Container::mp4 : Container::mkv;
    const FfmpegProcess::Output where =
        video.toStandardOutput() ? FfmpegProcess::Output::shared : FfmpegProcess::Output::kept;
    FfmpegProcess joiner;
    nameTheUsersFiles(joiner, request.out, {&video, &list, &soundtrack});
    if (!joiner.start(joinArguments(ffmpeg, container, list.writtenPath(), soundtrack.writtenPath(),
                                    encoderTarget(video), seekableTarget(request.out)),
                      FfmpegProcess::Input::none, error, where) ||
        !joiner.finish(error) || !video.commit(error))
        return failure(command, error);
    sayStatus("dunes capture: %zu parts joined: %ld frames at %g fps (%.3f s to %.3f s) written to %s", parts.size(),
              label.whole.end - label.whole.first, label.fps, firstTime, endTime, shownName(request.out).c_str());
    return 0;
}

// A part that OUT holds already, whole and made with the options of label,
// is kept (0, the exit status): a job runner that runs the whole array again
// redoes only the parts that are missing or damaged. Empty when the part is
// to be made.
std::optional<int> keepMadePart(const CaptureRequest& request, const std::string& ffmpeg, const PartLabel& label)
{
    std::error_code absent;
    if (request.force || request.target == Target::Folder || !std::filesystem::is_regular_file(request.out, absent))
        return std::nullopt;
    const std::string ffprobe = findInPath("ffprobe");
    if (ffprobe.empty())
        return std::nullopt; // the part cannot be checked, so it is made again
    PartVideo video;
    std::string error;
    const PartReading reading = readPartVideo(ffprobe, request.out, video, error);
    std::string fault;
    if (reading == PartReading::unreadable)
        fault = "cannot be read as a video";
    else if (reading == PartReading::unlabelled)
        fault = "is not a part's video";
    else if (const std::string difference = describeDifference(video.label, label); !difference.empty())
        fault = "was made with other options (" + difference + ")";
    else if (video.label.part.index != label.part.index)
        fault = "is part " + partName(video.label.part);
    else if (const std::string damage = partFault(ffmpeg, video); !damage.empty())
        fault = damage;
    const std::string part = partName(request.part);
    if (fault.empty()) {
        sayStatus("dunes capture: part %s: %s is there already, whole: kept (--force makes it again)", part.c_str(),
                  request.out.c_str());
        return 0;
    }
    sayStatus("dunes capture: part %s: %s %s: made again", part.c_str(), request.out.c_str(), fault.c_str());
    return std::nullopt;
}

// A folder takes the parts of one capture, each labelled in it: a part
// going into a folder that holds a whole capture, or parts of another, is
// refused before anything there changes (the exit status); else empty.
std::optional<int> checkFolderParts(const std::string& out, const PartLabel& label)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(out, ec))
        return std::nullopt;
    bool labelled = false, holdsFrames = false;
    for (const auto& entry : std::filesystem::directory_iterator(out, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("capture_part_")) {
            holdsFrames = holdsFrames || ownedByCapture(name);
            continue;
        }
        std::string text;
        if (std::FILE* file = std::fopen(entry.path().c_str(), "rb")) {
            char buffer[512];
            text.assign(buffer, std::fread(buffer, 1, sizeof buffer, file));
            std::fclose(file);
        }
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        PartLabel theirs;
        if (!readLabel(text, theirs))
            return usageError(command,
                              out + " holds a part's label that cannot be read (" + name + "): name another folder");
        if (const std::string difference = describeDifference(label, theirs); !difference.empty())
            return usageError(command, out + " holds parts of another capture (" + difference +
                                           "): name another folder, or give the options its parts were made with");
        labelled = true;
    }
    if (holdsFrames && !labelled)
        return usageError(command, out + " holds a whole capture, not parts: name another folder for the parts");
    return std::nullopt;
}

// Where a capture goes, opened before the work. A folder is built hidden
// and takes its name at the end; a video and its soundtrack are written
// under hidden names beside it, the encoder's to open (a part's video is
// encoded under another, then copied under its own with its label). Any
// failure removes them all.
struct CaptureOutputs {
    files::OutputFolder folder;
    files::OutputFile label; // a part's, in its folder
    files::OutputFile encoded;
    files::OutputFile video; // a part's labelled copy of encoded
    files::OutputFile soundtrack;
};

bool openOutputs(const CaptureRequest& request, const PartLabel& label, bool withSound, CaptureOutputs& outputs,
                 std::string& error)
{
    const std::string& out = request.out;
    const bool parted = request.partText != nullptr;
    const auto named = files::OutputFile::Naming::named;
    if (request.target != Target::Folder) {
        // A part's label waits for its checksum: the video is encoded under
        // a hidden name, then copied with the label under its own.
        return (parted ? outputs.encoded.open(besideVideo(out, ".encoded"), error, named, out)
                       : outputs.encoded.open(out, error, named)) &&
               (!withSound || outputs.soundtrack.open(besideVideo(out, ".wav"), error, named, out));
    }
    files::OutputFolder& folder = outputs.folder;
    const std::string labelName = folderLabelName(request.part.index);
    const std::string text = labelText(label) + "\n";
    return folder.open(out, ownedByCapture, error,
                       parted ? files::OutputFolder::Into::merge : files::OutputFolder::Into::replace) &&
           (!withSound ||
            outputs.soundtrack.open(folder.pathOf("soundtrack.wav"), error, files::OutputFile::Naming::any,
                                    folder.shownPathOf("soundtrack.wav"))) &&
           (!parted || (outputs.label.open(folder.pathOf(labelName), error, files::OutputFile::Naming::any,
                                           folder.shownPathOf(labelName)) &&
                        outputs.label.write(text.data(), text.size(), error)));
}

// A part's video, encoded, takes its label with the checksum of its frames
// decoded, under its own name.
bool labelPart(const CaptureRequest& request, const std::string& ffmpeg, PartLabel label, CaptureOutputs& outputs,
               std::string& error)
{
    const std::string& out = request.out;
    if (!frameChecksum(ffmpeg, outputs.encoded.writtenPath(), label.checksum, error)) {
        error = "the frames encoded for " + out + " cannot be decoded: " + error;
        return false;
    }
    if (!outputs.video.open(out, error, files::OutputFile::Naming::named))
        return false;
    FfmpegProcess copier;
    nameTheUsersFiles(copier, out, {&outputs.encoded, &outputs.video});
    const Container container = request.target == Target::Mp4 ? Container::mp4 : Container::mkv;
    return copier.start(relabelArguments(ffmpeg, container, outputs.encoded.writtenPath(), labelText(label),
                                         outputs.video.writtenPath()),
                        FfmpegProcess::Input::none, error) &&
           copier.finish(error);
}

// The encoder, reading frames from its pipe.
bool startEncoder(const CaptureRequest& request, const std::string& ffmpeg, bool withSound, CaptureOutputs& outputs,
                  FfmpegProcess& encoder, std::string& error)
{
    const VideoFormat format{.container = request.target == Target::Mp4 ? Container::mp4 : Container::mkv,
                             .width = request.width,
                             .height = request.height,
                             .fps = request.fps,
                             .preset = request.preset,
                             .crf = int(request.crf),
                             .threads = encoderThreads(),
                             .seekable = seekableTarget(request.out)};
    nameTheUsersFiles(encoder, request.out, {&outputs.encoded, &outputs.soundtrack});
    return encoder.start(encodeArguments(ffmpeg, format, withSound ? outputs.soundtrack.writtenPath() : std::string(),
                                         std::string(), encoderTarget(outputs.encoded)),
                         FfmpegProcess::Input::pipe, error,
                         outputs.encoded.toStandardOutput() ? FfmpegProcess::Output::shared
                                                            : FfmpegProcess::Output::kept);
}

// Each output in its place, once the frames are all written.
bool commitOutputs(const CaptureRequest& request, const std::string& ffmpeg, const PartLabel& label, bool withSound,
                   CaptureOutputs& outputs, std::string& error)
{
    const bool parted = request.partText != nullptr;
    if (request.target == Target::Folder)
        return (!withSound || outputs.soundtrack.commit(error)) && (!parted || outputs.label.commit(error)) &&
               outputs.folder.commit(error);
    if (!parted)
        return outputs.encoded.commit(error);
    return labelPart(request, ffmpeg, label, outputs, error) && outputs.video.commit(error);
}

// What a part's video or folder says of itself, to be written into it, or
// to be found in the one there already.
PartLabel labelOf(const CaptureRequest& request, FrameSpan whole, int msaa)
{
    const Container container = request.target == Target::Mp4 ? Container::mp4 : Container::mkv;
    const bool folder = request.target == Target::Folder;
    return {.part = request.part,
            .whole = whole,
            .fps = request.fps,
            .width = request.width,
            .height = request.height,
            .ssaa = int(request.ssaa),
            .msaa = msaa,
            .codec = folder ? std::string("png") : encoderOf(container),
            .preset = container == Container::mp4 && !folder ? std::string(request.preset) : "-",
            .crf = container == Container::mp4 && !folder ? int(request.crf) : -1,
            .version = DUNES_VERSION,
            .checksum = {}};
}

int runCapture(std::span<char*> args)
{
    CaptureRequest request;
    if (const std::optional<int> status = readRequest(args, request))
        return *status;
    if (request.join)
        return runJoin(request);
    const std::string& out = request.out;
    const bool parted = request.partText != nullptr;
    const bool toFolder = request.target == Target::Folder;

    std::string error;
    std::string ffmpeg;
    if (!toFolder && (ffmpeg = ffmpegOrSay(out, error)).empty())
        return failure(command, error);
    OfflineShow show(request.width * int(request.ssaa), request.height * int(request.ssaa));
    if (!show.open(error))
        return failure(command, error);
    show::RecordingPlan plan;
    FrameSpan whole;
    if (const std::optional<int> status = planFrames(show, request, plan, whole))
        return *status;
    const PartLabel label = labelOf(request, whole, show.samples());
    if (parted)
        if (const std::optional<int> status =
                toFolder ? checkFolderParts(out, label) : keepMadePart(request, ffmpeg, label))
            return *status;

    // A part's video has no sound (--join adds it once); of a part's
    // frames, part 0 brings the soundtrack of the whole.
    const bool withSound = parted ? toFolder && request.part.index == 0 : true;
    CaptureOutputs outputs;
    if (!openOutputs(request, label, withSound, outputs, error))
        return failure(command, error);
    const double firstTime = double(whole.first) / request.fps;
    const double endTime = double(whole.end) / request.fps;
    if (withSound && !writeSoundtrack(outputs.soundtrack, std::llround(firstTime * OfflineShow::audioRate),
                                      std::llround(endTime * OfflineShow::audioRate), error))
        return failure(command, error);
    FfmpegProcess encoder;
    if (!toFolder && !startEncoder(request, ffmpeg, withSound, outputs, encoder, error))
        return failure(command, error);
    if (const int status = recordFrames(show, plan, whole.first, request, encoder, outputs.folder, error); status != 0)
        return status;
    if (!commitOutputs(request, ffmpeg, label, withSound, outputs, error))
        return failure(command, error);
    const std::string partSaid = parted ? "part " + partName(request.part) + ": " : std::string();
    sayStatus("dunes capture: %s%ld frames at %g fps (%.3f s to %.3f s) written to %s", partSaid.c_str(),
              plan.endFrame - plan.firstFrame, request.fps, double(plan.firstFrame) / request.fps,
              double(plan.endFrame) / request.fps, shownName(out).c_str());
    return 0;
}

const bool registered =
    registerDunesCommand({"capture", "records the show headless to a video or to PNG frames", &runCapture});

} // namespace

} // namespace dunes
