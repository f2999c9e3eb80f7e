// The player's mixing speed beside libxmp's, on the same modules for the same
// length, in one run: modules built here of every kind the mixer meets (4 to
// 32 channels; long samples with forward and ping-pong loops; chip-style loops
// of 16 to 64 frames, where a run ends every few dozen frames), the embedded
// song, and any XM files named on the command line:
//
//   bench_music_yardstick [benchmark options] [FILE.xm ...]
//
// Both render 44000 Hz 16-bit stereo, whole process of a song tool (load,
// play, free): ours through the player's own block path (sequencer, mixer,
// conversion); libxmp with linear interpolation and no DSP effects. The
// "realtime" counter is seconds of music per second of work; the "ratio"
// counter of a module's "ours" entry is libxmp's time over ours. Times are
// processor time, which a machine busy with other work disturbs least.

#include "app/OutputRate.h"
#include "bench/BenchModules.h"
#include "data/SongBlob.h"
#include "music/MemoryFile.h"
#include "music/Output.h"
#include "music/SongLoader.h"
#include "platform/AudioDevice.h"

#include <benchmark/benchmark.h>
#include <xmp.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int rate = app::outputRate;
constexpr double renderSeconds = 20;

struct NamedModule {
    std::string name;
    std::vector<std::uint8_t> bytes; // the module file, without the blob's count
};

// Processor seconds one rendering of each module took in libxmp, for the ratio of the
// entry after it.
std::map<std::string, double> yardstickSeconds;

void renderOurs(const std::vector<std::uint8_t>& blob, std::int64_t frames, benchmark::State& state)
{
    music::setFileCallbacks(music::memoryFileCallbacks());
    music::Output output;
    output.open(rate, std::make_unique<platform::OfflineAudioDevice>());
    music::XmSong* song = music::loadSong(blob.data());
    if (!song) {
        state.SkipWithError("the player refused the module");
        output.close();
        return;
    }
    // The prefill mixes the first ring; then block after block to the length.
    output.startPlayback(song);
    const music::RingLayout layout = output.layout();
    for (std::int64_t done = layout.ringLength; done < frames; done += layout.blockLength)
        output.fillBlock();
    benchmark::DoNotOptimize(output.outputBlock(0));
    output.stopPlayback(song);
    music::freeSong(song);
    output.close();
}

void renderLibxmp(xmp_context context, const std::vector<std::uint8_t>& module, std::int64_t frames,
                  std::vector<std::int16_t>& buffer, benchmark::State& state)
{
    if (xmp_load_module_from_memory(context, module.data(), long(module.size())) != 0) {
        state.SkipWithError("libxmp refused the module");
        return;
    }
    xmp_start_player(context, rate, 0);
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    xmp_set_player(context, XMP_PLAYER_DSP, 0);
    const int blockFrames = int(buffer.size() / 2);
    for (std::int64_t done = 0; done < frames; done += blockFrames)
        xmp_play_buffer(context, buffer.data(), blockFrames * 4, 0); // loops for ever, as ours does
    benchmark::DoNotOptimize(buffer.data());
    xmp_end_player(context);
    xmp_release_module(context);
}

void mixOurs(benchmark::State& state, const NamedModule& module)
{
    const std::vector<std::uint8_t> blob = xm::toBlob(module.bytes);
    const auto frames = std::int64_t(renderSeconds * rate);
    double spent = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        renderOurs(blob, frames, state);
        spent += double(std::clock() - start) / CLOCKS_PER_SEC;
    }
    const double seconds = renderSeconds * double(state.iterations());
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    const auto yardstick = yardstickSeconds.find(module.name);
    if (yardstick != yardstickSeconds.end() && spent > 0)
        state.counters["ratio"] = yardstick->second / (spent / double(state.iterations()));
}

void mixLibxmp(benchmark::State& state, const NamedModule& module)
{
    xmp_context context = xmp_create_context();
    std::vector<std::int16_t> buffer(880 * 2);
    const auto frames = std::int64_t(renderSeconds * rate);
    double spent = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        renderLibxmp(context, module.bytes, frames, buffer, state);
        spent += double(std::clock() - start) / CLOCKS_PER_SEC;
    }
    xmp_free_context(context);
    const double seconds = renderSeconds * double(state.iterations());
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    // Seconds of work per rendering, for the ratio shown beside ours.
    yardstickSeconds[module.name] = spent / double(state.iterations());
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

std::vector<NamedModule> modulesToMeasure(int argc, char** argv)
{
    std::vector<NamedModule> modules;
    for (const bench::ModuleKind kind : bench::moduleKinds)
        for (const int channels : {4, 8, 16, 32})
            modules.push_back({bench::moduleName(kind, channels), xm::writeModule(bench::buildModule(kind, channels))});
    // The blob carries a count before the module.
    modules.push_back({"embedded",
                       std::vector<std::uint8_t>(data::embeddedSongBlob + 4,
                                                 data::embeddedSongBlob + data::embeddedSongBlobSize)});
    for (int i = 1; i < argc; ++i) {
        NamedModule file{argv[i], {}};
        if (!readFile(argv[i], file.bytes)) {
            std::fprintf(stderr, "bench_music_yardstick: cannot read %s\n", argv[i]);
            continue;
        }
        modules.push_back(std::move(file));
    }
    return modules;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv); // leaves what it does not know: the module files
    static const std::vector<NamedModule> modules = modulesToMeasure(argc, argv);
    for (const NamedModule& module : modules) {
        // libxmp first: the entry of ours reads its time for the ratio.
        benchmark::RegisterBenchmark(("libxmp/" + module.name).c_str(), mixLibxmp, module)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        benchmark::RegisterBenchmark(("ours/" + module.name).c_str(), mixOurs, module)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
