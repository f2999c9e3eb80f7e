// Mixing throughput of the player's own block path (sequencer ticks, mixing,
// 16-bit conversion) on the embedded song, in multiples of real
// time: the "realtime" counter is seconds of music per second of work.

#include "app/OutputRate.h"
#include "data/SongBlob.h"
#include "music/MemoryFile.h"
#include "music/Output.h"
#include "music/SongLoader.h"

#include "platform/AudioDevice.h"

#include <benchmark/benchmark.h>

#include <memory>

using data::embeddedSongBlob;

namespace {

constexpr int rate = app::outputRate;

void BM_MixEmbeddedSong(benchmark::State& state)
{
    music::Output output;
    output.open(rate, std::make_unique<platform::OfflineAudioDevice>());
    music::XmSong* song = music::loadSong(music::memoryFileCallbacks(), embeddedSongBlob);
    if (!song) {
        state.SkipWithError("the embedded song did not load");
        return;
    }
    output.startPlayback(song); // the prefill, then one block per iteration
    const int blockLength = output.layout().blockLength;
    std::int64_t frames = 0;
    for (auto _ : state) {
        output.fillBlock();
        frames += blockLength;
    }
    state.counters["realtime"] = benchmark::Counter(double(frames) / rate, benchmark::Counter::kIsRate);
    output.stopPlayback(song);
    music::freeSong(song);
    output.close();
}
BENCHMARK(BM_MixEmbeddedSong)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
