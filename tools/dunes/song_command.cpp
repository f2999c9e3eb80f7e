// dunes song: renders a song to a WAV file through the player's own output
// path, block by block as the output thread would, and optionally writes the
// song position of every block and the embedded module.
//
//   dunes song [IN.xm] -o OUT.wav [--timeline OUT.csv] [--seconds S] [--rate HZ] [--export-xm OUT.xm]
//              [--stems DIR] [--strict]
//   dunes song [IN.xm] --measure [--seconds S] [--rate HZ] [--strict]

#include "Command.h"
#include "ExitStatus.h"
#include "ModuleFile.h"
#include "ModuleWords.h"
#include "Options.h"
#include "Progress.h"
#include "WavFile.h"
#include "app/OutputRate.h"
#include "music/MemoryFile.h"
#include "music/SongRenderer.h"
#include "tools/files/OutputFile.h"
#include "tools/files/OutputFolder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dunes {

namespace {

// Implements the song command: it reads the command line into a SongRequest, loads the module
// bytes, then prints the module's own description, times a rendering whose blocks are thrown away,
// or renders to a WAV with an optional CSV timeline, to one WAV per channel, and to a copy of the
// module. The length in blocks comes first from blocksToRender, which also loads the module to
// report warnings or apply --strict; music::renderSong then loads and plays it again, once for the
// mix and once per stem. Every output is opened before rendering and is flushed and committed only
// after all writing succeeded, and any error returns before that point.
constexpr std::string_view command = "song";

// The rate used when --rate is absent.
constexpr int defaultRate = app::outputRate;
// Its digits, as the help shows the default.
constexpr auto defaultRateText = [] {
    std::array<char, 12> text{};
    std::size_t length = 0;
    for (int rest = defaultRate; rest > 0; rest /= 10)
        ++length;
    for (int rest = defaultRate, i = int(length) - 1; i >= 0; rest /= 10, --i)
        text[std::size_t(i)] = char('0' + rest % 10);
    return text;
}();
// Caps the once-through length measured when --seconds is not given, as the help's 20 minutes.
constexpr double maxDefaultSeconds = 20 * 60;
// The --seconds upper bound, 14400 s, matching the option's stated range.
constexpr double maxSeconds = 4 * 60 * 60;
// Writes each block to the WAV and, optionally, its position to the timeline;
// the first failed write stops the rendering and leaves its reason in error.
class FileSink : public music::BlockSink {
public:
    // The progress total is in whole seconds; rate is kept to turn frame counts into seconds.
    FileSink(files::OutputFile& wav, files::OutputFile* timeline, int rate, std::int64_t totalSeconds)
        : wav_(wav), timeline_(timeline), rate_(rate), progress_(totalSeconds, "s of audio")
    {
    }
    // Writes the WAV frames before the timeline line, so a failed WAV write adds no line;
    // returning false ends the rendering, and the caller then reports error.
    bool take(std::int64_t index, const std::int16_t* frames, int frameCount, music::BlockPosition position) override
    {
        if (!writeWavFrames(wav_, frames, std::size_t(frameCount), bytes_, error))
            return false;
        if (timeline_) {
            char line[64];
            // 64 chars hold a 64-bit index and two ints with their commas and newline.
            const int length = std::snprintf(line, sizeof line, "%lld,%d,%d\n", static_cast<long long>(index),
                                             position.order, position.row);
            if (!timeline_->write(line, std::size_t(length), error))
                return false;
        }
        framesDone_ += frameCount;
        // With rate 48000 and 48001 frames done, (48001 + 47999) / 48000 gives 2.
        progress_.update((framesDone_ + rate_ - 1) / rate_); // whole seconds begun, ending at the total
        return true;
    }

    // Public so renderToFiles can prefer a write failure's reason over the loader's.
    std::string error;

private:
    files::OutputFile& wav_;
    files::OutputFile* timeline_;
    // Held as 64 bits so framesDone_ + rate_ - 1 is computed without int overflow.
    std::int64_t rate_;
    std::int64_t framesDone_ = 0;
    Progress progress_;
    // Scratch bytes handed to writeWavFrames on every block.
    std::vector<std::uint8_t> bytes_;
};

// Takes the blocks and keeps nothing: the rendering alone, for --measure.
class DiscardingSink : public music::BlockSink {
public:
    // Reads each block's first sample into last, so frames must hold at least one sample.
    bool take(std::int64_t, const std::int16_t* frames, int, music::BlockPosition) override
    {
        last = frames[0];
        return true;
    }
    std::int16_t last = 0;
};

// std::clock counts processor time used by the process, not wall-clock time.
double processorSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// Times only renderSong; the audio length is blocks times blockLength, so it covers whole blocks,
// which can run past the requested seconds.
int measureSong(const std::vector<std::uint8_t>& blob, const char* name, int rate, std::int64_t blocks,
                std::int64_t blockLength, music::LoadMode mode)
{
    DiscardingSink sink;
    music::LoadError loadError;
    const double start = processorSeconds();
    if (!music::renderSong(blob.data(), rate, blocks, sink, &loadError, mode))
        return failure(command,
                       std::string(name) + ": " + (loadError.reason[0] ? loadError.reason : "the rendering failed"));
    const double ours = processorSeconds() - start;
    const double audio = double(blocks * blockLength) / rate;
    std::printf("%s: %.1f s of audio at %d Hz\n", name, audio, rate);
    // The time is floored at 1e-9 s so a rendering too quick to register still gives a finite
    // ratio.
    std::printf("  dunes:  %.3f s of processor time, %.0fx real time\n", ours, audio / std::max(ours, 1e-9));
    return 0;
}

// Null paths mean the option was not given; seconds stays -1 unless --seconds sets it.
struct SongRequest {
    const char* input = nullptr;
    const char* wavPath = nullptr;
    const char* timelinePath = nullptr;
    const char* exportPath = nullptr;
    const char* stemsPath = nullptr;
    double seconds = -1;
    long rate = defaultRate;
    bool measure = false;
    bool info = false;
    bool strict = false;
};

// The stems' names, channel01.wav to channel32.wav.
bool ownedByStems(std::string_view name)
{
    // 13 is "channel", two digits and ".wav". The digit test accepts channel00.wav to
    // channel39.wav, which includes every name the stem loop writes.
    return name.size() == 13 && name.starts_with("channel") && name.ends_with(".wav") && name[7] >= '0' &&
           name[7] <= '3' && name[8] >= '0' && name[8] <= '9';
}

// The command line into request; empty when the song is to be rendered,
// else the exit status.
std::optional<int> readRequest(std::span<char*> args, SongRequest& request)
{
    // Each option's take writes straight into request, so the table must not outlive it; --seconds
    // goes through decimalIn with 0 and maxSeconds, --rate through wholeIn with 8000 and 192000.
    const Option options[] = {
        {.name = "--output",
         .shortName = 'o',
         .valueName = "FILE",
         .help = "the WAV file (- for standard output)",
         .take = keepText(request.wavPath)},
        {.name = "--timeline",
         .valueName = "FILE",
         .help = "the song position at the end of every 20 ms block, as CSV block,order,row\n(- for standard output)",
         .take = keepText(request.timelinePath)},
        {.name = "--seconds",
         .valueName = "S",
         .help = "length to render",
         .range = "seconds, more than 0 and at most 14400",
         .defaultText = "once through: until the song repeats itself, at most 20 minutes",
         .take = decimalIn(0, maxSeconds, request.seconds, true)},
        {.name = "--rate",
         .valueName = "HZ",
         .help = "output rate",
         .range = "8000 to 192000 Hz",
         .defaultText = defaultRateText.data(),
         .take = wholeIn(8000, 192000, request.rate)},
        {.name = "--export-xm",
         .valueName = "FILE",
         .help = "writes the module being rendered (the embedded one without IN.xm; - for standard output)",
         .take = keepText(request.exportPath)},
        {.name = "--stems",
         .valueName = "DIR",
         .help = "writes one WAV per channel into DIR (channel01.wav, ...): each channel alone, as it sounds in\n"
                 "the mix, which is their sum (to within a unit per channel)",
         .take = keepText(request.stemsPath)},
        {.name = "--measure",
         .help = "writes nothing: renders the same length and tells the processor time it took",
         .take = setFlag(request.measure)},
        {.name = "--info",
         .help = "writes nothing: prints what the module says about itself (its name, the tracker's, its type\n"
                 "and counts, speed and tempo, its instruments with their samples' names)",
         .take = setFlag(request.info)},
        {.name = "--strict",
         .help = "refuses every module that needs a repair: the warning it would give is the refusal (exit status 2)",
         .take = setFlag(request.strict)},
    };
    // One optional argument, IN.xm; the synopsis and description are the help text.
    const CommandSyntax syntax{
        .command = command,
        .synopsis =
            "dunes song [IN.xm] -o OUT.wav [--timeline OUT.csv] [--seconds S] [--rate HZ] [--export-xm OUT.xm]\n"
            "           [--stems DIR] [--strict]\n"
            "dunes song [IN.xm] --measure [--seconds S] [--rate HZ] [--strict]\n"
            "dunes song [IN.xm] --info [--strict]",
        .description =
            "Renders the embedded song (or IN.xm; - reads it from standard input) to 16-bit stereo WAV through\n"
            "the player's own mixing path.\n"
            "IN.xm may use the XM 1.04 layout or the older 1.02/1.03 one and ADPCM-packed samples; every sample of\n"
            "an instrument plays. A module cut short plays what it holds (a pattern gets empty rows to its length,\n"
            "a sample plays what is there), each repair told in a warning; --strict refuses it instead.",
        .options = options,
        .argumentName = "IN.xm",
        .maxArguments = 1};
    std::vector<const char*> arguments;
    // A status here ends the command before anything is loaded.
    if (const std::optional<int> status = parseCommandLine(syntax, args, arguments))
        return status;
    // No argument leaves input null, which loadBlob and moduleName are handed as is.
    request.input = arguments.empty() ? nullptr : arguments[0];
    // Stems are many files in a folder, so the standard output name is refused.
    if (request.stemsPath && std::string_view(request.stemsPath) == files::OutputFile::standardOutputName)
        return usageError(command, "--stems is a folder of WAV files, not standard output ('-')");
    if (request.measure && (request.wavPath || request.exportPath || request.timelinePath || request.stemsPath))
        return usageError(command, "--measure writes nothing: it takes no -o, --timeline, --export-xm or --stems");
    // seconds > 0 stands for "--seconds was given", since -1 marks its absence.
    if (request.info && (request.wavPath || request.exportPath || request.timelinePath || request.stemsPath ||
                         request.measure || request.seconds > 0))
        return usageError(command, "--info writes nothing: it takes no -o, --timeline, --export-xm, --stems, "
                                   "--measure or --seconds");
    // --info writes no files, so the output checks below are skipped.
    if (request.info)
        return std::nullopt;
    if (!request.wavPath && !request.exportPath && !request.stemsPath && !request.measure)
        return usageError(command,
                          "nothing to write: give -o OUT.wav (or --stems DIR, --export-xm OUT.xm, or --measure)");
    // The timeline only comes from FileSink on the mix rendering.
    if (request.timelinePath && !request.wavPath)
        return usageError(command, "--timeline needs -o OUT.wav");
    // The trailing true is set for --stems alone, the one output opened as an OutputFolder.
    const files::NamedOutput outputs[] = {{"-o", request.wavPath},
                                          {"--timeline", request.timelinePath},
                                          {"--export-xm", request.exportPath},
                                          {"--stems", request.stemsPath, true}};
    const files::NamedOutput inputs[] = {{"the input", request.input}};
    // All outputs and the input go to checkOutputs together; -o and --export-xm also pass
    // refuseTerminal, and an existing stems folder is checked with ownedByStems as the test for
    // its names.
    if (std::string error;
        !files::checkOutputs(outputs, inputs, error) || !files::refuseTerminal("-o", request.wavPath, error) ||
        !files::refuseTerminal("--export-xm", request.exportPath, error) ||
        (request.stemsPath && !files::OutputFolder::checkOwned(request.stemsPath, ownedByStems, error)))
        return usageError(command, error);
    return std::nullopt;
}

// The blocks to render, from --seconds or the song's own length (the
// module is loaded on the way, and its warnings told); -1 when the module
// is refused, -2 when --strict refuses it for a repair, with the reason in
// error.
std::int64_t blocksToRender(const std::vector<std::uint8_t>& blob, const char* name, const SongRequest& request,
                            music::LoadMode mode, std::string& error)
{
    const int rate = int(request.rate);
    const music::RingLayout layout = music::ringLayoutFor(rate);
    music::LoadError loadError;
    std::int64_t frames = 0;
    bool playsForEver = false;
    // With --seconds the frame count is the seconds rounded up, 2.5 s at 44100 Hz giving 110250;
    // the songLengthFrames call with a limit of 1 loads the module only to catch a refusal and
    // gather its warnings.
    if (request.seconds > 0) {
        frames = std::int64_t(std::ceil(request.seconds * rate));
        if (music::songLengthFrames(blob.data(), rate, 1, &loadError, mode) < 0)
            frames = -1;
    } else {
        // Without --seconds the song's own length is measured, at most 20 minutes of frames, and
        // playsForEver tells whether a loop cut it short.
        frames = music::songLengthFrames(blob.data(), rate, std::int64_t(maxDefaultSeconds * rate), &loadError, mode,
                                         &playsForEver);
    }
    if (frames < 0) {
        error = std::string(name) + ": " + loadError.reason;
        return -1;
    }
    // Only the first warning line goes into the refusal, and nothing is told about the rest.
    if (request.strict && loadError.warnings[0] != '\0') {
        const std::string_view warnings = loadError.warnings;
        error = std::string(name) + ": " + std::string(warnings.substr(0, warnings.find('\n'))) +
                " (--strict refuses a module that needs repair)";
        return -2;
    }
    warnAbout(command, name, loadError.warnings);
    if (playsForEver)
        sayStatus("dunes song: %s: the song never ends (a loop plays for ever): its first pass, %.2f s, is rendered",
                  name, double(frames) / rate);
    // Rounds up to whole blocks, with at least one: 110250 frames and a blockLength of 882 give
    // exactly 125 blocks.
    return std::max<std::int64_t>(1, (frames + layout.blockLength - 1) / layout.blockLength);
}

// The song's channel count (the blob loads: its length was measured first).
int channelCountOf(const std::vector<std::uint8_t>& blob, music::LoadMode mode)
{
    // No LoadError is passed; a failed load yields 0 channels, and then no stem is written.
    music::XmSong* song = music::loadSong(music::memoryFileCallbacks(), blob.data(), nullptr, nullptr, mode);
    const int channels = song ? song->channelCount : 0;
    if (song)
        music::freeSong(song);
    return channels;
}

// Renders blocks into the WAV (header first) and the timeline, both open;
// with solo >= 0 that song channel alone.
int renderToFiles(const std::vector<std::uint8_t>& blob, const char* name, int rate, std::int64_t blocks,
                  music::LoadMode mode, files::OutputFile& wav, files::OutputFile* timeline, int solo = -1)
{
    // The header's data size is blocks times blockLength times 4 bytes, for 16-bit stereo frames.
    const std::int64_t blockLength = music::ringLayoutFor(rate).blockLength;
    std::string error;
    constexpr std::string_view timelineHeader = "block,order,row\n";
    // The timeline's header goes first, before the WAV header and any block.
    if (timeline != nullptr && !timeline->write(timelineHeader.data(), timelineHeader.size(), error))
        return failure(command, error);
    const std::vector<std::uint8_t> header = wavHeader(rate, std::uint32_t(blocks * blockLength * 4));
    if (!wav.write(header.data(), header.size(), error))
        return failure(command, error);
    // The progress total is the rendered length in seconds, rounded up.
    FileSink sink(wav, timeline, rate, (blocks * blockLength + rate - 1) / rate);
    music::LoadError loadError;
    // solo is -1 for the mix, else the zero-based channel for a stem.
    if (!music::renderSong(blob.data(), rate, blocks, sink, &loadError, mode, solo))
        return failure(command, !sink.error.empty()
                                    ? sink.error
                                    : std::string(name) + ": " +
                                          (loadError.reason[0] ? loadError.reason : "the rendering failed"));
    return 0;
}

// The module's own words on standard output.
int printInfo(const std::vector<std::uint8_t>& blob, const char* name, music::LoadMode mode)
{
    music::LoadError loadError;
    // Unlike channelCountOf, this load gathers the reason and the warnings.
    music::XmSong* song = music::loadSong(music::memoryFileCallbacks(), blob.data(), nullptr, &loadError, mode);
    if (!song)
        return failure(command, std::string(name) + ": " + loadError.reason);
    warnAbout(command, name, loadError.warnings);
    const ModuleWords words = describeModule(*song);
    // The song is freed before printing, since words holds its own strings.
    music::freeSong(song);
    for (const std::string& line : words.head)
        std::printf("%s\n", line.c_str());
    std::printf("instruments:%s\n", words.instruments.empty() ? " none" : "");
    for (const std::string& line : words.instruments)
        std::printf("%s\n", line.c_str());
    // A failed flush is reported, so output lost on a closed or full stdout gives an error status.
    return std::fflush(stdout) == 0 ? 0 : failure(command, "standard output cannot be written");
}

int runSong(std::span<char*> args)
{
    SongRequest request;
    if (const std::optional<int> status = readRequest(args, request))
        return *status;
    std::vector<std::uint8_t> blob;
    std::string error;
    const std::string moduleLabel = moduleName(request.input);
    const char* name = moduleLabel.c_str();
    if (!loadBlob(request.input, blob, error))
        return failure(command, error);
    // With --strict the module loads in tolerant mode rather than salvage, so a repair it would
    // need becomes the load's refusal.
    if (request.info)
        return printInfo(blob, name, request.strict ? music::LoadMode::tolerant : music::LoadMode::salvage);

    // Every output is opened before any work, and each is left in place only
    // if all of them were written: a failure anywhere leaves none behind.
    files::OutputFile wav;
    // An output whose option is absent is never opened and keeps an empty target, which the flush
    // and commit loops skip.
    files::OutputFile timeline;
    files::OutputFile exported;
    files::OutputFolder stems;
    if ((request.wavPath && !wav.open(request.wavPath, error)) ||
        (request.timelinePath && !timeline.open(request.timelinePath, error)) ||
        (request.exportPath && !exported.open(request.exportPath, error)) ||
        (request.stemsPath && !stems.open(request.stemsPath, ownedByStems, error)))
        return failure(command, error);

    // The exported module is the blob without its first four bytes, so the blob must hold at least
    // four.
    if (request.exportPath && !exported.write(blob.data() + 4, blob.size() - 4, error))
        return failure(command, error);
    if (request.wavPath || request.measure || request.stemsPath) {
        const int rate = int(request.rate);
        // Modules from elsewhere load tolerantly (older layouts, packed
        // samples, every sample of an instrument) and play what a file cut
        // short holds; --strict refuses any that needs such a repair.
        const music::LoadMode mode = music::LoadMode::salvage;
        const std::int64_t blocks = blocksToRender(blob, name, request, mode, error);
        // The --strict refusal exits as a usage error, which the help gives as exit status 2.
        if (blocks == -2)
            return usageError(command, error);
        if (blocks < 0)
            return failure(command, error);
        const std::int64_t blockLength = music::ringLayoutFor(rate).blockLength;
        // The WAV size fields are 32-bit, and the data length plus 36 header bytes must fit in
        // one.
        if (blocks * blockLength * 4 > std::int64_t(0xFFFFFFFF) - 36)
            return failure(command, "too long for a WAV file at this rate");
        // readRequest allows no outputs with --measure, so nothing opened is left to commit.
        if (request.measure)
            return measureSong(blob, name, rate, blocks, blockLength, mode);
        if (request.wavPath) {
            if (const int status =
                    renderToFiles(blob, name, rate, blocks, mode, wav, request.timelinePath ? &timeline : nullptr);
                status != 0)
                return status;
        }
        // Each stem is written and closed in the hidden folder in turn; the
        // folder takes its name with the other outputs, at the end.
        const int channels = request.stemsPath ? channelCountOf(blob, mode) : 0;
        for (int channel = 0; channel < channels; ++channel) {
            char stemName[32];
            // Channel numbers start at 1 in the names, channel 0 being channel01.wav.
            std::snprintf(stemName, sizeof stemName, "channel%02d.wav", channel + 1);
            files::OutputFile stem;
            // pathOf is where the stem is written inside the folder, shownPathOf the path messages
            // show.
            if (!stem.open(stems.pathOf(stemName), error, files::OutputFile::Naming::any, stems.shownPathOf(stemName)))
                return failure(command, error);
            if (const int status = renderToFiles(blob, name, rate, blocks, mode, stem, nullptr, channel); status != 0)
                return status;
            if (!stem.commit(error))
                return failure(command, error);
        }
    }
    // A late error (the last buffered bytes on a full disk) shows in the
    // flush, before any file takes its name.
    files::OutputFile* const outputs[] = {&exported, &wav, &timeline};
    // Every output is flushed before any commit, so a late write error stops all commits.
    for (files::OutputFile* output : outputs)
        if (!output->target().empty() && !output->flush(error))
            return failure(command, error);
    for (files::OutputFile* output : outputs)
        if (!output->target().empty() && !output->commit(error))
            return failure(command, error);
    // The stems folder takes its name last, after every single file.
    if (request.stemsPath && !stems.commit(error))
        return failure(command, error);
    return 0;
}

// Set during static initialization, so the command is registered before any command line is read.
const bool registered =
    registerDunesCommand({"song", "renders the song (or an XM file) to WAV, with its block timeline", runSong});

} // namespace

} // namespace dunes
