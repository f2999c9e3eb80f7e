#include "music/Mixer.h"

#include "music/MixRuns.h"
#include "music/XmSong.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace music {

namespace {

constexpr std::int64_t fractionUnit = 1; // 2^-32 of a frame in 32.32

struct Bounds {
    std::int64_t start; // 32.32
    std::int64_t end;   // 32.32
};

// Frames until the position reaches the boundary it moves toward, at most
// limit: ceil(distance / step), the frames the run can mix before reaching
// the boundary and passing it on the last one's step. (The 32.24 by 8.24
// division of the format gives the same count, or one that mixes a frame at
// or past the boundary, which could read before the sample's start: the count
// is the exact one.) A boundary farther than limit frames is not divided for.
std::int64_t framesToBoundary(std::int64_t distance, std::int64_t step, std::int64_t limit)
{
    if (distance <= 0)
        return 0;
    if (distance > limit * step)
        return limit + 1;
    // The double quotient is within a frame of the exact one; the products
    // settle it.
    std::int64_t frames = std::int64_t(double(distance) / double(step));
    while (frames * step < distance)
        ++frames;
    while (frames > 1 && (frames - 1) * step >= distance)
        --frames;
    return frames;
}

void startRampIfTargetsMoved(MixVoice& voice, const RampSettings& ramp)
{
    if (voice.rampFramesRemaining != 0 && voice.leftTarget == voice.lastLeftTarget &&
        voice.rightTarget == voice.lastRightTarget)
        return; // the running ramp goes on
    voice.lastLeftTarget = voice.leftTarget;
    voice.lastRightTarget = voice.rightTarget;
    const std::int32_t left = voice.currentLeft8_8 / 256;
    const std::int32_t right = voice.currentRight8_8 / 256;
    voice.leftRampStep = 0.0f;
    voice.rightRampStep = 0.0f;
    if (voice.leftTarget != left)
        voice.leftRampStep = float(voice.leftTarget - left) * (1.0f / 255) * ramp.reciprocal;
    if (voice.rightTarget != right)
        voice.rightRampStep = float(voice.rightTarget - right) * (1.0f / 255) * ramp.reciprocal;
    if (voice.leftTarget != left || voice.rightTarget != right)
        voice.rampFramesRemaining = ramp.length;
}

// A steady voice at volume 0 on both sides adds v x 0, a zero, to every
// value of the mix: that changes at most a zero's sign, and the conversion
// to 16 bits makes either zero 0. Such a voice only moves on.
bool silentAtTarget(const MixVoice& voice) { return voice.leftTarget == 0 && voice.rightTarget == 0; }

// After a run reached its boundary: back into the loop, or the end of the
// sound. False when the voice has stopped.
bool loopStep(MixVoice& voice, std::int64_t& position, const XmSample& sample, const Bounds& b)
{
    const std::int64_t loopLength = b.end - b.start;
    if (sample.loopKind == loopKind::forward) {
        // At least once, until inside: one subtraction but after a step
        // longer than the loop.
        if (position >= b.end)
            position -= loopLength;
        if (position >= b.end)
            position = b.start + (position - b.start) % loopLength;
        return true;
    }
    if (sample.loopKind == loopKind::pingPong) {
        // Two reflections move the position by exactly twice the loop
        // length, so a far overshoot is first reduced by that period.
        const std::int64_t period = 2 * loopLength;
        if (voice.direction == VoiceDirection::forward) {
            if (position - b.end >= period)
                position = b.end + (position - b.end) % period;
            position = 2 * b.end - position - fractionUnit;
            voice.direction = VoiceDirection::backward;
        } else {
            if (b.start - position >= period)
                position = b.start - (b.start - position) % period;
            position = 2 * b.start - position - fractionUnit;
            voice.direction = VoiceDirection::forward;
        }
        while (position < b.start || position >= b.end) {
            if (position >= b.end) {
                position = 2 * b.end - position - fractionUnit;
                voice.direction = VoiceDirection::backward;
            } else {
                position = 2 * b.start - position - fractionUnit;
                voice.direction = VoiceDirection::forward;
            }
        }
        return true;
    }
    voice.sample = nullptr; // no loop: the sound has ended
    voice.position32_32 = 0;
    return false;
}

// Where a steady run through a forward loop of count frames from position
// ends, as steadyLooped leaves it: each step that reaches the loop's end goes
// back by its length, so once past the end the position stays within the
// loop, at the one place there that the sum of the steps leads to.
std::int64_t afterLoopedRun(std::int64_t position, std::int64_t step, std::int64_t count, const ForwardLoop& loop)
{
    const std::int64_t moved = position + count * step;
    return moved < loop.end ? moved : loop.end - loop.length + (moved - loop.end) % loop.length;
}

// A steady voice in a forward loop goes round it within one run: the loop
// steps between runs would do the same to each frame. True when it did
// (position then where the run ends); false when a ramp starts instead.
bool mixedRoundTheLoop(MixVoice& voice, const RunMixers& mixers, const RampSettings& ramp, const Bounds& bounds,
                       MixRun run, std::int64_t& position)
{
    startRampIfTargetsMoved(voice, ramp);
    if (voice.rampFramesRemaining != 0)
        return false;
    const ForwardLoop loop{bounds.end, bounds.end - bounds.start};
    if (silentAtTarget(voice)) {
        position = afterLoopedRun(run.position, run.step, run.count, loop);
        return true;
    }
    mixers.steadyLooped(run, float(voice.leftTarget) / 255.0f, float(voice.rightTarget) / 255.0f, loop);
    position = run.position;
    return true;
}

// One run at the voice's volumes: ramping from where the ramp got to, which
// moves on by the run's frames; else steady at the targets, or only moved
// on while they are silent.
void mixAtVolumes(MixVoice& voice, const RunMixers& mixers, MixRun& run, bool ramping)
{
    if (ramping) {
        float l = float(voice.currentLeft8_8) / 256 / 255;
        float r = float(voice.currentRight8_8) / 256 / 255;
        mixers.ramped(run, l, r, voice.leftRampStep, voice.rightRampStep);
        voice.currentLeft8_8 = std::int32_t(std::nearbyint(double(l) * 255 * 256));
        voice.currentRight8_8 = std::int32_t(std::nearbyint(double(r) * 255 * 256));
        voice.rampFramesRemaining -= std::int32_t(run.count);
        if (voice.rampFramesRemaining == 0) {
            voice.leftRampStep = 0.0f;
            voice.rightRampStep = 0.0f;
            voice.currentLeft8_8 = voice.leftTarget * 256;
            voice.currentRight8_8 = voice.rightTarget * 256;
        }
    } else if (silentAtTarget(voice)) {
        run.position += run.count * run.step;
    } else {
        mixers.steady(run, float(voice.leftTarget) / 255.0f, float(voice.rightTarget) / 255.0f);
    }
}

void mixVoice(MixVoice& voice, float* destination, int frames, const RampSettings& ramp)
{
    const XmSample& sample = *voice.sample;
    if (sample.data.empty()) { // nothing to play (an empty sample, the song's silentSample)
        voice.sample = nullptr;
        voice.position32_32 = 0;
        return;
    }
    const Bounds bounds{std::int64_t(sample.loopStart) << 32, (std::int64_t(sample.loopStart) + sample.loopLength)
                                                                  << 32};
    const std::int16_t* data = sample.data.data();
    // Wide paths address the sample with 32-bit offsets.
    static const RunMixers plain = runMixersFor(MixPath::plain);
    const RunMixers& mixers = std::int64_t(sample.data.size()) < widePathFrameLimit ? runMixers() : plain;
    const std::int64_t step = std::int64_t(voice.step32_32);
    std::int64_t position = std::int64_t(voice.position32_32);
    std::int64_t left = frames;
    float* out = destination;

    const bool roundForwardLoop = sample.loopKind == loopKind::forward && voice.direction == VoiceDirection::forward &&
                                  step > 0 && 8 * step <= bounds.end - bounds.start;
    const auto readable = std::int64_t(sample.data.size());

    while (true) {
        if (roundForwardLoop && voice.rampFramesRemaining == 0 && position < bounds.end &&
            mixedRoundTheLoop(voice, mixers, ramp, bounds, MixRun{data, position, step, out, left, readable}, position))
            break;
        // 1. Frames to the loop boundary.
        std::int64_t count = left;
        bool reached = false;
        const bool forward = voice.direction == VoiceDirection::forward;
        const std::int64_t distance = forward ? bounds.end - position : position - bounds.start;
        const std::int64_t boundaryFrames = framesToBoundary(distance, step, count);
        if (boundaryFrames <= count) {
            count = boundaryFrames;
            reached = true;
        }
        // 2. Volume ramp.
        startRampIfTargetsMoved(voice, ramp);
        const bool ramping = voice.rampFramesRemaining != 0;
        const bool rampShortens = ramping && voice.rampFramesRemaining < count;
        if (rampShortens)
            count = voice.rampFramesRemaining;
        // 3. Mix, and where the ramp got to.
        MixRun run{data, position, forward ? step : -step, out, count, readable};
        mixAtVolumes(voice, mixers, run, ramping);
        position = run.position;
        out += 2 * count;
        left -= count;
        if (rampShortens)
            continue;
        // 4. The boundary.
        if (!reached)
            break;
        if (!loopStep(voice, position, sample, bounds))
            return;
        if (left == 0)
            break;
    }
    voice.position32_32 = std::uint64_t(position);
}

} // namespace

RampSettings rampSettingsFor(int rate)
{
    RampSettings ramp;
    ramp.length = std::max(1, int(std::int64_t(rate) * 128 / 44100));
    ramp.reciprocal = 1.0f / float(ramp.length);
    return ramp;
}

void mixChunk(MixVoices& voices, float* destination, int frames, const RampSettings& ramp, std::uint32_t heardVoices,
              float* elsewhere)
{
    for (std::size_t i = 0; i < voices.size(); ++i) {
        MixVoice& voice = voices[i];
        if (voice.sample != nullptr)
            mixVoice(voice, (heardVoices >> i) & 1u ? destination : elsewhere, frames, ramp);
    }
}

void convertBlock(const float* mix, std::int16_t* output, int frames)
{
    // Adding and taking away 1.5 x 2^23 leaves a float of magnitude below
    // 2^22 rounded to an integer, ties to even (the default rounding mode),
    // without a library call per value.
    constexpr float roundingBias = 12582912.0f;
    int i = 0;
#if defined(__SSE2__)
    // The same in fours: the conversion rounds to nearest even as well.
    const __m128 low = _mm_set1_ps(-32768.0f);
    const __m128 high = _mm_set1_ps(32767.0f);
    for (; i + 8 <= 2 * frames; i += 8) {
        const __m128i a = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(mix + i), low), high));
        const __m128i b = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(mix + i + 4), low), high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(output + i), _mm_packs_epi32(a, b));
    }
#endif
    for (; i < 2 * frames; ++i) {
        const float clamped = std::min(std::max(mix[i], -32768.0f), 32767.0f);
        output[i] = std::int16_t(std::int32_t((clamped + roundingBias) - roundingBias));
    }
}

} // namespace music
