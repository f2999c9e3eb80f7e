// dunes play: XM modules through the system's sound output, by the show's
// own player and output ring, with one status line and keys to steer by.
//
//   dunes play FILE... [--from T] [--loop] [--loop-all] [--shuffle] [--strict]

#include "Command.h"
#include "ExitStatus.h"
#include "ModuleFile.h"
#include "ModuleWords.h"
#include "Numbers.h"
#include "Options.h"
#include "PlayKeys.h"
#include "Progress.h"
#include "StatusLine.h"
#include "Terminal.h"
#include "app/OutputRate.h"
#include "music/MemoryFile.h"
#include "music/MusicPlayer.h"
#include "music/Sequencer.h"
#include "music/SongRenderer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dunes {

namespace {

constexpr std::string_view command = "play";
constexpr int rate = app::outputRate;
// A song played once through stops here at the latest, as dunes song's does.
constexpr std::int64_t maxSongFrames = std::int64_t(20) * 60 * rate;
// The sound card takes this much at a time (186 ms): its thread wakes a
// few times a second, and a listener hears a key's effect soon enough.
constexpr int devicePieceFrames = 8192;
// The status line's pace: each wait for keys lasts this long at most, about
// as long as the position stands between two of the card's pieces.
constexpr int keyWaitMilliseconds = 200;
constexpr int maxVolume = 200;
constexpr double maxFromSeconds = 4 * 60 * 60;
// The activity meter's steps, from silence to full; a channel not heard is 'x'.
constexpr std::string_view meterSteps = " .:-=+*#";
constexpr std::uint32_t allChannels = music::allVoicesHeard;

struct PlayRequest {
    std::vector<const char*> files;
    double fromSeconds = 0;
    bool loop = false;
    bool loopAll = false;
    bool shuffle = false;
    bool strict = false;
};

// What the status line tells of a song beyond what the player reports.
struct SongFacts {
    std::string title;
    std::int64_t totalFrames = 0;          // once through in whole blocks, as dunes song renders it
    std::vector<std::int64_t> orderStarts; // frame each order is first heard at; -1 when never
    std::vector<int> orderPatterns;
    ModuleWords words;
};

// The file's name without its folders.
std::string baseName(const std::string& name)
{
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

    // The song once through by its ticks alone: where each order begins.
    music::XmSong* song = music::loadSong(music::memoryFileCallbacks(), blob.data(), nullptr, nullptr, mode);
    if (!song)
        return false;
    facts.title = printableName(song->title);
    if (facts.title.empty())
        facts.title = baseName(name);
    facts.words = describeModule(*song);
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

// What the listener set, kept from one song to the next.
struct Listener {
    bool paused = false;
    int volume = 100; // percent
    bool muted = false;
    bool loop = false;
    bool infoShown = false;
    int infoScroll = 0; // the first instrument line shown
};

// One song as it plays: the module, where its time stands, which channels
// are heard.
struct Song {
    const std::vector<std::uint8_t>* blob = nullptr;
    music::LoadMode mode = music::LoadMode::salvage;
    SongFacts facts;
    std::int64_t baseFrame = 0;     // the song frame the device's count starts at
    std::uint64_t playedAtBase = 0; // the device's count there
    std::uint32_t heard = allChannels;
    std::int64_t frame = 0; // audible now
};

// Takes nothing: a mix of the song for the points it leaves behind.
struct NoSink : music::BlockSink {
    bool take(std::int64_t, const std::int16_t*, int, music::BlockPosition) override { return true; }
};

// Points along the song once through (a mix of it, a few milliseconds a
// minute), from which seeks start rather than from its start.
void keepSnapshots(music::MusicPlayer& player, const Song& song)
{
    NoSink none;
    const std::int64_t blocks = song.facts.totalFrames / music::ringLayoutFor(rate).blockLength;
    music::renderSong(song.blob->data(), rate, blocks, none, nullptr, song.mode, -1, &player.snapshots());
}

// The song heard from its block holding frame on, with the channels heard:
// the sound from there on is dunes song's from there on. The song started
// afresh (a new song, or a seek while paused); or, while it plays, a
// restart from the nearest point before, without a gap: the old sound
// plays on up to the first block the card has not taken. False when it
// does not start.
bool restartAt(music::MusicPlayer& player, Song& song, std::int64_t frame, bool fresh = false)
{
    const std::int64_t blockLength = music::ringLayoutFor(rate).blockLength;
    frame = std::max<std::int64_t>(0, frame) / blockLength * blockLength;
    SignalsHeld held;
    player.output().setHeardChannels(song.heard);
    music::LoadError error;
    if (!(fresh ? player.start(song.blob->data(), &error, song.mode, frame) : player.restartFrom(frame)))
        return false;
    song.baseFrame = frame;
    song.playedAtBase = player.output().playedFrames();
    // Held, the song starts afresh; playing, it goes on without a gap.
    if (!fresh && !player.output().held() && player.snapshots().count() > 0) {
        // Heard from the first block the card had not taken, give or take
        // a quarter block.
        const std::uint64_t read = player.output().readFrames() + std::uint64_t(blockLength) / 4;
        song.playedAtBase =
            (read + std::uint64_t(blockLength) - 1) / std::uint64_t(blockLength) * std::uint64_t(blockLength);
    }
    song.frame = frame;
    return true;
}

void applyGain(music::MusicPlayer& player, const Listener& listener)
{
    player.setGain(listener.muted ? 0.0f : float(listener.volume) / 100);
}

// The lines drawn last at the bottom of the terminal, the status line the
// last of them, the cursor at its end.
class Screen {
public:
    explicit Screen(RawTerminal& terminal) : terminal_(terminal) {}

    // Draws lines in place of the ones before. After a resize the terminal
    // has wrapped the old lines at its new width: all their rows go.
    void draw(const std::vector<std::string>& lines, bool resized)
    {
        const int width = std::max(1, terminal_.columns());
        std::string out;
        if (!resized && lines == drawn_)
            return;
        if (!resized && lines.size() == drawn_.size() && !lines.empty() &&
            std::equal(lines.begin(), lines.end() - 1, drawn_.begin())) {
            out = "\r" + lines.back() + "\x1b[K";
        } else {
            out = rewind(width) + "\x1b[J";
            for (std::size_t i = 0; i < lines.size(); ++i)
                out += (i > 0 ? "\r\n" : "") + lines[i];
        }
        terminal_.write(out);
        drawn_ = lines;
    }
    // Clears what was drawn, the cursor where the first line was.
    void clear()
    {
        terminal_.write(rewind(std::max(1, terminal_.columns())) + "\x1b[J");
        drawn_.clear();
    }
    // Forgets what was drawn, as the cursor has moved on since.
    void forget() { drawn_.clear(); }
    // Forgets what was drawn (it stays), the cursor on a line of its own.
    void leaveBehind()
    {
        if (!drawn_.empty())
            terminal_.write("\r\n");
        drawn_.clear();
    }

private:
    std::string rewind(int width) const
    {
        int rows = 0;
        for (const std::string& line : drawn_)
            rows += std::max(1, int((line.size() + std::size_t(width) - 1) / std::size_t(width)));
        std::string out = "\r";
        if (rows > 1)
            out += "\x1b[" + std::to_string(rows - 1) + "A";
        return out;
    }

    RawTerminal& terminal_;
    std::vector<std::string> drawn_;
};

std::string statusLine(const music::MusicPlayer& player, const Song& song, const Listener& listener, int width)
{
    StatusFields f;
    f.paused = listener.paused;
    f.title = song.facts.title;
    f.order = player.currentOrder();
    f.lastOrder = int(song.facts.orderPatterns.size()) - 1;
    f.pattern = f.order < int(song.facts.orderPatterns.size()) ? song.facts.orderPatterns[std::size_t(f.order)] : 0;
    f.row = player.currentRow();
    f.time = clock(song.frame) + " / " + clock(song.facts.totalFrames);
    const music::BlockTempo tempo = player.output().audibleTempo();
    f.speed = tempo.speed;
    f.bpm = tempo.bpm;
    f.volume = listener.muted ? "muted" : "volume " + std::to_string(listener.volume) + "%";
    f.loop = listener.loop;
    std::array<std::uint8_t, music::voiceCount> levels{};
    player.output().audibleVoiceLevels(levels.data());
    for (int c = 0; c < player.channelCount(); ++c)
        f.meter += ((song.heard >> c) & 1u) == 0 ? 'x'
                   : listener.paused             ? ' '
                                                 : meterSteps[levels[std::size_t(c)] * meterSteps.size() / 256];
    return fitStatusLine(f, width);
}

// The status line, with the module's own words above it while shown.
void drawScreen(Screen& screen, const RawTerminal& terminal, const music::MusicPlayer& player, const Song& song,
                Listener& listener, bool resized)
{
    const int width = terminal.columns() - 1;
    std::vector<std::string> lines;
    if (listener.infoShown) {
        const ModuleWords& words = song.facts.words;
        lines = words.head;
        // The instruments scroll in what room the terminal leaves.
        const int room = std::max(1, terminal.rows() - 2 - int(lines.size()));
        const int count = int(words.instruments.size());
        listener.infoScroll = std::clamp(listener.infoScroll, 0, std::max(0, count - room));
        for (int i = listener.infoScroll; i < std::min(count, listener.infoScroll + room); ++i)
            lines.push_back(words.instruments[std::size_t(i)]);
        for (std::string& line : lines)
            line.resize(std::min(line.size(), std::size_t(std::max(0, width))));
    }
    lines.push_back(statusLine(player, song, listener, width));
    screen.draw(lines, resized);
}

enum class Next { stay, following, previous, quit };

// Moves the song to a frame: past its end (unless looping) the next file.
Next seekTo(music::MusicPlayer& player, Song& song, const Listener& listener, std::int64_t frame)
{
    if (!listener.loop && frame >= song.facts.totalFrames)
        return Next::following;
    restartAt(player, song, frame);
    return Next::stay;
}

// The order's first moment, or (an order the song never reaches once
// through) a jump there.
void goToOrder(music::MusicPlayer& player, Song& song, int order)
{
    order = std::clamp(order, 0, std::max(0, player.songLength() - 1));
    const std::int64_t start =
        order < int(song.facts.orderStarts.size()) ? song.facts.orderStarts[std::size_t(order)] : -1;
    if (start >= 0)
        restartAt(player, song, start);
    else
        player.jumpToOrder(order);
}

// Carries out one key's action.
Next act(const PlayKey& key, music::MusicPlayer& player, Song& song, Listener& listener)
{
    const int channels = player.channelCount();
    switch (key.action) {
    case PlayAction::togglePause:
        listener.paused = !listener.paused;
        player.hold(listener.paused);
        return Next::stay;
    case PlayAction::seek:
        if (listener.infoShown) {
            listener.infoScroll -= key.amount > 0 ? 1 : -1;
            return Next::stay;
        }
        return seekTo(player, song, listener, song.frame + std::int64_t(key.amount) * rate);
    case PlayAction::order: goToOrder(player, song, player.currentOrder() + key.amount); return Next::stay;
    case PlayAction::start: restartAt(player, song, 0); return Next::stay;
    case PlayAction::volume:
        listener.volume = std::clamp(listener.volume + key.amount, 0, maxVolume);
        applyGain(player, listener);
        return Next::stay;
    case PlayAction::toggleMute:
        listener.muted = !listener.muted;
        applyGain(player, listener);
        return Next::stay;
    case PlayAction::toggleChannel:
    case PlayAction::soloChannel: {
        if (key.amount >= channels)
            return Next::stay;
        const std::uint32_t one = 1u << key.amount;
        if (key.action == PlayAction::toggleChannel)
            song.heard ^= one;
        else
            song.heard = song.heard == one ? allChannels : one;
        restartAt(player, song, song.frame);
        return Next::stay;
    }
    case PlayAction::toggleLoop: listener.loop = !listener.loop; return Next::stay;
    case PlayAction::file: return key.amount > 0 ? Next::following : Next::previous;
    case PlayAction::toggleInfo: listener.infoShown = !listener.infoShown; return Next::stay;
    case PlayAction::quit: return Next::quit;
    case PlayAction::none: break;
    }
    return Next::stay;
}

// The keys typed, each acted on in turn; bytes that make no key are passed
// over (a whole escape sequence at a time).
Next actOnKeys(std::string& typed, music::MusicPlayer& player, Song& song, Listener& listener)
{
    std::string_view rest = typed;
    Next next = Next::stay;
    while (!rest.empty() && next == Next::stay) {
        if (const PlayKey* key = matchPlayKey(rest)) {
            rest.remove_prefix(key->bytes.size());
            next = act(*key, player, song, listener);
            continue;
        }
        std::size_t skip = 1;
        if (rest.starts_with("\x1bO")) {
            skip = 3;
        } else if (rest.starts_with("\x1b[")) {
            // Parameters up to the final byte.
            skip = 2;
            while (skip < rest.size() && !(rest[skip] >= 0x40 && rest[skip] <= 0x7E))
                ++skip;
            ++skip;
        }
        rest.remove_prefix(std::min(skip, rest.size()));
    }
    typed.clear();
    return next;
}

// Without a terminal (one not entered) the waits for keys just sleep.
Next playSong(music::MusicPlayer& player, Song& song, Listener& listener, RawTerminal& terminal, Screen& screen)
{
    std::string typed;
    bool redrawAll = true;
    while (stopSignal() == 0) {
        terminal.readKeys(keyWaitMilliseconds, typed);
        song.frame = song.baseFrame + std::int64_t(player.output().playedFrames() - song.playedAtBase);
        const TerminalNews news = takeTerminalNews();
        if (news.continued) {
            // After fg the shell's lines lie below what was drawn: a fresh start.
            screen.forget();
            terminal.resume();
            redrawAll = true;
        }
        redrawAll = redrawAll || news.resized;
        if (const Next next = actOnKeys(typed, player, song, listener); next != Next::stay)
            return next;
        if (!listener.loop && !listener.paused && song.frame >= song.facts.totalFrames)
            return Next::following;
        if (terminal.inForeground() && !isQuiet()) {
            drawScreen(screen, terminal, player, song, listener, redrawAll);
            redrawAll = false;
        }
    }
    return Next::quit;
}

std::optional<int> readRequest(std::span<char*> args, PlayRequest& request, std::string& description)
{
    const Option options[] = {
        {.name = "--from",
         .valueName = "T",
         .help = "starts the first module T seconds in, as if it had played up to there",
         .range = "seconds from 0 to 14400",
         .defaultText = "0",
         .take = decimalIn(0, maxFromSeconds, request.fromSeconds)},
        {.name = "--loop",
         .help = "plays each module on and on, as its order list loops, until n or q (l turns it on and off)",
         .take = setFlag(request.loop)},
        {.name = "--loop-all",
         .help = "after the last module, the first again, and so on until q",
         .take = setFlag(request.loopAll)},
        {.name = "--shuffle", .help = "plays the modules in an order of chance", .take = setFlag(request.shuffle)},
        {.name = "--strict",
         .help = "refuses a module cut short instead of playing what it holds",
         .take = setFlag(request.strict)},
    };
    description =
        "Plays XM modules (- reads one from standard input) through the system's sound output, one after\n"
        "the other, each once through its order list, by the show's own player. On the terminal (itself, so\n"
        "with standard input or output redirected too) a status line shows the title, order, pattern and row,\n"
        "the time played and the song's length, the speed and tempo, the volume and an activity meter per\n"
        "channel, fitted to the terminal's width. Without a terminal the modules just play. Modules load as\n"
        "dunes song loads them; what is heard after a seek is what dunes song renders from that moment.\n"
        "\n"
        "keys:\n";
    std::size_t keysWidth = 0;
    for (const PlayKeyHelp& row : playKeyHelp)
        keysWidth = std::max(keysWidth, row.keys.size());
    for (const PlayKeyHelp& row : playKeyHelp)
        description += "  " + std::string(row.keys) + std::string(keysWidth + 2 - row.keys.size(), ' ') +
                       std::string(row.does) + "\n";
    const CommandSyntax syntax{.command = command,
                               .synopsis = "dunes play FILE... [--from T] [--loop] [--loop-all] [--shuffle] [--strict]",
                               .description = description,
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

// A module read and started: its song ready to play. False (with the
// reason told) when it cannot be.
bool prepareSong(const char* path, const PlayRequest& request, std::vector<std::uint8_t>& blob,
                 std::vector<std::uint8_t>& standardInput, Song& song)
{
    const std::string name = moduleName(path);
    const bool fromStandardInput = std::string_view(path) == "-";
    std::string error;
    if (fromStandardInput && !standardInput.empty()) {
        blob = standardInput;
    } else if (!loadBlob(path, blob, error)) {
        failure(command, error);
        return false;
    }
    // Standard input is read once: its module is kept for a second visit.
    if (fromStandardInput)
        standardInput = blob;
    song.mode = request.strict ? music::LoadMode::tolerant : music::LoadMode::salvage;
    music::LoadError loadError;
    if (!readFacts(blob, name, song.mode, song.facts, loadError)) {
        failure(command, name + ": " + loadError.reason);
        return false;
    }
    warnAbout(command, name.c_str(), loadError.warnings);
    song.blob = &blob;
    return true;
}

// The order the files play in: as given, or shuffled.
std::vector<std::size_t> playOrder(const PlayRequest& request)
{
    std::vector<std::size_t> order(request.files.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    if (request.shuffle)
        std::shuffle(order.begin(), order.end(), std::mt19937(std::random_device{}()));
    return order;
}

int runPlay(std::span<char*> args)
{
    PlayRequest request;
    std::string description;
    if (const std::optional<int> status = readRequest(args, request, description))
        return *status;
    catchSignals();
    music::MusicPlayer player;
    {
        SignalsHeld held;
        auto device = platform::createSystemAudioDevice(nullptr, nullptr);
        device->preferPieceFrames(devicePieceFrames);
        if (!player.open(rate, std::move(device)))
            return failure(command, "no sound output opens (SDL_AUDIODRIVER chooses another)");
    }
    RawTerminal terminal;
    terminal.enter();
    Screen screen(terminal);
    Listener listener;
    listener.loop = request.loop;
    std::vector<std::uint8_t> standardInput;
    const std::vector<std::size_t> order = playOrder(request);
    int status = 0;
    bool first = true;
    bool anyPlayed = false;
    for (std::size_t index = 0; index < order.size() && stopSignal() == 0;) {
        screen.clear();
        std::vector<std::uint8_t> blob;
        Song song;
        Next next = Next::following;
        const std::int64_t from = first ? std::int64_t(request.fromSeconds * rate) : 0;
        const char* path = request.files[order[index]];
        if (!prepareSong(path, request, blob, standardInput, song)) {
            status = 1;
        } else if (!listener.loop && from >= song.facts.totalFrames) {
            // Started past its end (--from): over before it began.
        } else if (keepSnapshots(player, song), !restartAt(player, song, from, true)) {
            status = failure(command, moduleName(path) + ": the sound output does not take it");
        } else {
            anyPlayed = true;
            // A hold outlasts a start: the next song plays at once.
            listener.paused = false;
            player.hold(false);
            applyGain(player, listener);
            next = playSong(player, song, listener, terminal, screen);
        }
        first = false;
        if (next == Next::quit)
            break;
        if (next == Next::previous)
            index = index > 0 ? index - 1 : (request.loopAll ? order.size() - 1 : 0);
        else if (++index == order.size() && request.loopAll && anyPlayed) {
            index = 0;
            anyPlayed = false;
        }
    }
    player.stop();
    screen.leaveBehind();
    terminal.leave();
    if (const int signal = stopSignal(); signal != 0)
        return 128 + signal;
    return status;
}

const bool registered =
    registerDunesCommand({"play", "plays XM modules through the sound output, with a status line and keys", runPlay});

} // namespace

} // namespace dunes
