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
    const std::size_t row = std::size_t(rowBytes);
    // Every quantity in single precision, in GLU's order of operations.
    const float convy = float(heightIn) / float(heightOut);
    const float convx = float(widthIn) / float(widthOut);
    const int convyInt = int(std::floor(convy));
    const float convyFloat = convy - float(convyInt);
    const int convxInt = int(std::floor(convx));
    const float convxFloat = convx - float(convxInt);
    const float area = convx * convy;

    // A pixel one past a row's end is the next row's first, as GLU reads
    // it; past the image it is 0.
    auto at = [&](int y, int x, int k) {
        const std::size_t i = std::size_t(y) * row + std::size_t(x) * group + std::size_t(k);
        return i < in.size() ? float(in[i]) : 0.0f;
    };
    // GLU reads pixels it then weighs by 0; they add nothing.
    auto weighted = [&](int y, int x, int k, float weight) { return weight == 0.0f ? 0.0f : at(y, x, k) * weight; };

    int lowyInt = 0;
    float lowyFloat = 0.0f;
    int highyInt = convyInt;
    float highyFloat = convyFloat;
    for (int i = 0; i < heightOut; ++i) {
        if (highyInt >= heightIn)
            highyInt = heightIn - 1;
        int lowxInt = 0;
        float lowxFloat = 0.0f;
        int highxInt = convxInt;
        float highxFloat = convxFloat;
        for (int j = 0; j < widthOut; ++j) {
            std::array<float, 4> totals{};
            for (int k = 0; k < components; ++k) {
                float total = 0.0f;
                if (highyInt > lowyInt && highxInt > lowxInt) {
                    // The first row, the last row, then the first and last
                    // columns between them.
                    float yPercent = 1.0f - lowyFloat;
                    total += weighted(lowyInt, lowxInt, k, yPercent * (1.0f - lowxFloat));
                    for (int l = lowxInt + 1; l < highxInt; ++l)
                        total += weighted(lowyInt, l, k, yPercent);
                    total += weighted(lowyInt, highxInt, k, yPercent * highxFloat);
                    yPercent = highyFloat;
                    total += weighted(highyInt, lowxInt, k, yPercent * (1.0f - lowxFloat));
                    for (int l = lowxInt + 1; l < highxInt; ++l)
                        total += weighted(highyInt, l, k, yPercent);
                    total += weighted(highyInt, highxInt, k, yPercent * highxFloat);
                    // GLU's column pointers step one pixel right per row
                    // after the first, besides the row itself.
                    for (int m = lowyInt + 1, drift = 0; m < highyInt; ++m, ++drift)
                        total += weighted(m, lowxInt + drift, k, 1.0f - lowxFloat) +
                                 weighted(m, highxInt + drift, k, highxFloat);
                } else if (highyInt > lowyInt) {
                    const float xPercent = highxFloat - lowxFloat;
                    total += weighted(lowyInt, lowxInt, k, (1.0f - lowyFloat) * xPercent);
                    for (int m = lowyInt + 1; m < highyInt; ++m)
                        total += weighted(m, lowxInt, k, xPercent);
                    total += weighted(highyInt, lowxInt, k, xPercent * highyFloat);
                } else if (highxInt > lowxInt) {
                    const float yPercent = highyFloat - lowyFloat;
                    total += weighted(lowyInt, lowxInt, k, (1.0f - lowxFloat) * yPercent);
                    for (int l = lowxInt + 1; l < highxInt; ++l)
                        total += weighted(lowyInt, l, k, yPercent);
                    total += weighted(lowyInt, highxInt, k, yPercent * highxFloat);
                } else {
                    total += weighted(lowyInt, lowxInt, k, (highyFloat - lowyFloat) * (highxFloat - lowxFloat));
                }
                totals[std::size_t(k)] = total;
            }
            // The pixels wholly inside, row by row.
            for (int m = lowyInt + 1; m < highyInt; ++m) {
                for (int l = lowxInt + 1; l < highxInt; ++l) {
                    for (int k = 0; k < components; ++k)
                        totals[std::size_t(k)] += at(m, l, k);
                }
            }
            const std::size_t o = (std::size_t(j) + std::size_t(i) * std::size_t(widthOut)) * group;
            for (int k = 0; k < components; ++k)
                out[o + std::size_t(k)] = std::uint8_t(totals[std::size_t(k)] / area);

            lowxInt = highxInt;
            lowxFloat = highxFloat;
            highxInt += convxInt;
            highxFloat += convxFloat;
            if (highxFloat > 1.0f) {
                highxFloat -= 1.0f;
                ++highxInt;
            }
        }
        lowyInt = highyInt;
        lowyFloat = highyFloat;
        highyInt += convyInt;
        highyFloat += convyFloat;
        if (highyFloat > 1.0f) {
            highyFloat -= 1.0f;
            ++highyInt;
        }
    }
}

} // namespace platform
