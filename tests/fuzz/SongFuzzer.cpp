// Any bytes as an XM module: load them strictly (as the show loads its song),
// tolerantly (as the tools' --strict loads modules from elsewhere) and
// salvaging what a cut file holds (as the tools load them by default), then
// play the salvaged load a few thousand ticks and mix part of each tick, as
// the output thread would.
//
//   fuzz_song -max_total_time=600 corpus/ tests/fuzz/seeds/ <build>/tests/music/layouts/

#include "app/OutputRate.h"
#include "music/MemoryFile.h"
#include "music/Mixer.h"
#include "music/Sequencer.h"
#include "music/SongLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int rate = app::outputRate;
constexpr int tickCount = 3000;
constexpr int framesPerTick = 128; // enough to cross loop ends and finish ramps

struct FuzzState {
    std::vector<std::uint8_t> blob;
    music::MixVoices voices{};
    std::vector<float> mix = std::vector<float>(2 * framesPerTick);
    std::vector<std::int16_t> output = std::vector<std::int16_t>(2 * framesPerTick);
    music::RampSettings ramp = music::rampSettingsFor(rate);
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzState state;
    const std::uint32_t n = std::uint32_t(size);
    state.blob.assign({std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), std::uint8_t(n >> 24)});
    state.blob.insert(state.blob.end(), data, data + size);

    music::freeSong(music::loadSong(music::memoryFileCallbacks(), state.blob.data()));
    music::freeSong(
        music::loadSong(music::memoryFileCallbacks(), state.blob.data(), nullptr, nullptr, music::LoadMode::tolerant));
    music::XmSong* song =
        music::loadSong(music::memoryFileCallbacks(), state.blob.data(), nullptr, nullptr, music::LoadMode::salvage);
    if (!song)
        return 0;
    music::clearVoices(state.voices);
    music::resetPlayback(*song, state.voices, rate);
    for (int t = 0; t < tickCount; ++t) {
        music::tick(*song);
        const int frames = std::min(song->play.samplesPerTick, framesPerTick);
        std::fill(state.mix.begin(), state.mix.end(), 0.0f);
        music::mixChunk(state.voices, state.mix.data(), frames, state.ramp);
        music::convertBlock(state.mix.data(), state.output.data(), frames);
    }
    music::freeSong(song);
    return 0;
}
