// The embedded song played through the demo's own sequencer and mixer, the
// way the output thread plays it: it never clips, sits in the loudness the
// show was balanced for, and is silent only where the show ends.

#include "data/SongBlob.h"
#include "music/MemoryFile.h"
#include "music/Mixer.h"
#include "music/Sequencer.h"
#include "music/SongLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int outputRate = 44000;

struct SongDeleter {
    void operator()(music::XmSong* song) const { music::freeSong(song); }
};

struct Render {
    std::vector<std::int16_t> frames; // left, right interleaved
    struct Span {
        int order, row;
        std::size_t firstFrame, frameCount;
    };
    std::vector<Span> ticks; // the song position each tick's frames belong to
};

// Tick by tick from the start to the end of order 16.
Render renderEmbeddedSong()
{
    Render render;
    music::setFileCallbacks(music::memoryFileCallbacks());
    music::LoadError error;
    std::unique_ptr<music::XmSong, SongDeleter> song(music::loadSong(embeddedSongBlob, nullptr, &error));
    EXPECT_TRUE(song) << error.reason;
    if (!song)
        return render;
    auto voices = std::make_unique<music::MixVoices>();
    music::clearVoices(*voices);
    music::resetPlayback(*song, *voices, outputRate);
    const music::RampSettings ramp = music::rampSettingsFor(outputRate);
    std::vector<float> mix;
    for (;;) {
        music::tick(*song);
        const int order = song->play.order;
        if (song->play.wrapCount != 0 || order > 16)
            break;
        const int frames = song->play.samplesPerTick;
        mix.assign(std::size_t(frames) * 2, 0.0f);
        music::mixChunk(*voices, mix.data(), frames, ramp);
        const std::size_t first = render.frames.size() / 2;
        render.frames.resize(render.frames.size() + mix.size());
        music::convertBlock(mix.data(), render.frames.data() + first * 2, frames);
        render.ticks.push_back({order, song->play.row, first, std::size_t(frames)});
    }
    return render;
}

struct Level {
    int peak = 0;        // largest magnitude
    double rmsDb = -999; // dBFS
};

// Level of one channel (0 left, 1 right) over the ticks that satisfy `inside`.
template <typename Inside>
Level levelOf(const Render& r, int channel, Inside inside)
{
    Level level;
    double sum = 0;
    std::size_t count = 0;
    for (const Render::Span& t : r.ticks) {
        if (!inside(t.order, t.row))
            continue;
        for (std::size_t f = t.firstFrame; f < t.firstFrame + t.frameCount; ++f) {
            const int s = r.frames[f * 2 + std::size_t(channel)];
            level.peak = std::max(level.peak, std::abs(s));
            sum += double(s) * s;
        }
        count += t.frameCount;
    }
    if (count && sum > 0)
        level.rmsDb = 10 * std::log10(sum / double(count) / (32768.0 * 32768.0));
    return level;
}

class EmbeddedSongRender : public testing::Test {
protected:
    static void SetUpTestSuite() { render = new Render(renderEmbeddedSong()); }
    static void TearDownTestSuite() { delete render; }
    static Render* render;
};
Render* EmbeddedSongRender::render = nullptr;

bool beforeShowEnd(int order, int row)
{
    return order < 16 || row < 48;
}

TEST_F(EmbeddedSongRender, LastsUntilTheShowEndsAtOrderSixteenRowFortyEight)
{
    std::size_t frames = 0;
    for (const Render::Span& t : render->ticks)
        frames += beforeShowEnd(t.order, t.row) ? t.frameCount : 0;
    // 1072 rows of 6 ticks of 797 frames: about 116.5 seconds.
    EXPECT_EQ(frames, std::size_t(1072) * 6 * 797);
}

TEST_F(EmbeddedSongRender, NeverClipsAndSitsBetweenMinusTwentyAndMinusTwelveDbfs)
{
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel == 0 ? "left" : "right");
        const Level level = levelOf(*render, channel, beforeShowEnd);
        EXPECT_LT(level.peak, 32767);
        EXPECT_GE(level.rmsDb, -20.0);
        EXPECT_LE(level.rmsDb, -12.0);
        std::printf("[   INFO   ] %s: peak %d, RMS %.2f dBFS\n", channel == 0 ? "left" : "right", level.peak,
                    level.rmsDb);
    }
}

TEST_F(EmbeddedSongRender, EveryOrderSoundsAndTheEndRingsOutBeforeRowFortyEight)
{
    for (int order = 0; order <= 16; ++order) {
        SCOPED_TRACE(order);
        const Level level = levelOf(*render, 0, [order](int o, int row) { return o == order && (o < 16 || row < 32); });
        EXPECT_GT(level.rmsDb, -40.0);
    }
    const Level tail = levelOf(*render, 0, [](int o, int row) { return o == 16 && row >= 48; });
    const Level tailRight = levelOf(*render, 1, [](int o, int row) { return o == 16 && row >= 48; });
    EXPECT_LT(tail.peak, 33); // below -60 dBFS
    EXPECT_LT(tailRight.peak, 33);
}

} // namespace
