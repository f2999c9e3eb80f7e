// The player beside libxmp and libopenmpt, measured as a user runs it: the
// song tool itself, `dunes song FILE --seconds S -o -` into /dev/null, its
// processor time from exec to exit (tolerant loader, SongRenderer, the
// offline device, the WAV writer), against whole renders of the same module
// for the same length by the peers (600 s unless told otherwise, the song
// looping as the tool loops it). The player's block path alone (sequencer,
// mixer, conversion; the same tolerant loader) is a second column, so that
// what the command adds around the mixing shows.
//
//   bench_music_yardstick [--seconds S] [--rounds N] [--only NAME ...] [--dunes PATH] [FILE.xm ...]
//
// Modules built here of every kind the player meets (4-channel chip loops of a
// few dozen frames, ping-pong loops, nested pattern loops, many instruments,
// instruments of many samples, 22 and 32 channels, long 16-bit samples,
// moving envelopes, the older 1.02 layout), the embedded song and any XM files
// named; --only NAME, once or more, keeps those. Every player renders 16-bit
// stereo at the show's rate in its blocks of 20 ms; libxmp and libopenmpt
// with linear interpolation and no effects processing, looping for ever.
// The command is the dunes beside this benchmark unless --dunes names
// another. Times are processor time (user + system), the best of N rounds (3
// by default) that take the players in turn, so that a machine busy with
// other work disturbs them alike and least. The table's ratios are a peer's
// time (loading and rendering) over ours: the command's, then the mixer's;
// the goal is 2 x libxmp and 3 x libopenmpt for the command.
//
// Where it stands (two shared cores under a load of 8 to 13, best of 3, two
// runs): the command reaches the goal on every module, 2.0 to 2.7 x libxmp
// and 3.0 to 4.3 x libopenmpt; the embedded song at 2.3 to 2.6 / 3.5 to
// 4.0 x. The least margin is pingpong-8ch's (2.03 and 2.21 x libxmp): its
// chip loops of 40 and 96 values reflect every 10 to 60 frames, and each
// pass is a run of its own. perf on the command: the mixer's run loops
// (steadyLoopedAvx2, rampedAvx2, steadyAvx2) take 75 to 80 % of its samples,
// mixChunk 2 to 5 %, the sequencer 3 to 5 %, the conversion 1 to 3 %;
// loading, the ring's clearing, the WAV writing and the dynamic linker are
// under 5 % together. Eight frames that lie within 16 values of the sample
// are read from two loads and no gather, their fractions and offsets taken
// in 32-bit lanes, with one comparison to choose that path; a voice at
// volume 0 on both sides is moved on without mixing (nearly half the
// embedded song's steady runs).

#include "app/OutputRate.h"
#include "bench/BenchModules.h"
#include "bench/Clocks.h"
#include "data/SongBlob.h"
#include "music/MemoryFile.h"
#include "music/Output.h"
#include "music/SongLoader.h"
#include "platform/AudioDevice.h"

#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int rate = app::outputRate;
constexpr int blockFrames = music::ringLayoutFor(rate).blockLength; // every player renders in them

struct NamedModule {
    std::string name;
    std::vector<std::uint8_t> bytes; // the module file
};

struct Timing {
    double load = std::numeric_limits<double>::infinity();   // processor seconds
    double render = std::numeric_limits<double>::infinity(); // processor seconds
    bool failed = false;
    int peak = 0; // over the last two seconds: a player that fell silent says so
    void keepBest(double loadSeconds, double renderSeconds)
    {
        load = std::min(load, loadSeconds);
        render = std::min(render, renderSeconds);
    }
};

enum Player { command, ours, libxmp, libopenmpt, playerCount };
const char* const playerNames[playerCount] = {"dunes song", "ours", "libxmp", "libopenmpt"};

double cpuNow() { return bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

int blockPeak(const std::int16_t* values, int count)
{
    int peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(int(values[i])));
    return peak;
}

void renderOurs(const std::vector<std::uint8_t>& blob, std::int64_t blocks, Timing& timing)
{
    const double start = cpuNow();
    music::Output output;
    output.open(rate, std::make_unique<platform::OfflineAudioDevice>());
    music::XmSong* song =
        music::loadSong(music::memoryFileCallbacks(), blob.data(), nullptr, nullptr, music::LoadMode::tolerant);
    if (!song) {
        timing.failed = true;
        output.close();
        return;
    }
    const double loaded = cpuNow();
    // The prefill mixes the first ring; then block after block, as the song
    // tool refills the ring behind its play position.
    output.startPlayback(song);
    const music::RingLayout layout = output.layout();
    for (std::int64_t done = layout.blockCount; done < blocks; ++done)
        output.fillBlock();
    const double rendered = cpuNow();
    int peak = 0;
    for (int b = 0; b < layout.blockCount; ++b)
        peak = std::max(peak, blockPeak(output.outputBlock(b), 2 * layout.blockLength));
    const double measured = cpuNow();
    output.stopPlayback(song);
    music::freeSong(song);
    output.close();
    timing.keepBest((loaded - start) + (cpuNow() - measured), rendered - loaded);
    timing.peak = peak;
}

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; }

// Runs `dunes song modulePath --seconds S -o - -q` into /dev/null; its
// processor time, all of it, is the render (the command loads as it starts).
void runCommand(const std::string& dunes, const std::string& modulePath, double renderedSeconds, Timing& timing)
{
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%.2f", renderedSeconds);
    const char* argv[] = {dunes.c_str(), "song", modulePath.c_str(), "--seconds", secondsText, "-o", "-",
                          "-q",          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, dunes.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        timing.failed = true;
        return;
    }
    timing.keepBest(0, seconds(usage.ru_utime) + seconds(usage.ru_stime));
    timing.peak = 1; // its output is not looked at
}

void renderLibxmp(const std::vector<std::uint8_t>& module, std::int64_t blocks, Timing& timing)
{
    std::vector<std::int16_t> buffer(2 * blockFrames);
    const double start = cpuNow();
    xmp_context context = xmp_create_context();
    if (xmp_load_module_from_memory(context, module.data(), long(module.size())) != 0) {
        timing.failed = true;
        xmp_free_context(context);
        return;
    }
    xmp_start_player(context, rate, 0);
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    xmp_set_player(context, XMP_PLAYER_DSP, 0);
    const double loaded = cpuNow();
    int peak = 0;
    for (std::int64_t b = 0; b < blocks; ++b) {
        xmp_play_buffer(context, buffer.data(), int(buffer.size() * 2), 0); // 0: loops for ever
        if (b >= blocks - 100)
            peak = std::max(peak, blockPeak(buffer.data(), int(buffer.size())));
    }
    const double rendered = cpuNow();
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
    timing.keepBest((loaded - start) + (cpuNow() - rendered), rendered - loaded);
    timing.peak = peak;
}

void renderLibopenmpt(const std::vector<std::uint8_t>& module, std::int64_t blocks, Timing& timing)
{
    std::vector<std::int16_t> buffer(2 * blockFrames);
    const double start = cpuNow();
    openmpt_module* player =
        openmpt_module_create_from_memory2(module.data(), module.size(), openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    if (!player) {
        timing.failed = true;
        return;
    }
    openmpt_module_set_repeat_count(player, -1);                                                  // loops for ever
    openmpt_module_set_render_param(player, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2); // linear
    const double loaded = cpuNow();
    int peak = 0;
    for (std::int64_t b = 0; b < blocks; ++b) {
        if (openmpt_module_read_interleaved_stereo(player, rate, blockFrames, buffer.data()) == 0) {
            timing.failed = true; // it ended after all
            break;
        }
        if (b >= blocks - 100)
            peak = std::max(peak, blockPeak(buffer.data(), int(buffer.size())));
    }
    const double rendered = cpuNow();
    openmpt_module_destroy(player);
    timing.keepBest((loaded - start) + (cpuNow() - rendered), rendered - loaded);
    timing.peak = peak;
}

bool readFile(const char* path, std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::uint8_t buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string ratio(double peer, double ourTime)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", peer / ourTime);
    return text;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_music_yardstick [--seconds S] [--rounds N] [--only NAME ...] [--dunes PATH] "
                         "[FILE.xm ...]\n");
    return 2;
}

// The dunes built beside this benchmark.
std::string dunesBesideUs()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "dunes";
    std::string self(path, std::size_t(n));
    return self.substr(0, self.rfind('/') + 1) + "dunes";
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 600;
    int rounds = 3;
    std::string dunes = dunesBesideUs();
    std::vector<std::string> only; // modules to measure (all when empty)
    std::vector<NamedModule> modules;
    for (const bench::BenchModule& m : bench::benchModules())
        modules.push_back({m.name, xm::writeModule(m.module)});
    // The blob carries a count before the module.
    modules.push_back(
        {"embedded-song",
         std::vector<std::uint8_t>(data::embeddedSongBlob + 4, data::embeddedSongBlob + data::embeddedSongBlobSize)});
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--seconds" || a == "--rounds") && i + 1 < argc) {
            char* end = nullptr;
            const double value = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(value >= 1) || value > 1e6)
                return usage();
            if (a == "--seconds")
                seconds = value;
            else
                rounds = int(value);
            continue;
        }
        if (a == "--only" && i + 1 < argc) {
            only.push_back(argv[++i]);
            continue;
        }
        if (a == "--dunes" && i + 1 < argc) {
            dunes = argv[++i];
            continue;
        }
        if (a.starts_with("-"))
            return usage();
        NamedModule file{argv[i], {}};
        if (!readFile(argv[i], file.bytes)) {
            std::fprintf(stderr, "bench_music_yardstick: cannot read %s\n", argv[i]);
            return 1;
        }
        modules.push_back(std::move(file));
    }
    if (!only.empty())
        std::erase_if(modules,
                      [&](const NamedModule& m) { return std::find(only.begin(), only.end(), m.name) == only.end(); });
    if (access(dunes.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_music_yardstick: no dunes at %s (--dunes PATH names one)\n", dunes.c_str());
        return 1;
    }
    const auto blocks = std::int64_t(seconds * rate / blockFrames + 0.5);
    const double renderedSeconds = double(blocks * blockFrames) / rate;

    // The command reads each module from a file of its own.
    char folderTemplate[] = "/tmp/bench_music_yardstick.XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (folder == nullptr) {
        std::fprintf(stderr, "bench_music_yardstick: cannot make a temporary folder\n");
        return 1;
    }
    std::vector<std::string> paths;
    for (std::size_t m = 0; m < modules.size(); ++m) {
        paths.push_back(std::string(folder) + "/module" + std::to_string(m) + ".xm");
        if (!writeFile(paths.back(), modules[m].bytes)) {
            std::fprintf(stderr, "bench_music_yardstick: cannot write %s\n", paths.back().c_str());
            return 1;
        }
    }

    std::vector<std::vector<Timing>> timings(modules.size(), std::vector<Timing>(playerCount));
    std::vector<std::vector<std::uint8_t>> blobs;
    for (const NamedModule& m : modules)
        blobs.push_back(xm::toBlob(m.bytes));
    std::fprintf(stderr, "load %.2f at the start; %zu modules, %.0f s each, %d rounds\n", bench::loadAverage(),
                 modules.size(), renderedSeconds, rounds);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t m = 0; m < modules.size(); ++m) {
            renderLibxmp(modules[m].bytes, blocks, timings[m][libxmp]);
            renderLibopenmpt(modules[m].bytes, blocks, timings[m][libopenmpt]);
            runCommand(dunes, paths[m], renderedSeconds, timings[m][command]);
            renderOurs(blobs[m], blocks, timings[m][ours]);
            std::fprintf(stderr, "round %d: %s\n", round + 1, modules[m].name.c_str());
        }
    }
    for (const std::string& path : paths)
        std::remove(path.c_str());
    rmdir(folder);

    std::printf("Whole renders of %.0f s at %d Hz, processor time (user + system), best of %d rounds; load average "
                "%.2f at the end\n",
                renderedSeconds, rate, rounds, bench::loadAverage());
    std::printf("Ratios: a peer's loading and rendering over the command's time (dunes song, whole process) and over "
                "the mixer's (block path and loading alone); goal for the command: 2 x libxmp, 3 x libopenmpt\n");
    std::printf("%-18s %9s %9s %8s | %-15s | %-15s | %s\n", "", "command", "mixer", "mixer", "libxmp / ours",
                "libopenmpt / ours", "");
    std::printf("%-18s %9s %9s %8s | %7s %7s | %7s %7s | %s\n", "module", "s", "s", "load ms", "command", "mixer",
                "command", "mixer", "goal");
    for (std::size_t m = 0; m < modules.size(); ++m) {
        const std::vector<Timing>& t = timings[m];
        std::printf("%-18s", modules[m].name.c_str());
        if (t[command].failed || t[ours].failed) {
            std::printf(" (refused by ours)\n");
            continue;
        }
        const double mixer = t[ours].load + t[ours].render;
        std::printf(" %9.3f %9.3f %8.2f", t[command].render, mixer, t[ours].load * 1000);
        bool met = true;
        for (const Player peer : {libxmp, libopenmpt}) {
            if (t[peer].failed) {
                std::printf(" | %-15s", "(refused)");
                continue;
            }
            const double theirs = t[peer].load + t[peer].render;
            met = met && theirs / t[command].render >= (peer == libxmp ? 2.0 : 3.0);
            std::printf(" | %7s %7s", ratio(theirs, t[command].render).c_str(), ratio(theirs, mixer).c_str());
        }
        std::printf(" | %s\n", met ? "met" : "not met");
        for (int p = ours; p < playerCount; ++p)
            if (!t[p].failed && t[p].peak == 0)
                std::printf("  (%s was silent over its last 2 s)\n", playerNames[p]);
    }
    return 0;
}
