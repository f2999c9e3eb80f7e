#include "platform/web/GluScale.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace platform {

namespace {

// Both sides exactly halved: each output byte is the rounded mean of a 2 x 2
// block (a side of 1 stays and the other is halved in pairs).
void halveBytes(int components, int widthIn, int heightIn, std::span<const std::uint8_t> in, int rowBytes,
                std::span<std::uint8_t> out)
{
    const int widthOut = widthIn / 2, heightOut = heightIn / 2;
    std::size_t o = 0;
    for (int y = 0; y < heightOut; ++y) {
        for (int x = 0; x < widthOut; ++x) {
            for (int k = 0; k < components; ++k) {
                const std::size_t a = std::size_t(2 * y) * std::size_t(rowBytes) + std::size_t(2 * x * components + k);
                const std::size_t b = a + std::size_t(components);
                const std::size_t c = a + std::size_t(rowBytes);
                out[o++] = std::uint8_t((in[a] + in[b] + in[c] + in[c + std::size_t(components)] + 2) / 4);
            }
        }
    }
}

// One side of an output pixel's footprint in the input, from low to high:
// whole pixels and the fraction into the next, stepped as GLU steps them.
struct Footprint {
    int lowInt;
    float lowFloat;
    int highInt;
    float highFloat;

    void stepOn(int convInt, float convFloat)
    {
        lowInt = highInt;
        lowFloat = highFloat;
        highInt += convInt;
        highFloat += convFloat;
        if (highFloat > 1.0f) {
            highFloat -= 1.0f;
            ++highInt;
        }
    }
};

// The input as GLU reads it.
struct ScaleSource {
    std::span<const std::uint8_t> in;
    std::size_t row;
    std::size_t group;

    // A pixel one past a row's end is the next row's first, as GLU reads
    // it; past the image it is 0.
    float at(int y, int x, int k) const
    {
        const std::size_t i = std::size_t(y) * row + std::size_t(x) * group + std::size_t(k);
        return i < in.size() ? float(in[i]) : 0.0f;
    }
    // GLU reads pixels it then weighs by 0; they add nothing.
    float weighted(int y, int x, int k, float weight) const { return weight == 0.0f ? 0.0f : at(y, x, k) * weight; }

    // Component k of the pixels on the footprint's edges, each weighed by
    // how much of it the footprint covers, in GLU's order of operations.
    float edges(const Footprint& fy, const Footprint& fx, int k) const
    {
        float total = 0.0f;
        if (fy.highInt > fy.lowInt && fx.highInt > fx.lowInt) {
            // The first row, the last row, then the first and last columns
            // between them.
            float yPercent = 1.0f - fy.lowFloat;
            total += weighted(fy.lowInt, fx.lowInt, k, yPercent * (1.0f - fx.lowFloat));
            for (int l = fx.lowInt + 1; l < fx.highInt; ++l)
                total += weighted(fy.lowInt, l, k, yPercent);
            total += weighted(fy.lowInt, fx.highInt, k, yPercent * fx.highFloat);
            yPercent = fy.highFloat;
            total += weighted(fy.highInt, fx.lowInt, k, yPercent * (1.0f - fx.lowFloat));
            for (int l = fx.lowInt + 1; l < fx.highInt; ++l)
                total += weighted(fy.highInt, l, k, yPercent);
            total += weighted(fy.highInt, fx.highInt, k, yPercent * fx.highFloat);
            // GLU's column pointers step one pixel right per row after the
            // first, besides the row itself.
            for (int m = fy.lowInt + 1, drift = 0; m < fy.highInt; ++m, ++drift)
                total += weighted(m, fx.lowInt + drift, k, 1.0f - fx.lowFloat) +
                         weighted(m, fx.highInt + drift, k, fx.highFloat);
        } else if (fy.highInt > fy.lowInt) {
            const float xPercent = fx.highFloat - fx.lowFloat;
            total += weighted(fy.lowInt, fx.lowInt, k, (1.0f - fy.lowFloat) * xPercent);
            for (int m = fy.lowInt + 1; m < fy.highInt; ++m)
                total += weighted(m, fx.lowInt, k, xPercent);
            total += weighted(fy.highInt, fx.lowInt, k, xPercent * fy.highFloat);
        } else if (fx.highInt > fx.lowInt) {
            const float yPercent = fy.highFloat - fy.lowFloat;
            total += weighted(fy.lowInt, fx.lowInt, k, (1.0f - fx.lowFloat) * yPercent);
            for (int l = fx.lowInt + 1; l < fx.highInt; ++l)
                total += weighted(fy.lowInt, l, k, yPercent);
            total += weighted(fy.lowInt, fx.highInt, k, yPercent * fx.highFloat);
        } else {
            total += weighted(fy.lowInt, fx.lowInt, k, (fy.highFloat - fy.lowFloat) * (fx.highFloat - fx.lowFloat));
        }
        return total;
    }
};

} // namespace

int gluPowerOfTwoFor(int size)
{
    if (size <= 0)
        return -1;
    int power = 1;
    for (unsigned value = unsigned(size);; value >>= 1, power *= 2) {
        if (value == 1)
            return power;
        if (value == 3)
            return power * 4;
    }
}

void gluScaleBytes(int components, int widthIn, int heightIn, std::span<const std::uint8_t> in, int rowBytes,
                   int widthOut, int heightOut, std::span<std::uint8_t> out)
{
    if (widthIn == widthOut * 2 && heightIn == heightOut * 2) {
        halveBytes(components, widthIn, heightIn, in, rowBytes, out);
        return;
    }
    const std::size_t group = std::size_t(components);
    const ScaleSource source{in, std::size_t(rowBytes), group};
    // Every quantity in single precision, in GLU's order of operations.
    const float convy = float(heightIn) / float(heightOut);
    const float convx = float(widthIn) / float(widthOut);
    const int convyInt = int(std::floor(convy));
    const float convyFloat = convy - float(convyInt);
    const int convxInt = int(std::floor(convx));
    const float convxFloat = convx - float(convxInt);
    const float area = convx * convy;

    Footprint fy{0, 0.0f, convyInt, convyFloat};
    for (int i = 0; i < heightOut; ++i) {
        if (fy.highInt >= heightIn)
            fy.highInt = heightIn - 1;
        Footprint fx{0, 0.0f, convxInt, convxFloat};
        for (int j = 0; j < widthOut; ++j) {
            std::array<float, 4> totals{};
            for (int k = 0; k < components; ++k)
                totals[std::size_t(k)] = source.edges(fy, fx, k);
            // The pixels wholly inside, row by row.
            for (int m = fy.lowInt + 1; m < fy.highInt; ++m) {
                for (int l = fx.lowInt + 1; l < fx.highInt; ++l) {
                    for (int k = 0; k < components; ++k)
                        totals[std::size_t(k)] += source.at(m, l, k);
                }
            }
            const std::size_t o = (std::size_t(j) + std::size_t(i) * std::size_t(widthOut)) * group;
            for (int k = 0; k < components; ++k)
                out[o + std::size_t(k)] = std::uint8_t(totals[std::size_t(k)] / area);
            fx.stepOn(convxInt, convxFloat);
        }
        fy.stepOn(convyInt, convyFloat);
    }
}

} // namespace platform
