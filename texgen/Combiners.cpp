#include "texgen/Combiners.h"

#include "texgen/DirectionTables.h"
#include "texgen/TextureRand.h"

#include <algorithm>

void addSat(Channel& destination, const Channel& source, int p)
{
    for (int round = 0; round < p; ++round)
        for (std::size_t i = 0; i < destination.size(); ++i)
            destination[i] = std::uint8_t(std::min(destination[i] + source[i], 255));
}

void subSat(Channel& destination, const Channel& source, int p)
{
    for (int round = 0; round < p; ++round)
        for (std::size_t i = 0; i < destination.size(); ++i)
            destination[i] = std::uint8_t(std::max(destination[i] - source[i], 0));
}

void multiply(Channel& destination, const Channel& source, int p)
{
    // >> 8 rather than / 255: a source of 255 still darkens by one step.
    for (int round = 0; round < p; ++round)
        for (std::size_t i = 0; i < destination.size(); ++i)
            destination[i] = std::uint8_t((destination[i] * source[i]) >> 8);
}

void overlay(Channel& destination, const Channel& source, int p)
{
    for (int round = 0; round < p; ++round) {
        for (std::size_t i = 0; i < destination.size(); ++i) {
            const int d = destination[i];
            const int s = source[i];
            // Darkening divides by 128, lightening by 254: both ends reach
            // 0 and 255 exactly, and 128 leaves the destination alone.
            destination[i] = std::uint8_t(s < 128 ? (d * s) / 128 : d + ((255 - d) * (s - 128) * 2) / 254);
        }
    }
}

void copy(Channel& destination, const Channel& source, int)
{
    destination = source;
}

void stamp(Channel& destination, const Channel& source, int p)
{
    // Seeded afresh on every call: every call stamps at the same places.
    textureSrand(0);
    for (int round = 0; round < p; ++round) {
        const int offsetX = (textureRand() * 255) / 32767;
        const int offsetY = (textureRand() * 255) / 32767;
        // In source order, row by row; when destination and source are the
        // same channel, later reads see earlier stamps, as they always have.
        for (int y = 0; y < imageSide; ++y) {
            for (int x = 0; x < imageSide; ++x) {
                std::uint8_t& d = destination[std::size_t(pixelIndex(x + offsetX, y + offsetY))];
                d = std::uint8_t(std::min(d + source[std::size_t(pixelIndex(x, y))], 255));
            }
        }
    }
}

void smear(RgbaBuffer& layer, const Channel& directions, int p, RgbaBuffer& scratch)
{
    if (p < 1)
        return; // no samples to average; programs are checked against it
    const DirectionTables& tables = directionTables();
    for (int y = 0; y < imageSide; ++y) {
        for (int x = 0; x < imageSide; ++x) {
            const std::size_t direction = directions[std::size_t(pixelIndex(x, y))];
            const double stepX = tables.cosine[direction];
            const double stepY = tables.sine[direction];
            double px = x;
            double py = y;
            std::uint32_t red = 0;
            std::uint32_t green = 0;
            std::uint32_t blue = 0;
            for (int sample = 0; sample < p; ++sample) {
                // One correction per axis is enough: a step is at most one pixel.
                if (px < 0)
                    px += 256;
                if (py < 0)
                    py += 256;
                if (px >= 256)
                    px -= 256;
                if (py >= 256)
                    py -= 256;
                const std::uint32_t colour = layer[std::size_t(pixelIndex(int(px), int(py)))];
                red += (colour >> 16) & 0xFF;
                green += (colour >> 8) & 0xFF;
                blue += colour & 0xFF;
                px += stepX;
                py += stepY;
            }
            const std::uint32_t count = std::uint32_t(p);
            scratch[std::size_t(pixelIndex(x, y))] = packRgb(red / count, green / count, blue / count);
        }
    }
    layer = scratch;
}

constexpr std::array<CombinerEntry, combinerCount> combiners = {{
    {"addSat", addSat, nullptr, 0},     // 0: D = min(D + S, 255), p rounds
    {"subSat", subSat, nullptr, 0},     // 1: D = max(D - S, 0), p rounds
    {"multiply", multiply, nullptr, 0}, // 2: D = (D * S) >> 8, p rounds
    {"overlay", overlay, nullptr, 0},   // 3: S < 128: D * S / 128, else D + (255 - D)(S - 128) 2 / 254; p rounds
    {"copy", copy, nullptr, 0},         // 4: D = S
    {"smear", nullptr, smear, 1},       // 5: whole layer, mean of p steps along direction S
    {"stamp", stamp, nullptr, 0},       // 6: D += S at p offsets from seed 0
}};
static_assert(combiners.size() == 7);
