// dunes play: XM modules through the system's sound output, by the show's
// own player and output ring, with one status line and keys to steer by.
//
//   dunes play FILE... [--loop] [--strict]

#include "Command.h"
#include "ExitStatus.h"
#include "ModuleFile.h"
#include "Options.h"
#include "Progress.h"
#include "Terminal.h"
#include "app/OutputRate.h"
#include "music/MemoryFile.h"
#include "music/MusicPlayer.h"
#include "music/Sequencer.h"
#include "music/SongRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace dunes {

namespace {

constexpr std::string_view command = "play";
constexpr int rate = app::outputRate;
// A song played once through stops here at the latest, as dunes song's does.
constexpr std::int64_t maxSongFrames = std::int64_t(20) * 60 * rate;
constexpr int keyWaitMilliseconds = 50;
constexpr int volumeStep = 10;
// The activity meter's steps, from silence to full.
constexpr std::string_view meterSteps = " .:-=+*#";

struct PlayRequest {
    std::vector<const char*> files;
    bool loop = false;
    bool strict = false;
};

// What the status line tells of a song beyond what the player reports.
struct SongFacts {
    std::string title;
    std::int64_t totalFrames = 0;          // once through in whole blocks, as dunes song renders it
    std::vector<std::int64_t> orderStarts; // frame each order is first heard at; -1 when never
    std::vector<int> orderPatterns;
};

// The title in the module's header, printable; the file's name when empty.
std::string titleOf(const std::vector<std::uint8_t>& blob, const std::string& name)
{
    constexpr std::size_t titleAt = 4 + 17;
    constexpr std::size_t titleBytes = 20;
    std::string title;
    for (std::size_t i = titleAt; i < std::min(blob.size(), titleAt + titleBytes) && blob[i] != 0; ++i)
        title += (blob[i] >= 0x20 && blob[i] < 0x7F) ? char(blob[i]) : '?';
    while (!title.empty() && title.back() == ' ')
        title.pop_back();
    if (!title.empty())
        return title;
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The song's facts; false with error's reason when the loader refuses it.
bool readFacts(const std::vector<std::uint8_t>& blob, const std::string& name, music::LoadMode mode, SongFacts& facts,
               music::LoadError& error)
{
    const std::int64_t frames = music::songLengthFrames(blob.data(), rate, maxSongFrames, &error, mode);
    if (frames < 0)
        return false;
    const std::int64_t blockLength = music::ringLayoutFor(rate).blockLength;
    facts.totalFrames = std::max<std::int64_t>(1, (frames + blockLength - 1) / blockLength) * blockLength;
    facts.title = titleOf(blob, name);

    // The song once through by its ticks alone: where each order begins.
    music::XmSong* song = music::loadSong(music::memoryFileCallbacks(), blob.data(), nullptr, nullptr, mode);
    if (!song)
        return false;
    facts.orderStarts.assign(std::size_t(song->songLength), -1);
    facts.orderPatterns.assign(song->orderTable.begin(), song->orderTable.begin() + song->songLength);
    music::MixVoices scratch{};
    music::resetPlayback(*song, scratch, rate);
    for (std::int64_t at = 0; at < frames;) {
        const std::uint32_t wraps = song->play.wrapCount;
        music::tick(*song);
        if (song->play.wrapCount != wraps)
            break;
        std::int64_t& start = facts.orderStarts[std::size_t(song->play.order)];
        if (start < 0)
            start = at;
        at += song->play.samplesPerTick;
    }
    music::freeSong(song);
    return true;
}

std::string clock(std::int64_t frames)
{
    const std::int64_t seconds = std::max<std::int64_t>(0, frames) / rate;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

// Where a song is and what the listener set, for the status line.
struct PlayState {
    bool paused = false;
    int volume = 100;
    std::int64_t songFrame = 0;
};

void drawStatus(const RawTerminal& terminal, music::MusicPlayer& player, const SongFacts& facts, const PlayState& state)
{
    const int order = player.currentOrder();
    std::array<std::uint8_t, music::voiceCount> levels{};
    player.output().audibleVoiceLevels(levels.data());
    std::string meter;
    for (int c = 0; c < player.channelCount(); ++c)
        meter += state.paused ? ' ' : meterSteps[levels[std::size_t(c)] * meterSteps.size() / 256];
    const int pattern = order < int(facts.orderPatterns.size()) ? facts.orderPatterns[std::size_t(order)] : 0;
    char head[160];
    std::snprintf(head, sizeof head, "%s %s  order %d/%d  pattern %d  row %02d  %s / %s  volume %d%%  ",
                  state.paused ? "||" : "> ", facts.title.c_str(), order, int(facts.orderPatterns.size()) - 1, pattern,
                  player.currentRow(), clock(state.songFrame).c_str(), clock(facts.totalFrames).c_str(), state.volume);
    std::string line = std::string(head) + "[" + meter + "]";
    line.resize(std::min(line.size(), std::size_t(std::max(1, terminal.columns() - 1))));
    std::printf("\r%s\x1b[K", line.c_str());
    std::fflush(stdout);
}

enum class Next { following, previous, quit };

// Plays one song until it ends (unless looping) or the listener moves on.
Next playSong(music::MusicPlayer& player, const SongFacts& facts, const PlayRequest& request, RawTerminal* terminal,
              PlayState& state)
{
    std::int64_t base = 0;
    std::uint64_t playedAtBase = player.output().playedFrames();
    state.songFrame = 0;
    while (stopSignal() == 0) {
        const KeyPress press = terminal ? terminal->readKey(keyWaitMilliseconds) : KeyPress{};
        if (!terminal)
            std::this_thread::sleep_for(std::chrono::milliseconds(keyWaitMilliseconds));
        const std::uint64_t played = player.output().playedFrames();
        state.songFrame = base + std::int64_t(played - playedAtBase);
        if (press.key == Key::space) {
            state.paused = !state.paused;
            player.hold(state.paused);
        } else if (press.key == Key::left || press.key == Key::right) {
            const int order =
                std::clamp(player.currentOrder() + (press.key == Key::right ? 1 : -1), 0, player.songLength() - 1);
            if (player.jumpToOrder(order)) {
                base = facts.orderStarts[std::size_t(order)] >= 0 ? facts.orderStarts[std::size_t(order)]
                                                                  : state.songFrame;
                playedAtBase = played;
                state.songFrame = base;
            }
        } else if (press.key == Key::character) {
            switch (press.character) {
            case 'q':
            case 'Q': return Next::quit;
            case 'n': return Next::following;
            case 'p': return Next::previous;
            case '+':
            case '=':
                state.volume = std::min(100, state.volume + volumeStep);
                player.setGain(float(state.volume) / 100);
                break;
            case '-':
            case '_':
                state.volume = std::max(0, state.volume - volumeStep);
                player.setGain(float(state.volume) / 100);
                break;
            default: break;
            }
        }
        if (!request.loop && !state.paused && state.songFrame >= facts.totalFrames)
            return Next::following;
        if (terminal && !isQuiet())
            drawStatus(*terminal, player, facts, state);
    }
    return Next::quit;
}

std::optional<int> readRequest(std::span<char*> args, PlayRequest& request)
{
    const Option options[] = {
        {.name = "--loop",
         .help = "plays each module on and on, as its order list loops, until n or q",
         .take = setFlag(request.loop)},
        {.name = "--strict",
         .help = "refuses a module cut short instead of playing what it holds",
         .take = setFlag(request.strict)},
    };
    const CommandSyntax syntax{
        .command = command,
        .synopsis = "dunes play FILE... [--loop] [--strict]",
        .description =
            "Plays XM modules (- reads one from standard input) through the system's sound output, one after\n"
            "the other, each once through its order list, by the show's own player. On a terminal a status line\n"
            "shows the title, order, pattern and row, the time played and the song's length, the volume and an\n"
            "activity meter per channel, and keys steer: Space pauses, Left/Right go to the previous/next order,\n"
            "n/p to the next/previous file, +/- change the volume, q quits. Without a terminal the modules just\n"
            "play. Modules load as dunes song loads them.",
        .options = options,
        .argumentName = "FILE",
        .maxArguments = 4096};
    std::vector<const char*> arguments;
    if (const std::optional<int> status = parseCommandLine(syntax, args, arguments))
        return status;
    if (arguments.empty())
        return usageError(command, "no module to play: give one or more FILE");
    if (std::count_if(arguments.begin(), arguments.end(), [](const char* a) { return std::string_view(a) == "-"; }) > 1)
        return usageError(command, "standard input ('-') can be read once only");
    request.files = arguments;
    return std::nullopt;
}

int runPlay(std::span<char*> args)
{
    PlayRequest request;
    if (const std::optional<int> status = readRequest(args, request))
        return *status;
    catchStopSignals();
    music::MusicPlayer player;
    if (!player.open(rate, platform::createSystemAudioDevice(nullptr, nullptr)))
        return failure(command, "no sound output opens (SDL_AUDIODRIVER chooses another)");
    RawTerminal terminal;
    RawTerminal* const screen = terminal.enter() ? &terminal : nullptr;
    const music::LoadMode mode = request.strict ? music::LoadMode::tolerant : music::LoadMode::salvage;
    PlayState state;
    // Standard input is read once: its module is kept for a second visit.
    std::vector<std::uint8_t> standardInput;
    int status = 0;
    for (std::size_t index = 0; index < request.files.size() && stopSignal() == 0;) {
        const char* path = request.files[index];
        const std::string name = moduleName(path);
        if (screen)
            std::printf("\r\x1b[K");
        std::fflush(stdout);
        std::vector<std::uint8_t> blob;
        std::string error;
        music::LoadError loadError;
        SongFacts facts;
        const bool fromStandardInput = std::string_view(path) == "-";
        bool ready = fromStandardInput && !standardInput.empty();
        if (ready)
            blob = standardInput;
        else if (!loadBlob(path, blob, error))
            status = failure(command, error);
        else
            ready = true;
        if (ready && fromStandardInput)
            standardInput = blob;
        if (ready && !readFacts(blob, name, mode, facts, loadError)) {
            status = failure(command, name + ": " + loadError.reason);
            ready = false;
        }
        if (ready) {
            warnAbout(command, name.c_str(), loadError.warnings);
            if (!player.start(blob.data(), &loadError, mode)) {
                status = failure(command, name + ": " + loadError.reason);
                ready = false;
            }
        }
        Next next = Next::following;
        if (ready) {
            // A hold outlasts a start: the next song plays at once.
            player.hold(false);
            player.setGain(float(state.volume) / 100);
            state.paused = false;
            next = playSong(player, facts, request, screen, state);
        }
        if (next == Next::quit)
            break;
        if (next == Next::previous)
            index = index > 0 ? index - 1 : 0;
        else
            ++index;
    }
    player.stop();
    if (screen) {
        std::printf("\n");
        std::fflush(stdout);
    }
    terminal.leave();
    if (const int signal = stopSignal(); signal != 0)
        return 128 + signal;
    return status;
}

const bool registered =
    registerDunesCommand({"play", "plays XM modules through the sound output, with a status line and keys", runPlay});

} // namespace

} // namespace dunes
