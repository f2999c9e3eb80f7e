#include "music/Mixer.h"

#include "music/XmSong.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace music {

namespace {

constexpr std::int64_t fractionUnit = 1; // 2^-32 of a frame in 32.32
constexpr float fractionScale = 1.0f / 2147483648.0f; // 2^-31

struct Bounds {
    std::int64_t start; // 32.32
    std::int64_t end;   // 32.32
};

// Frames until the position reaches the boundary it moves toward:
// ceil(distance / step) from the distance in 32.24 and the step in 8.24,
// then checked against the exact 32.32 figures, so that no frame is mixed
// at or past the boundary (which could read before the sample's start)
// and the boundary is passed when the run ends.
std::int64_t framesToBoundary(std::int64_t distance, std::int64_t step)
{
    if (distance <= 0)
        return 0;
    const std::uint64_t distance24 = std::uint64_t(distance) >> 8;
    const std::uint64_t step24 = std::uint64_t(step) >> 8;
    std::int64_t frames = step24 == 0 ? 0 : std::int64_t(distance24 / step24 + (distance24 % step24 ? 1 : 0));
    if (frames < 1 || (frames - 1) * step >= distance || frames * step < distance)
        frames = (distance + step - 1) / step;
    return frames;
}

// The sample value at a 32.32 position, linearly interpolated:
// f = (fraction / 2) x 2^-31 in single precision.
inline float interpolate(const std::int16_t* data, std::int64_t position)
{
    const std::int64_t i = position >> 32;
    const float f = float(std::int32_t(std::uint32_t(position) >> 1)) * fractionScale;
    return float(data[i]) + float(data[i + 1] - data[i]) * f;
}

// The frames of one run, with constant volumes; two frames per iteration.
// Each output value gets exactly v x volume added, as one frame at a time would.
void mixSteady(const std::int16_t* data, std::int64_t& positionRef, std::int64_t step, float left, float right,
               float* out, std::int64_t count)
{
    std::int64_t position = positionRef;
    std::int64_t k = 0;
#if defined(__SSE2__)
    // Four frames at a time: the same single-precision operations per
    // frame, side by side.
    const __m128 volumes = _mm_setr_ps(left, right, left, right);
    const __m128 scale = _mm_set1_ps(fractionScale);
    for (; k + 4 <= count; k += 4) {
        const std::int64_t p0 = position;
        const std::int64_t p1 = p0 + step;
        const std::int64_t p2 = p1 + step;
        const std::int64_t p3 = p2 + step;
        position = p3 + step;
        const std::int16_t* d0 = data + (p0 >> 32);
        const std::int16_t* d1 = data + (p1 >> 32);
        const std::int16_t* d2 = data + (p2 >> 32);
        const std::int16_t* d3 = data + (p3 >> 32);
        const __m128i a = _mm_setr_epi32(d0[0], d1[0], d2[0], d3[0]);
        const __m128i b = _mm_setr_epi32(d0[1], d1[1], d2[1], d3[1]);
        const __m128i fraction =
            _mm_setr_epi32(std::int32_t(std::uint32_t(p0) >> 1), std::int32_t(std::uint32_t(p1) >> 1),
                           std::int32_t(std::uint32_t(p2) >> 1), std::int32_t(std::uint32_t(p3) >> 1));
        const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(fraction), scale);
        const __m128 v = _mm_add_ps(_mm_cvtepi32_ps(a), _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(b, a)), f));
        float* o = out + 2 * k;
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(_mm_unpacklo_ps(v, v), volumes)));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_mul_ps(_mm_unpackhi_ps(v, v), volumes)));
    }
#endif
    for (; k < count; ++k) {
        const float v = interpolate(data, position);
        out[2 * k] += v * left;
        out[2 * k + 1] += v * right;
        position += step;
    }
    positionRef = position;
}

// The frames of one run under a ramp; l and r grow by the steps after each frame.
void mixRamped(const std::int16_t* data, std::int64_t& position, std::int64_t step, float& l, float& r,
               float leftStep, float rightStep, float* out, std::int64_t count)
{
    std::int64_t k = 0;
#if defined(__SSE2__)
    for (; k + 2 <= count; k += 2) {
        const float v0 = interpolate(data, position);
        const float v1 = interpolate(data, position + step);
        position += 2 * step;
        const float l0 = l, r0 = r;
        l += leftStep;
        r += rightStep;
        const __m128 volumes = _mm_setr_ps(l0, r0, l, r);
        l += leftStep;
        r += rightStep;
        float* o = out + 2 * k;
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(_mm_setr_ps(v0, v0, v1, v1), volumes)));
    }
#endif
    for (; k < count; ++k) {
        const float v = interpolate(data, position);
        out[2 * k] += v * l;
        out[2 * k + 1] += v * r;
        l += leftStep;
        r += rightStep;
        position += step;
    }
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

// After a run reached its boundary: back into the loop, or the end of the
// sound. False when the voice has stopped.
bool loopStep(MixVoice& voice, std::int64_t& position, const XmSample& sample, const Bounds& b)
{
    const std::int64_t loopLength = b.end - b.start;
    if (sample.loopKind == loopKind::forward) {
        if (position >= b.end)
            position = b.start + (position - b.start) % loopLength; // "at least once, until inside"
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

void mixVoice(MixVoice& voice, float* destination, int frames, const RampSettings& ramp)
{
    const XmSample& sample = *voice.sample;
    if (sample.data.empty()) { // nothing to play (an empty sample, silentSample)
        voice.sample = nullptr;
        voice.position32_32 = 0;
        return;
    }
    const Bounds bounds{std::int64_t(sample.loopStart) << 32,
                        (std::int64_t(sample.loopStart) + sample.loopLength) << 32};
    const std::int16_t* data = sample.data.data();
    const std::int64_t step = std::int64_t(voice.step32_32);
    std::int64_t position = std::int64_t(voice.position32_32);
    std::int64_t left = frames;
    float* out = destination;

    while (true) {
        // 1. Frames to the loop boundary.
        std::int64_t count = left;
        bool reached = false;
        const bool forward = voice.direction == VoiceDirection::forward;
        const std::int64_t distance = forward ? bounds.end - position : position - bounds.start;
        const std::int64_t boundaryFrames = framesToBoundary(distance, step);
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
        // 3. Mix.
        const std::int64_t signedStep = forward ? step : -step;
        if (ramping) {
            float l = float(voice.currentLeft8_8) / 256 / 255;
            float r = float(voice.currentRight8_8) / 256 / 255;
            mixRamped(data, position, signedStep, l, r, voice.leftRampStep, voice.rightRampStep, out, count);
            // 4. Where the ramp got to.
            voice.currentLeft8_8 = std::int32_t(std::nearbyint(double(l) * 255 * 256));
            voice.currentRight8_8 = std::int32_t(std::nearbyint(double(r) * 255 * 256));
            voice.rampFramesRemaining -= std::int32_t(count);
            if (voice.rampFramesRemaining == 0) {
                voice.leftRampStep = 0.0f;
                voice.rightRampStep = 0.0f;
                voice.currentLeft8_8 = voice.leftTarget * 256;
                voice.currentRight8_8 = voice.rightTarget * 256;
            }
        } else {
            mixSteady(data, position, signedStep, float(voice.leftTarget) / 255.0f,
                      float(voice.rightTarget) / 255.0f, out, count);
        }
        out += 2 * count;
        left -= count;
        if (rampShortens)
            continue;
        // 5. The boundary.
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

void mixChunk(MixVoices& voices, float* destination, int frames, const RampSettings& ramp)
{
    for (MixVoice& voice : voices) {
        if (voice.sample != nullptr)
            mixVoice(voice, destination, frames, ramp);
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
