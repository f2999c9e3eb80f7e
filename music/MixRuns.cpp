#include "music/MixRuns.h"

#include <algorithm>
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

void steadyLoopedPlain(MixRun& run, float left, float right, ForwardLoop loop)
{
    float* out = run.out;
    std::int64_t position = run.position;
    for (std::int64_t k = 0; k < run.count; ++k) {
        const float v = interpolate(run.data, position);
        out[2 * k] += v * left;
        out[2 * k + 1] += v * right;
        position += run.step;
        if (position >= loop.end)
            position -= loop.length;
    }
    run.position = position;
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

// The values of four frames at the positions p.
inline __m128 fourFramesSse2(const std::int16_t* data, const std::int64_t (&p)[4])
{
    const __m128i pairs =
        _mm_setr_epi32(samplePair(data, p[0]), samplePair(data, p[1]), samplePair(data, p[2]), samplePair(data, p[3]));
    const __m128i fractions =
        _mm_setr_epi32(halfFraction(p[0]), halfFraction(p[1]), halfFraction(p[2]), halfFraction(p[3]));
    return interpolateSse2(pairs, fractions);
}

// The values of the four frames from position on.
inline __m128 fourFramesSse2(const std::int16_t* data, std::int64_t& position, std::int64_t step)
{
    const std::int64_t p[4] = {position, position + step, position + 2 * step, position + 3 * step};
    position = p[3] + step;
    return fourFramesSse2(data, p);
}

inline void addFourFramesSse2(float* o, __m128 v, __m128 volumes)
{
    _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(_mm_unpacklo_ps(v, v), volumes)));
    _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_mul_ps(_mm_unpackhi_ps(v, v), volumes)));
}

void steadySse2(MixRun& run, float left, float right)
{
    const __m128 volumes = _mm_setr_ps(left, right, left, right);
    std::int64_t k = 0;
    for (; k + 4 <= run.count; k += 4)
        addFourFramesSse2(run.out + 2 * k, fourFramesSse2(run.data, run.position, run.step), volumes);
    MixRun rest{run.data, run.position, run.step, run.out + 2 * k, run.count - k};
    steadyPlain(rest, left, right);
    run.position = rest.position;
}

void steadyLoopedSse2(MixRun& run, float left, float right, ForwardLoop loop)
{
    const __m128 volumes = _mm_setr_ps(left, right, left, right);
    const auto next = [&](std::int64_t position) {
        position += run.step;
        return position >= loop.end ? position - loop.length : position;
    };
    std::int64_t k = 0;
    for (; k + 4 <= run.count; k += 4) {
        std::int64_t p[4];
        p[0] = run.position;
        p[1] = next(p[0]);
        p[2] = next(p[1]);
        p[3] = next(p[2]);
        run.position = next(p[3]);
        addFourFramesSse2(run.out + 2 * k, fourFramesSse2(run.data, p), volumes);
    }
    MixRun rest{run.data, run.position, run.step, run.out + 2 * k, run.count - k};
    steadyLoopedPlain(rest, left, right, loop);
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

// Lanes 0 ... n - 1 of eight set (n may be more than eight).
__attribute__((target("avx2"))) inline __m256i firstLanes(std::int64_t n)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(int(n < 8 ? n : 8)), lane);
}

// Eight frames at a time: the positions in 64-bit lanes, the sample pairs
// gathered in one instruction, or, where the eight frames lie within 16
// values of the sample and there is room to read them, taken from two loads
// by permutes (a gather is slow on some processors). A run's last few frames
// go through the same loop with the lanes past its end masked: they neither
// write nor (in a gather) read.

// The 32-bit halves of eight 32.32 positions, in frame order.
__attribute__((target("avx2"))) inline void splitPositions(__m256i positionsLow, __m256i positionsHigh, __m256i& index,
                                                           __m256i& fraction)
{
    const __m256 low = _mm256_castsi256_ps(positionsLow);
    const __m256 high = _mm256_castsi256_ps(positionsHigh);
    index = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))),
                                     _MM_SHUFFLE(3, 1, 2, 0));
    fraction = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0))),
                                        _MM_SHUFFLE(3, 1, 2, 0));
}

// The pairs of frames i and i + 1 for eight indices, gathered (lanes outside mask: zero).
__attribute__((target("avx2"))) inline __m256i gatherPairs(const std::int16_t* data, __m256i index, __m256i mask)
{
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(data), index, mask, 2);
}

// The same for offsets 0 ... 15 from the values first[0 ... 16]: the pairs
// at even offsets are the 32-bit words of a load from first, those at odd
// ones the words of a load from first + 1.
__attribute__((target("avx2"))) inline __m256i windowPairs(const std::int16_t* first, __m256i offset)
{
    const __m256i word = _mm256_srli_epi32(offset, 1);
    const __m256i even = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first)), word);
    const __m256i odd =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + 1)), word);
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(even), _mm256_castsi256_ps(odd),
                                                _mm256_castsi256_ps(_mm256_slli_epi32(offset, 31))));
}

// The same for indices base ... base + 15.
__attribute__((target("avx2"))) inline __m256i windowPairs(const std::int16_t* data, std::int64_t base, __m256i index)
{
    return windowPairs(data + base, _mm256_sub_epi32(index, _mm256_set1_epi32(std::int32_t(base))));
}

// Where frames first ... last (indices, either order) can come from one
// window: its base, or -1.
inline std::int64_t windowBase(std::int64_t first, std::int64_t last, std::int64_t readable)
{
    const std::int64_t low = first < last ? first : last;
    const std::int64_t high = first < last ? last : first;
    return high - low <= 15 && low >= 0 && low + 17 <= readable ? low : -1;
}

// Eight values from the pairs and the fractions. A multiply-add of the
// pair's halves gives the first value and the difference, exactly, in one
// instruction each.
__attribute__((target("avx2"))) inline __m256 interpolateAvx2(__m256i pairs, __m256i fraction)
{
    const __m256i a = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00000001));          // a x 1 + b x 0
    const __m256i difference = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x0001FFFF)); // a x -1 + b x 1
    const __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(fraction, 1)), _mm256_set1_ps(fractionScale));
    return _mm256_add_ps(_mm256_cvtepi32_ps(a), _mm256_mul_ps(_mm256_cvtepi32_ps(difference), f));
}

// Eight frames from position by step, where they lie within 16 values of
// the sample (7 x |step| < 15 frames) and these can be read: the fractions
// and the offsets from the first frame's index in 32-bit lanes, straight
// from the halves of k x step (k = 0 ... 7) and the carry out of the
// fractions' sum. Moving backward, the values are read from 15 before the
// first frame's index.
struct NearFrames {
    __m256i stepLow;         // low halves of k x step
    __m256i stepHighPlusOne; // high halves, plus one, plus the shift
    std::int64_t shift;      // 0 forward, 15 backward
    std::int64_t from;       // the positions that take the near path: from ...
    std::int64_t below;      // ... below (none when equal)

    // readable as in MixRun.
    __attribute__((target("avx2"))) NearFrames(std::int64_t step, std::int64_t readable)
        : shift(step < 0 ? 15 : 0), from(0), below(0)
    {
        const __m256i lanesLow = _mm256_setr_epi64x(0, step, 2 * step, 3 * step);
        __m256i high;
        splitPositions(lanesLow, _mm256_add_epi64(lanesLow, _mm256_set1_epi64x(4 * step)), high, stepLow);
        stepHighPlusOne = _mm256_add_epi32(high, _mm256_set1_epi32(1 + std::int32_t(shift)));
        const std::int64_t size = step < 0 ? -step : step;
        // Values first - shift ... first - shift + 16 are read.
        if (step != 0 && 7 * size < (std::int64_t(15) << 32) && readable > 16) {
            from = shift << 32;
            below = (readable - 16 + shift) << 32;
        }
    }

    // Positions below end only (the first of eight frames that do not pass it).
    void endBefore(std::int64_t end) { below = std::max(from, std::min(below, end)); }

    bool takes(std::int64_t position) const { return std::uint64_t(position - from) < std::uint64_t(below - from); }

    __attribute__((target("avx2"))) __m256 values(const std::int16_t* data, std::int64_t position) const
    {
        const __m256i low = _mm256_set1_epi32(std::int32_t(std::uint32_t(position)));
        const __m256i fraction = _mm256_add_epi32(low, stepLow);
        // No carry where the sum is at least the first fraction (unsigned): -1 there.
        const __m256i noCarry = _mm256_cmpeq_epi32(_mm256_max_epu32(fraction, low), fraction);
        const __m256i offset = _mm256_add_epi32(stepHighPlusOne, noCarry);
        return interpolateAvx2(windowPairs(data + ((position >> 32) - shift), offset), fraction);
    }
};

struct Avx2Frames {
    __m256i lanesLow;  // k x step for frames 0 to 3 of eight, 32.32
    __m256i lanesHigh; // frames 4 to 7
    NearFrames near;
    std::int64_t position; // frame 0's of the next eight
    std::int64_t step;

    __attribute__((target("avx2"))) Avx2Frames(std::int64_t start, std::int64_t stepBy, std::int64_t readable)
        : near(stepBy, readable), position(start), step(stepBy)
    {
        lanesLow = _mm256_setr_epi64x(0, step, 2 * step, 3 * step);
        lanesHigh = _mm256_add_epi64(lanesLow, _mm256_set1_epi64x(4 * step));
    }

    // The next n values (1 to 8; those of lanes past n are zero or any), then
    // on by eight frames.
    __attribute__((target("avx2"), always_inline)) __m256 next(const std::int16_t* data, std::int64_t n,
                                                               std::int64_t readable)
    {
        const std::int64_t first = position;
        position += 8 * step;
        if (near.takes(first))
            return near.values(data, first);
        const __m256i start = _mm256_set1_epi64x(first);
        __m256i index, fraction;
        splitPositions(_mm256_add_epi64(start, lanesLow), _mm256_add_epi64(start, lanesHigh), index, fraction);
        const std::int64_t last = first + (n < 8 ? n - 1 : 7) * step;
        const std::int64_t base = windowBase(first >> 32, last >> 32, readable);
        const __m256i pairs = base >= 0 ? windowPairs(data, base, index) : gatherPairs(data, index, firstLanes(n));
        return interpolateAvx2(pairs, fraction);
    }
};

// out[0 ... 15] += each value twice (left, right) times volumes, in frame order.
__attribute__((target("avx2"))) inline void addFrames(float* out, __m256 v, __m256 volumesLow, __m256 volumesHigh,
                                                      std::int64_t frames)
{
    const __m256 first =
        _mm256_mul_ps(_mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3)), volumesLow);
    const __m256 second =
        _mm256_mul_ps(_mm256_permutevar8x32_ps(v, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7)), volumesHigh);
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
    const std::int16_t* data = run.data;
    float* out = run.out;
    const std::int64_t count = run.count, readable = run.readable;
    Avx2Frames frames(run.position, run.step, readable);
    for (std::int64_t k = 0; k < count; k += 8) {
        const std::int64_t n = count - k;
        addFrames(out + 2 * k, frames.next(data, n, readable), volumes, volumes, n);
    }
    run.position += count * run.step;
}

// Through a forward loop: eight positions from the first one, those at or
// past the loop's end taken back by its length (once is enough for 8 x step
// <= length), and the first one of the next eight likewise. Eight that end
// before the loop's end and can be read together take the near path.
__attribute__((target("avx2"))) void steadyLoopedAvx2(MixRun& run, float left, float right, ForwardLoop loop)
{
    const __m256 volumes = _mm256_setr_ps(left, right, left, right, left, right, left, right);
    const std::int16_t* data = run.data;
    float* out = run.out;
    const std::int64_t count = run.count, readable = run.readable, step = run.step;
    const __m256i lanesLow = _mm256_setr_epi64x(0, step, 2 * step, 3 * step);
    const __m256i lanesHigh = _mm256_add_epi64(lanesLow, _mm256_set1_epi64x(4 * step));
    const __m256i lastInside = _mm256_set1_epi64x(loop.end - 1);
    const __m256i length = _mm256_set1_epi64x(loop.length);
    NearFrames near(step, readable);
    near.endBefore(loop.end - 7 * step);
    std::int64_t position = run.position;
    for (std::int64_t k = 0; k < count; k += 8) {
        const std::int64_t n = count - k < 8 ? count - k : 8;
        __m256 v;
        if (near.takes(position)) {
            v = near.values(data, position);
        } else {
            const std::int64_t last = position + (n - 1) * step;
            __m256i positionsLow = _mm256_add_epi64(_mm256_set1_epi64x(position), lanesLow);
            __m256i positionsHigh = _mm256_add_epi64(_mm256_set1_epi64x(position), lanesHigh);
            std::int64_t base = -1;
            if (last < loop.end) {
                base = windowBase(position >> 32, last >> 32, readable);
            } else {
                positionsLow = _mm256_sub_epi64(positionsLow,
                                                _mm256_and_si256(_mm256_cmpgt_epi64(positionsLow, lastInside), length));
                positionsHigh =
                    _mm256_sub_epi64(positionsHigh,
                                     _mm256_and_si256(_mm256_cmpgt_epi64(positionsHigh, lastInside), length));
            }
            __m256i index, fraction;
            splitPositions(positionsLow, positionsHigh, index, fraction);
            const __m256i pairs = base >= 0 ? windowPairs(data, base, index) : gatherPairs(data, index, firstLanes(n));
            v = interpolateAvx2(pairs, fraction);
        }
        addFrames(out + 2 * k, v, volumes, volumes, n);
        position += n * step;
        if (position >= loop.end)
            position -= loop.length;
    }
    run.position = position;
}

// The volumes of the next n frames (1 to 8) of a ramp, l_k = l_0 + step
// taken k times in single precision, and l moved on to l_n. The additions
// are a chain, four cycles each; but within a binade they all round to the
// same increment, so the values are first guessed as l_0 + k x d, d being the
// first increment, and each guessed value plus step is checked to round to
// exactly (bit for bit) the next one: by induction from l_0, the guess is the
// chain up to the first value that fails. That one is the value before it
// plus step, and the values after it are guessed again from there with its
// own increment (the rounding changed: a binade boundary, a tie). Each round
// settles at least one more value.
__attribute__((target("avx2"))) inline __m256 rampVolumes(float& l, float step, std::int64_t n)
{
    const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 steps = _mm256_set1_ps(step);
    const int frames = int(n < 8 ? n : 8);
    const int needed = (1 << (frames - 1)) - 1; // transitions 0 -> 1 ... frames - 2 -> frames - 1
    __m256 guess = _mm256_add_ps(_mm256_set1_ps(l), _mm256_mul_ps(lanes, _mm256_set1_ps((l + step) - l)));
    while (true) {
        const __m256 stepped = _mm256_add_ps(guess, steps);
        const __m256 following = _mm256_permutevar8x32_ps(guess, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7));
        const int agree = _mm256_movemask_ps(
            _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_castps_si256(stepped), _mm256_castps_si256(following))));
        const int failing = ~agree & needed;
        if (failing == 0) {
            l = _mm256_cvtss_f32(_mm256_permutevar8x32_ps(stepped, _mm256_set1_epi32(frames - 1)));
            return guess;
        }
        const int first = __builtin_ctz(unsigned(failing)) + 1; // the first value that is not the chain's
        const float value = _mm256_cvtss_f32(_mm256_permutevar8x32_ps(stepped, _mm256_set1_epi32(first - 1)));
        const __m256 regrown =
            _mm256_add_ps(_mm256_set1_ps(value), _mm256_mul_ps(_mm256_sub_ps(lanes, _mm256_set1_ps(float(first))),
                                                               _mm256_set1_ps((value + step) - value)));
        guess = _mm256_blendv_ps(guess, regrown, _mm256_cmp_ps(lanes, _mm256_set1_ps(float(first)), _CMP_GE_OQ));
    }
}

__attribute__((target("avx2"))) void rampedAvx2(MixRun& run, float& l, float& r, float leftStep, float rightStep)
{
    Avx2Frames frames(run.position, run.step, run.readable);
    for (std::int64_t k = 0; k < run.count; k += 8) {
        const std::int64_t n = run.count - k;
        const __m256 v = frames.next(run.data, n, run.readable);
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
    case MixPath::plain: return true;
#if DUNES_MIX_X86
    case MixPath::sse2: return __builtin_cpu_supports("sse2");
#endif
#if DUNES_MIX_AVX
    case MixPath::avx2: return __builtin_cpu_supports("avx2");
#endif
    default: return false;
    }
}

RunMixers runMixersFor(MixPath path)
{
    if (!mixPathAvailable(path))
        return {steadyPlain, rampedPlain, steadyLoopedPlain};
    switch (path) {
#if DUNES_MIX_X86
    case MixPath::sse2: return {steadySse2, rampedSse2, steadyLoopedSse2};
#endif
#if DUNES_MIX_AVX
    case MixPath::avx2: return {steadyAvx2, rampedAvx2, steadyLoopedAvx2};
#endif
    default: return {steadyPlain, rampedPlain, steadyLoopedPlain};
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
