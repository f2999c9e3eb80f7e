#include "music/MixRuns.h"

#include <cstring>
#include <initializer_list>

// The wide paths need x86-64; a build that defines DUNES_NO_AVX leaves the
// AVX ones out (see the top CMakeLists: the Windows build).
#if defined(__x86_64__)
#include <immintrin.h>
#define DUNES_MIX_X86 1
#if !defined(DUNES_NO_AVX)
#define DUNES_MIX_AVX 1
#endif
#endif

namespace music {

namespace {

constexpr float fractionScale = 1.0f / 2147483648.0f; // 2^-31

// The sample value at a 32.32 position, linearly interpolated:
// f = (fraction / 2) x 2^-31 in single precision.
inline float interpolate(const std::int16_t* data, std::int64_t position)
{
    const std::int64_t i = position >> 32;
    const float f = float(std::int32_t(std::uint32_t(position) >> 1)) * fractionScale;
    return float(data[i]) + float(data[i + 1] - data[i]) * f;
}

void steadyPlain(MixRun& run, float left, float right)
{
    float* out = run.out;
    for (std::int64_t k = 0; k < run.count; ++k) {
        const float v = interpolate(run.data, run.position);
        out[2 * k] += v * left;
        out[2 * k + 1] += v * right;
        run.position += run.step;
    }
}

void rampedPlain(MixRun& run, float& l, float& r, float leftStep, float rightStep)
{
    float* out = run.out;
    for (std::int64_t k = 0; k < run.count; ++k) {
        const float v = interpolate(run.data, run.position);
        out[2 * k] += v * l;
        out[2 * k + 1] += v * r;
        l += leftStep;
        r += rightStep;
        run.position += run.step;
    }
}

#if DUNES_MIX_X86

// Frame i's value and the next one, in the low and high halves of one 32-bit read.
inline std::int32_t samplePair(const std::int16_t* data, std::int64_t position)
{
    std::int32_t pair;
    std::memcpy(&pair, data + (position >> 32), sizeof pair);
    return pair;
}

inline std::int32_t halfFraction(std::int64_t position) { return std::int32_t(std::uint32_t(position) >> 1); }

// Four frames' values from their sample pairs and fractions.
inline __m128 interpolateSse2(__m128i pairs, __m128i halfFractions)
{
    const __m128i a = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
    const __m128i b = _mm_srai_epi32(pairs, 16);
    const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(halfFractions), _mm_set1_ps(fractionScale));
    return _mm_add_ps(_mm_cvtepi32_ps(a), _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(b, a)), f));
}

// The values of the four frames from position on.
inline __m128 fourFramesSse2(const std::int16_t* data, std::int64_t& position, std::int64_t step)
{
    const std::int64_t p0 = position, p1 = p0 + step, p2 = p1 + step, p3 = p2 + step;
    position = p3 + step;
    const __m128i pairs =
        _mm_setr_epi32(samplePair(data, p0), samplePair(data, p1), samplePair(data, p2), samplePair(data, p3));
    const __m128i fractions = _mm_setr_epi32(halfFraction(p0), halfFraction(p1), halfFraction(p2), halfFraction(p3));
    return interpolateSse2(pairs, fractions);
}

void steadySse2(MixRun& run, float left, float right)
{
    const __m128 volumes = _mm_setr_ps(left, right, left, right);
    std::int64_t k = 0;
    for (; k + 4 <= run.count; k += 4) {
        const __m128 v = fourFramesSse2(run.data, run.position, run.step);
        float* o = run.out + 2 * k;
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(_mm_unpacklo_ps(v, v), volumes)));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_mul_ps(_mm_unpackhi_ps(v, v), volumes)));
    }
    MixRun rest{run.data, run.position, run.step, run.out + 2 * k, run.count - k};
    steadyPlain(rest, left, right);
    run.position = rest.position;
}

void rampedSse2(MixRun& run, float& l, float& r, float leftStep, float rightStep)
{
    std::int64_t k = 0;
    for (; k + 4 <= run.count; k += 4) {
        const __m128 v = fourFramesSse2(run.data, run.position, run.step);
        // Each frame's volumes follow from the last one's: a chain, one add a frame.
        alignas(16) float volumes[8];
        for (int j = 0; j < 4; ++j) {
            volumes[2 * j] = l;
            volumes[2 * j + 1] = r;
            l += leftStep;
            r += rightStep;
        }
        float* o = run.out + 2 * k;
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(_mm_unpacklo_ps(v, v), _mm_load_ps(volumes))));
        _mm_storeu_ps(o + 4,
                      _mm_add_ps(_mm_loadu_ps(o + 4), _mm_mul_ps(_mm_unpackhi_ps(v, v), _mm_load_ps(volumes + 4))));
    }
    MixRun rest{run.data, run.position, run.step, run.out + 2 * k, run.count - k};
    rampedPlain(rest, l, r, leftStep, rightStep);
    run.position = rest.position;
}

#endif

#if DUNES_MIX_AVX

// Eight frames at a time: the positions in 64-bit lanes, the sample pairs
// gathered in one instruction. A run's last few frames go through the same
// loop with the lanes past its end masked: they neither read nor write.
struct Avx2Frames {
    __m256i positionsLow;  // frames 0 to 3 of the next eight, 32.32
    __m256i positionsHigh; // frames 4 to 7
    __m256i stepEight;

    __attribute__((target("avx2"))) Avx2Frames(std::int64_t position, std::int64_t step)
    {
        positionsLow = _mm256_add_epi64(_mm256_set1_epi64x(position),
                                        _mm256_setr_epi64x(0, step, 2 * step, 3 * step));
        positionsHigh = _mm256_add_epi64(positionsLow, _mm256_set1_epi64x(4 * step));
        stepEight = _mm256_set1_epi64x(8 * step);
    }

    // The next eight values (those of lanes outside mask are zero), then on by eight frames.
    __attribute__((target("avx2"))) __m256 next(const std::int16_t* data, __m256i mask)
    {
        const __m256 low = _mm256_castsi256_ps(positionsLow);
        const __m256 high = _mm256_castsi256_ps(positionsHigh);
        // The 32-bit halves of the eight positions, back in frame order.
        const __m256i index = _mm256_permute4x64_epi64(
            _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i fraction = _mm256_permute4x64_epi64(
            _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0))), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i pairs = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(data),
                                                          index, mask, 2);
        positionsLow = _mm256_add_epi64(positionsLow, stepEight);
        positionsHigh = _mm256_add_epi64(positionsHigh, stepEight);
        const __m256i a = _mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16);
        const __m256i b = _mm256_srai_epi32(pairs, 16);
        const __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(fraction, 1)),
                                       _mm256_set1_ps(fractionScale));
        return _mm256_add_ps(_mm256_cvtepi32_ps(a), _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(b, a)), f));
    }
};

// Lanes 0 ... n - 1 of eight set (n may be more than eight).
__attribute__((target("avx2"))) inline __m256i firstLanes(std::int64_t n)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(int(n < 8 ? n : 8)), lane);
}

// out[0 ... 15] += each value twice (left, right) times volumes, in frame order.
__attribute__((target("avx2"))) inline void addFrames(float* out, __m256 v, __m256 volumesLow, __m256 volumesHigh,
                                                      std::int64_t frames)
{
    const __m256 a = _mm256_unpacklo_ps(v, v); // v0 v0 v1 v1 | v4 v4 v5 v5
    const __m256 b = _mm256_unpackhi_ps(v, v); // v2 v2 v3 v3 | v6 v6 v7 v7
    const __m256 first = _mm256_mul_ps(_mm256_permute2f128_ps(a, b, 0x20), volumesLow);
    const __m256 second = _mm256_mul_ps(_mm256_permute2f128_ps(a, b, 0x31), volumesHigh);
    if (frames >= 8) {
        _mm256_storeu_ps(out, _mm256_add_ps(_mm256_loadu_ps(out), first));
        _mm256_storeu_ps(out + 8, _mm256_add_ps(_mm256_loadu_ps(out + 8), second));
        return;
    }
    const __m256i lowMask = firstLanes(2 * frames);
    const __m256i highMask = firstLanes(2 * frames - 8);
    _mm256_maskstore_ps(out, lowMask, _mm256_add_ps(_mm256_maskload_ps(out, lowMask), first));
    _mm256_maskstore_ps(out + 8, highMask, _mm256_add_ps(_mm256_maskload_ps(out + 8, highMask), second));
}

__attribute__((target("avx2"))) void steadyAvx2(MixRun& run, float left, float right)
{
    const __m256 volumes = _mm256_setr_ps(left, right, left, right, left, right, left, right);
    Avx2Frames frames(run.position, run.step);
    for (std::int64_t k = 0; k < run.count; k += 8) {
        const std::int64_t n = run.count - k;
        const __m256 v = frames.next(run.data, firstLanes(n));
        addFrames(run.out + 2 * k, v, volumes, volumes, n);
    }
    run.position += run.count * run.step;
}

// The volumes of the next n frames (1 to 8) of a ramp, l_k = l_0 + step
// taken k times in single precision, and l moved on to l_n. The additions
// are a chain, four cycles each; but within a binade they all round to the
// same increment, so the values are first guessed as l_0 + k x d, d being the
// first increment, and the guess is kept only if each guessed value plus step
// rounds to exactly (bit for bit) the next one: then, by induction from l_0,
// the guess is the chain. A block where rounding changes (a binade boundary,
// a tie) takes the chain one add at a time.
__attribute__((target("avx2"))) inline __m256 rampVolumes(float& l, float step, std::int64_t n)
{
    const float increment = (l + step) - l;
    const __m256 guess = _mm256_add_ps(_mm256_set1_ps(l), _mm256_mul_ps(_mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7),
                                                                        _mm256_set1_ps(increment)));
    const __m256 stepped = _mm256_add_ps(guess, _mm256_set1_ps(step));
    const __m256 following = _mm256_permutevar8x32_ps(guess, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7));
    const int agree = _mm256_movemask_ps(
        _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_castps_si256(stepped), _mm256_castps_si256(following))));
    const int frames = int(n < 8 ? n : 8);
    const int needed = (1 << (frames - 1)) - 1; // transitions 0 -> 1 ... frames - 2 -> frames - 1
    if ((agree & needed) == needed) {
        l = _mm256_cvtss_f32(_mm256_permutevar8x32_ps(stepped, _mm256_set1_epi32(frames - 1)));
        return guess;
    }
    alignas(32) float chain[8] = {};
    for (int j = 0; j < frames; ++j) {
        chain[j] = l;
        l += step;
    }
    return _mm256_load_ps(chain);
}

__attribute__((target("avx2"))) void rampedAvx2(MixRun& run, float& l, float& r, float leftStep, float rightStep)
{
    Avx2Frames frames(run.position, run.step);
    for (std::int64_t k = 0; k < run.count; k += 8) {
        const std::int64_t n = run.count - k;
        const __m256 v = frames.next(run.data, firstLanes(n));
        const __m256 ls = rampVolumes(l, leftStep, n);
        const __m256 rs = rampVolumes(r, rightStep, n);
        const __m256 a = _mm256_unpacklo_ps(ls, rs); // l0 r0 l1 r1 | l4 r4 l5 r5
        const __m256 b = _mm256_unpackhi_ps(ls, rs); // l2 r2 l3 r3 | l6 r6 l7 r7
        addFrames(run.out + 2 * k, v, _mm256_permute2f128_ps(a, b, 0x20), _mm256_permute2f128_ps(a, b, 0x31), n);
    }
    run.position += run.count * run.step;
}

#endif

} // namespace

bool mixPathAvailable(MixPath path)
{
    switch (path) {
    case MixPath::plain:
        return true;
#if DUNES_MIX_X86
    case MixPath::sse2:
        return __builtin_cpu_supports("sse2");
#endif
#if DUNES_MIX_AVX
    case MixPath::avx2:
        return __builtin_cpu_supports("avx2");
#endif
    default:
        return false;
    }
}

RunMixers runMixersFor(MixPath path)
{
    if (!mixPathAvailable(path))
        return {steadyPlain, rampedPlain};
    switch (path) {
#if DUNES_MIX_X86
    case MixPath::sse2:
        return {steadySse2, rampedSse2};
#endif
#if DUNES_MIX_AVX
    case MixPath::avx2:
        return {steadyAvx2, rampedAvx2};
#endif
    default:
        return {steadyPlain, rampedPlain};
    }
}

const RunMixers& runMixers()
{
    static const RunMixers widest = [] {
        MixPath path = MixPath::plain;
        for (const MixPath wider : {MixPath::sse2, MixPath::avx2})
            if (mixPathAvailable(wider))
                path = wider;
        return runMixersFor(path);
    }();
    return widest;
}

} // namespace music
