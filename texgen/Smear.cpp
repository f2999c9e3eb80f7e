// smear: each pixel becomes the mean of p pixels along its direction.
//
// Every pixel walks its own path: a position in double precision that starts
// on the pixel, wraps once per axis and step, and moves by the direction's
// (single-precision) cosine and sine. Neighbouring pixels walk side by side in
// the lanes of vector registers; each lane does exactly the operations of a
// lone walk (IEEE additions, comparisons and truncations give the same results
// in any lane), so the image is the same whichever path runs.

#include "texgen/Smear.h"

#include "texgen/Combiners.h"
#include "texgen/DirectionTables.h"

#include <cstring>

// The wide path needs x86-64; a build that defines DUNES_NO_AVX leaves it
// out (see the top CMakeLists: the Windows build).
#if defined(__x86_64__) && !defined(DUNES_NO_AVX)
#include <immintrin.h>
#define DUNES_SMEAR_AVX 1
#endif

namespace texgen {

namespace {

void smearRowPlain(const RgbaBuffer& layer, const Channel& directions, int p, int y, RgbaBuffer& out)
{
    const DirectionTables& tables = directionTables();
    for (int x = 0; x < imageSide; ++x) {
        const std::size_t direction = directions[std::size_t(pixelIndex(x, y))];
        const double stepX = tables.cosine[direction];
        const double stepY = tables.sine[direction];
        double px = x;
        double py = y;
        std::uint32_t red = 0, green = 0, blue = 0;
        for (int sample = 0; sample < p; ++sample) {
            // One correction per axis is enough: a step is at most one pixel.
            double sx = px < 0 ? px + 256 : px;
            double sy = py < 0 ? py + 256 : py;
            sx = sx >= 256 ? sx - 256 : sx;
            sy = sy >= 256 ? sy - 256 : sy;
            const std::uint32_t colour = layer[std::size_t(pixelIndex(int(sx), int(sy)))];
            red += (colour >> 16) & 0xFF;
            green += (colour >> 8) & 0xFF;
            blue += colour & 0xFF;
            px = sx + stepX;
            py = sy + stepY;
        }
        const auto count = std::uint32_t(p);
        out[std::size_t(pixelIndex(x, y))] = packRgb(red / count, green / count, blue / count);
    }
}

#if DUNES_SMEAR_AVX
// A colour's red and blue as two 16-bit sums in one 32-bit lane, green in
// another: p is at most 255, so a sum of p bytes stays below 2^16.
constexpr std::uint32_t redBlueMask = 0x00FF00FF;

__attribute__((target("avx2"))) inline __m256d wrapAvx2(__m256d v)
{
    const __m256d side = _mm256_set1_pd(256.0);
    v = _mm256_blendv_pd(v, _mm256_add_pd(v, side), _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_LT_OQ));
    return _mm256_blendv_pd(v, _mm256_sub_pd(v, side), _mm256_cmp_pd(v, side, _CMP_GE_OQ));
}

// floor(sum / p) for eight sums below 2^16: the double quotient is never
// within 1/p of the next integer, so truncating it is exact.
__attribute__((target("avx2"))) inline __m256i divideAvx2(__m256i sums, __m256d p)
{
    const __m128i low = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(sums)), p));
    const __m128i high = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(sums, 1)), p));
    return _mm256_set_m128i(high, low);
}

// Eight lanes: the positions in registers, the eight reads gathered at once.
__attribute__((target("avx2"))) void smearRowAvx2(const RgbaBuffer& layer, const Channel& directions, int p, int y,
                                                  RgbaBuffer& out)
{
    const DirectionTables& tables = directionTables();
    const auto* pixels = reinterpret_cast<const int*>(layer.data());
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i redBlue = _mm256_set1_epi32(int(redBlueMask));
    const __m256d count = _mm256_set1_pd(p);
    for (int x0 = 0; x0 < imageSide; x0 += 8) {
        const std::uint8_t* d = directions.data() + pixelIndex(x0, y);
        // The tables hold floats; each lane steps by its float widened to double.
        int lowBytes, highBytes;
        std::memcpy(&lowBytes, d, 4);
        std::memcpy(&highBytes, d + 4, 4);
        const __m128i low = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(lowBytes));
        const __m128i high = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(highBytes));
        const __m256d stepX0 = _mm256_cvtps_pd(_mm_i32gather_ps(tables.cosine.data(), low, 4));
        const __m256d stepX1 = _mm256_cvtps_pd(_mm_i32gather_ps(tables.cosine.data(), high, 4));
        const __m256d stepY0 = _mm256_cvtps_pd(_mm_i32gather_ps(tables.sine.data(), low, 4));
        const __m256d stepY1 = _mm256_cvtps_pd(_mm_i32gather_ps(tables.sine.data(), high, 4));
        __m256d px0 = _mm256_setr_pd(x0, x0 + 1, x0 + 2, x0 + 3);
        __m256d px1 = _mm256_setr_pd(x0 + 4, x0 + 5, x0 + 6, x0 + 7);
        __m256d py0 = _mm256_set1_pd(y);
        __m256d py1 = py0;
        __m256i sumRedBlue = _mm256_setzero_si256();
        __m256i sumGreen = _mm256_setzero_si256();
        for (int sample = 0; sample < p; ++sample) {
            const __m256d sx0 = wrapAvx2(px0), sx1 = wrapAvx2(px1);
            const __m256d sy0 = wrapAvx2(py0), sy1 = wrapAvx2(py1);
            const __m256i ix = _mm256_set_m128i(_mm256_cvttpd_epi32(sx1), _mm256_cvttpd_epi32(sx0));
            const __m256i iy = _mm256_set_m128i(_mm256_cvttpd_epi32(sy1), _mm256_cvttpd_epi32(sy0));
            const __m256i index =
                _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(iy, byteMask), 8), _mm256_and_si256(ix, byteMask));
            const __m256i colour = _mm256_i32gather_epi32(pixels, index, 4);
            sumRedBlue = _mm256_add_epi32(sumRedBlue, _mm256_and_si256(colour, redBlue));
            sumGreen = _mm256_add_epi32(sumGreen, _mm256_and_si256(_mm256_srli_epi32(colour, 8), byteMask));
            px0 = _mm256_add_pd(sx0, stepX0);
            px1 = _mm256_add_pd(sx1, stepX1);
            py0 = _mm256_add_pd(sy0, stepY0);
            py1 = _mm256_add_pd(sy1, stepY1);
        }
        const __m256i red = divideAvx2(_mm256_srli_epi32(sumRedBlue, 16), count);
        const __m256i green = divideAvx2(sumGreen, count);
        const __m256i blue = divideAvx2(_mm256_and_si256(sumRedBlue, _mm256_set1_epi32(0xFFFF)), count);
        const __m256i packed =
            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(red, 16), _mm256_slli_epi32(green, 8)), blue);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.data() + pixelIndex(x0, y)), packed);
    }
}

#endif

using SmearRow = void (*)(const RgbaBuffer&, const Channel&, int, int, RgbaBuffer&);

SmearRow rowFor(SmearPath path)
{
    switch (path) {
#if DUNES_SMEAR_AVX
    case SmearPath::avx2: return smearRowAvx2;
#endif
    default: return smearRowPlain;
    }
}

SmearPath widestPath() { return smearPathAvailable(SmearPath::avx2) ? SmearPath::avx2 : SmearPath::plain; }

} // namespace

bool smearPathAvailable(SmearPath path)
{
    switch (path) {
    case SmearPath::plain: return true;
#if DUNES_SMEAR_AVX
    case SmearPath::avx2: return __builtin_cpu_supports("avx2");
#endif
    default: return false;
    }
}

void smearOn(SmearPath path, RgbaBuffer& layer, const Channel& directions, int p, RgbaBuffer& scratch)
{
    if (p < 1 || !smearPathAvailable(path))
        return; // no samples to average; programs are checked against it
    const SmearRow smearRow = rowFor(path);
    for (int y = 0; y < imageSide; ++y)
        smearRow(layer, directions, p, y, scratch);
    layer = scratch;
}

void smear(RgbaBuffer& layer, const Channel& directions, int p, RgbaBuffer& scratch)
{
    static const SmearPath widest = widestPath();
    smearOn(widest, layer, directions, p, scratch);
}

} // namespace texgen
