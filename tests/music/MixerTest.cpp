// The mixer: ring figures, ramps, loops, the end of an unlooped sample and
// the conversion to 16 bits.

#include "music/Mixer.h"
#include "app/OutputRate.h"
#include "music/MixRuns.h"
#include "music/Output.h"
#include "music/XmSong.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr std::uint64_t one = std::uint64_t(1) << 32;

music::XmSample constantSample(int length, std::uint8_t kind, int loopStart, int loopLength, std::int16_t value)
{
    music::XmSample s;
    s.length = length;
    s.loopKind = kind;
    s.loopStart = loopStart;
    s.loopLength = loopLength;
    s.bits = 16;
    s.data.assign(std::size_t(length) + 8, value);
    return s;
}

// Voice 0 playing sample at full volume on both sides, already settled.
music::MixVoices settledVoices(const music::XmSample& sample)
{
    music::MixVoices voices{};
    music::clearVoices(voices);
    music::MixVoice& v = voices[0];
    v.sample = &sample;
    v.leftTarget = v.rightTarget = v.lastLeftTarget = v.lastRightTarget = 255;
    v.currentLeft8_8 = v.currentRight8_8 = 255 * 256;
    return voices;
}

} // namespace

TEST(Mixer, RingAndRampFiguresAtTheOutputRate)
{
    const music::RingLayout layout = music::ringLayoutFor(app::outputRate);
    EXPECT_EQ(layout.blockLength, 880);
    EXPECT_EQ(layout.blockCount, 100);
    EXPECT_EQ(layout.ringLength, 88000);
    EXPECT_EQ(layout.ringLength * 2 * 2, 352000) << "bytes of 16-bit stereo";
    EXPECT_EQ(music::rampSettingsFor(app::outputRate).length, 127);
    EXPECT_EQ(music::ringLayoutFor(48000).blockLength, 960);
    EXPECT_EQ(music::ringLayoutFor(22050).blockLength, 444) << "441 rounded up to a multiple of 4";
}

TEST(Mixer, NewNoteRampsInFromSilenceOverTheRampLength)
{
    const music::XmSample sample = constantSample(64, music::loopKind::forward, 0, 64, 1000);
    music::MixVoices voices = settledVoices(sample);
    music::MixVoice& v = voices[0];
    v.leftTarget = 127;
    v.rightTarget = 0;
    v.currentLeft8_8 = v.currentRight8_8 = 0; // as a trigger leaves it
    const music::RampSettings ramp = music::rampSettingsFor(app::outputRate);
    std::vector<float> mix(2 * 200, 0.0f);
    music::mixChunk(voices, mix.data(), 200, ramp);

    EXPECT_EQ(mix[0], 0.0f) << "the first frame is at volume 0";
    const float step = float(127) * (1.0f / 255) * ramp.reciprocal;
    float l = 0.0f;
    for (int k = 0; k < 127; ++k) {
        ASSERT_EQ(mix[2 * std::size_t(k)], 1000.0f * l) << k;
        l += step;
    }
    for (int k = 127; k < 200; ++k)
        ASSERT_EQ(mix[2 * std::size_t(k)], 1000.0f * (127.0f / 255.0f)) << k;
    for (int k = 0; k < 200; ++k)
        ASSERT_EQ(mix[2 * std::size_t(k) + 1], 0.0f);
    EXPECT_EQ(v.currentLeft8_8, 127 * 256);
    EXPECT_EQ(v.rampFramesRemaining, 0);
}

TEST(Mixer, ForwardLoopWrapsBackByItsLength)
{
    const music::XmSample sample = constantSample(2000, music::loopKind::forward, 500, 1000, 0);
    music::MixVoices voices = settledVoices(sample);
    voices[0].position32_32 = 1499 * one + one / 4;
    std::vector<float> mix(2, 0.0f);
    music::mixChunk(voices, mix.data(), 1, music::rampSettingsFor(app::outputRate));
    EXPECT_EQ(voices[0].position32_32, 500 * one + one / 4) << "1500.25 becomes 500.25";
}

TEST(Mixer, PingPongLoopReflectsAtItsEnds)
{
    const music::XmSample sample = constantSample(300, music::loopKind::pingPong, 100, 100, 0);
    music::MixVoices voices = settledVoices(sample);
    voices[0].position32_32 = 199 * one + one / 2;
    std::vector<float> mix(2 * 100, 0.0f);
    music::mixChunk(voices, mix.data(), 1, music::rampSettingsFor(app::outputRate));
    EXPECT_EQ(voices[0].position32_32, 199 * one + one / 2 - 1) << "200.5 continues backward from 199.5 - 2^-32";
    EXPECT_EQ(voices[0].direction, music::VoiceDirection::backward);

    // 99.5 frames back to 100 - 2^-32 and beyond: forward again from just above the start.
    music::mixChunk(voices, mix.data(), 100, music::rampSettingsFor(app::outputRate));
    EXPECT_EQ(voices[0].direction, music::VoiceDirection::forward);
    EXPECT_GE(voices[0].position32_32, 100 * one);
    EXPECT_LT(voices[0].position32_32, 101 * one);
}

TEST(Mixer, UnloopedSampleStopsAtItsEnd)
{
    music::XmSample sample = constantSample(10, music::loopKind::none, 0, 10, 0);
    for (int i = 0; i < 10; ++i)
        sample.data[std::size_t(i)] = std::int16_t(100 * (i + 1));
    music::MixVoices voices = settledVoices(sample);
    std::vector<float> mix(2 * 20, 0.0f);
    music::mixChunk(voices, mix.data(), 20, music::rampSettingsFor(app::outputRate));
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(mix[2 * std::size_t(k)], float(100 * (k + 1))) << k;
    for (int k = 10; k < 20; ++k)
        EXPECT_EQ(mix[2 * std::size_t(k)], 0.0f) << k;
    EXPECT_EQ(voices[0].sample, nullptr);
}

// A voice at volume 0 on both sides is not mixed, only moved on: it must end
// each chunk where a voice at a volume ends, with the same direction, or
// stopped alike; and it adds nothing to the mix. From before a loop and
// inside it, with steps that go round a loop many times a chunk (forward
// loops longer than eight steps go round within one run), and an unlooped
// sample that ends within the chunk.
TEST(Mixer, SilentVoiceMovesOnAsAHeardOne)
{
    struct Case {
        std::uint8_t kind;
        int loopStart, loopLength;
        std::uint64_t step, from;
    };
    const Case cases[] = {
        {music::loopKind::forward, 100, 1000, one + one / 3, 7 * one + 12345},
        {music::loopKind::forward, 900, 100, 3 * one + 999, 950 * one + one / 2}, // round many times
        {music::loopKind::forward, 990, 10, 2 * one + 77, 500 * one},             // shorter than eight steps
        {music::loopKind::pingPong, 200, 300, one * 5 / 2 + 1, 10 * one + 3},
        {music::loopKind::none, 0, 0, 3 * one + one / 7, 400 * one},
    };
    const music::RampSettings ramp = music::rampSettingsFor(app::outputRate);
    for (const Case& c : cases) {
        const music::XmSample sample = constantSample(1000, c.kind, c.loopStart, c.loopLength, 1234);
        music::MixVoices heard = settledVoices(sample);
        music::MixVoices silent = settledVoices(sample);
        heard[0].leftTarget = heard[0].lastLeftTarget = 1; // as quiet as audible
        heard[0].currentLeft8_8 = 256;
        heard[0].rightTarget = heard[0].lastRightTarget = heard[0].currentRight8_8 = 0;
        silent[0].leftTarget = silent[0].rightTarget = silent[0].lastLeftTarget = silent[0].lastRightTarget = 0;
        silent[0].currentLeft8_8 = silent[0].currentRight8_8 = 0;
        for (music::MixVoices* voices : {&heard, &silent}) {
            (*voices)[0].step32_32 = c.step;
            (*voices)[0].position32_32 = c.from;
        }
        std::vector<float> mix(2 * 880, 0.0f), silentMix(2 * 880, 0.0f);
        for (int chunk = 0; chunk < 5; ++chunk) {
            const int frames = 880 - 97 * chunk;
            music::mixChunk(heard, mix.data(), frames, ramp);
            music::mixChunk(silent, silentMix.data(), frames, ramp);
            ASSERT_EQ(silent[0].sample, heard[0].sample) << "kind " << int(c.kind) << ", chunk " << chunk;
            ASSERT_EQ(silent[0].position32_32, heard[0].position32_32) << "kind " << int(c.kind) << ", chunk " << chunk;
            ASSERT_EQ(silent[0].direction, heard[0].direction) << "kind " << int(c.kind) << ", chunk " << chunk;
        }
        EXPECT_TRUE(std::all_of(silentMix.begin(), silentMix.end(), [](float v) { return v == 0.0f; }));
    }
}

TEST(Mixer, InterpolatesBetweenFrames)
{
    music::XmSample sample = constantSample(4, music::loopKind::none, 0, 4, 0);
    sample.data[0] = 0;
    sample.data[1] = 1000;
    music::MixVoices voices = settledVoices(sample);
    voices[0].step32_32 = one / 4;
    std::vector<float> mix(2 * 4, 0.0f);
    music::mixChunk(voices, mix.data(), 4, music::rampSettingsFor(app::outputRate));
    EXPECT_EQ(mix[0], 0.0f);
    EXPECT_EQ(mix[2], 250.0f);
    EXPECT_EQ(mix[4], 500.0f);
    EXPECT_EQ(mix[6], 750.0f);
}

TEST(Mixer, ConvertRoundsToEvenAndClips)
{
    const float mix[] = {40000.0f, -40000.0f, 1.5f, 2.5f, -0.5f, -1.5f, 32767.4f, -32768.6f};
    std::int16_t out[8] = {};
    music::convertBlock(mix, out, 4);
    const std::int16_t expected[] = {32767, -32768, 2, 2, 0, -2, 32767, -32768};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

// Every path of the inner loops gives the plain loop's sums, positions and
// ramp volumes to the bit: runs of every length around the vector widths
// (the masked tails too), forward and backward, steps below and above one
// frame, across a sample with full-scale jumps between neighbours, mixed
// onto a buffer that already holds sums; ramps up and down from silence,
// from full volume and across the binades where a float's rounding changes.
// Each with and without room to read past a frame's own pair (the wide
// paths then load neighbouring frames together), and near the sample's
// ends, where that room runs out.
TEST(MixRuns, EveryPathGivesThePlainSums)
{
    std::vector<std::int16_t> data(4096 + 2);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::int16_t(i % 7 == 3 ? 32767 : i % 5 == 1 ? -32768 : std::int32_t(i * 2654435761u >> 16));
    const std::int64_t steps[] = {std::int64_t(one / 3),
                                  std::int64_t(one - 1),
                                  std::int64_t(one),
                                  std::int64_t(one + one / 7 * 5),
                                  std::int64_t(3 * one + 12345),
                                  std::int64_t(one * 15 / 7),       // eight frames over 16 values at most
                                  std::int64_t(one * 16 / 7 + 100), // eight frames over 17 values
                                  -std::int64_t(one / 5 + 77),
                                  -std::int64_t(2 * one + 999),
                                  -std::int64_t(one * 15 / 7),
                                  -std::int64_t(one * 16 / 7 + 100)};
    // Start and step of each side, as the mixer makes them: current / 256 / 255
    // and (target - current) / 255 / 127.
    struct Ramp {
        float left, right, leftStep, rightStep;
    };
    const auto rampStep = [](int from, int to) { return float(to - from) * (1.0f / 255) * (1.0f / 127); };
    const Ramp ramps[] = {
        {0.1f, 0.45f, 0.0001234f, -0.0031f},
        {0.0f, 0.0f, rampStep(0, 127), rampStep(0, 64)},                      // a note starts
        {127.0f / 255, 100.0f / 255, rampStep(127, 0), rampStep(100, 3)},     // down across binades
        {float(8000) / 256 / 255, 0.25f, rampStep(31, 90), rampStep(64, 63)}, // up, and one step of one
        {0.2509804f, 0.12549020f, -0.0019607844f, 0.0f},                      // a binade edge at once
    };
    const music::RunMixers plain = music::runMixersFor(music::MixPath::plain);
    for (const music::MixPath path : {music::MixPath::sse2, music::MixPath::avx2}) {
        if (!music::mixPathAvailable(path)) {
            std::printf("mix path %d: not on this processor\n", int(path));
            continue;
        }
        const music::RunMixers wide = music::runMixersFor(path);
        // The frames of a run of count from position lie within the sample.
        const std::int64_t lastFrame = std::int64_t(data.size()) - 2; // data[i + 1] is read
        const auto inside = [&](std::int64_t position, std::int64_t step, std::int64_t count) {
            const std::int64_t last = position + (count > 0 ? count - 1 : 0) * step;
            return position >= 0 && last >= 0 && (position >> 32) <= lastFrame && (last >> 32) <= lastFrame;
        };
        for (const std::int64_t step : steps)
            for (const std::int64_t startFrame : {std::int64_t(2000), std::int64_t(3), lastFrame - 3})
                for (const std::int64_t readable : {std::int64_t(0), std::int64_t(data.size())})
                    for (std::int64_t count = 0; count <= 37; ++count) {
                        const std::int64_t start = (startFrame << 32) + 0x1E3779B9;
                        if (!inside(start, step, count) || !inside(start + step / 3, step, count))
                            continue;
                        std::vector<float> expected(2 * 40 + 2), actual;
                        for (std::size_t i = 0; i < expected.size(); ++i)
                            expected[i] = float(i) * 0.37f - 9.0f;
                        actual = expected;
                        // Steady, then ramped on top of it.
                        music::MixRun a{data.data(), start, step, expected.data() + 1, count, readable};
                        music::MixRun b{data.data(), start, step, actual.data() + 1, count, readable};
                        plain.steady(a, 0.3137255f, 0.0078431377f);
                        wide.steady(b, 0.3137255f, 0.0078431377f);
                        ASSERT_EQ(a.position, b.position);
                        for (const Ramp& ramp : ramps) {
                            float la = ramp.left, ra = ramp.right, lb = la, rb = ra;
                            a.position = b.position = start + step / 3;
                            plain.ramped(a, la, ra, ramp.leftStep, ramp.rightStep);
                            wide.ramped(b, lb, rb, ramp.leftStep, ramp.rightStep);
                            ASSERT_EQ(a.position, b.position);
                            ASSERT_EQ(std::bit_cast<std::uint32_t>(la), std::bit_cast<std::uint32_t>(lb))
                                << count << " frames";
                            ASSERT_EQ(std::bit_cast<std::uint32_t>(ra), std::bit_cast<std::uint32_t>(rb))
                                << count << " frames";
                        }
                        for (std::size_t i = 0; i < expected.size(); ++i)
                            ASSERT_EQ(expected[i], actual[i])
                                << "path " << int(path) << ", step " << step << ", from frame " << startFrame << ", "
                                << count << " frames, value " << i;
                    }
    }
}

// Going round a forward loop in one run gives, on every path, the sums of
// one plain run per loop pass with the loop step between them: loops down
// to 8 steps long, from inside the loop and from before its start, runs
// that end anywhere in a pass (and right at its end), steps below and above
// one frame, with and without room to read ahead.
TEST(MixRuns, RoundALoopGivesTheSumsOfARunPerPass)
{
    std::vector<std::int16_t> data(600 + 2);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::int16_t(i % 7 == 3 ? 32767 : i % 5 == 1 ? -32768 : std::int32_t(i * 2654435761u >> 16));
    const music::RunMixers plain = music::runMixersFor(music::MixPath::plain);
    struct Loop {
        std::int64_t startFrame, lengthFrames;
    };
    const Loop loops[] = {{500, 16}, {300, 40}, {0, 600}, {590, 10}};
    const std::int64_t steps[] = {std::int64_t(one / 3),
                                  std::int64_t(one - 1),
                                  std::int64_t(one),
                                  std::int64_t(one + one / 7 * 5),
                                  std::int64_t(2 * one + 12345),
                                  std::int64_t(one * 15 / 7),
                                  std::int64_t(one * 16 / 7 + 100)};
    for (const music::MixPath path : {music::MixPath::plain, music::MixPath::sse2, music::MixPath::avx2}) {
        if (!music::mixPathAvailable(path))
            continue;
        const music::RunMixers mixers = music::runMixersFor(path);
        for (const Loop& loop : loops)
            for (const std::int64_t step : steps) {
                const music::ForwardLoop forward{(loop.startFrame + loop.lengthFrames) << 32, loop.lengthFrames << 32};
                if (8 * step > forward.length)
                    continue;
                // Whole frames too: with a whole step, positions land on the loop's end.
                for (const std::int64_t from :
                     {(loop.startFrame << 32) + 0x9E3779B9, loop.startFrame << 32, forward.end - 1,
                      loop.startFrame > 20 ? ((loop.startFrame - 20) << 32) + 77 : 0})
                    for (const std::int64_t readable : {std::int64_t(0), std::int64_t(data.size())})
                        for (const std::int64_t count : {1, 7, 8, 9, 31, 64, 200, 1001}) {
                            std::vector<float> expected(2 * std::size_t(count) + 2), actual;
                            for (std::size_t i = 0; i < expected.size(); ++i)
                                expected[i] = float(i) * 0.37f - 9.0f;
                            actual = expected;
                            // The reference: a run to each loop end, then back by the length.
                            std::int64_t position = from, done = 0;
                            while (done < count) {
                                const std::int64_t toEnd = (forward.end - position + step - 1) / step;
                                const std::int64_t frames = std::min(toEnd, count - done);
                                music::MixRun pass{data.data(), position, step, expected.data() + 1 + 2 * done, frames};
                                plain.steady(pass, 0.3137255f, 0.0078431377f);
                                position = pass.position;
                                if (position >= forward.end)
                                    position -= forward.length;
                                done += frames;
                            }
                            music::MixRun round{data.data(), from, step, actual.data() + 1, count, readable};
                            mixers.steadyLooped(round, 0.3137255f, 0.0078431377f, forward);
                            ASSERT_EQ(round.position, position) << "path " << int(path) << ", step " << step;
                            for (std::size_t i = 0; i < expected.size(); ++i)
                                ASSERT_EQ(expected[i], actual[i])
                                    << "path " << int(path) << ", loop from " << loop.startFrame << ", step " << step
                                    << ", " << count << " frames, value " << i;
                        }
            }
    }
}
