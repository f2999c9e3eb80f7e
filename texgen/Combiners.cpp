#include "texgen/Combiners.h"

#include "texgen/TextureRand.h"

#include <algorithm>

namespace texgen {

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

void copy(Channel& destination, const Channel& source, int) { destination = source; }

void stamp(Channel& destination, const Channel& source, int p)
{
    // Seeded afresh on every call: every call stamps at the same places.
    textureSrand(0);
    const bool sameChannel = &destination == &source;
    for (int round = 0; round < p; ++round) {
        const int offsetX = (textureRand() * 255) / 32767;
        const int offsetY = (textureRand() * 255) / 32767;
        for (int y = 0; y < imageSide; ++y) {
            const std::uint8_t* from = source.data() + pixelIndex(0, y);
            std::uint8_t* to = destination.data() + pixelIndex(0, y + offsetY);
            if (sameChannel) {
                // In source order, pixel by pixel: later reads see the
                // earlier additions of this round, which a copy-free
                // in-place stamp must keep.
                for (int x = 0; x < imageSide; ++x) {
                    std::uint8_t& d = to[(x + offsetX) & (imageSide - 1)];
                    d = std::uint8_t(std::min(d + from[x], 255));
                }
                continue;
            }
            // Source columns 0 ... 255 - offsetX land on offsetX ... 255, the
            // rest wrap to the start of the row.
            const int firstRun = imageSide - offsetX;
            for (int x = 0; x < firstRun; ++x)
                to[offsetX + x] = std::uint8_t(std::min(to[offsetX + x] + from[x], 255));
            for (int x = firstRun; x < imageSide; ++x)
                to[x - firstRun] = std::uint8_t(std::min(to[x - firstRun] + from[x], 255));
        }
    }
}

// Sized by its entries, so that the count below checks it.
constexpr auto combinersListed = std::to_array<CombinerEntry>({
    {"addSat", addSat, 0, true},     // 0: D = min(D + S, 255), p rounds
    {"subSat", subSat, 0, true},     // 1: D = max(D - S, 0), p rounds
    {"multiply", multiply, 0, true}, // 2: D = (D * S) >> 8, p rounds
    {"overlay", overlay, 0, true},   // 3: S < 128: D * S / 128, else D + (255 - D)(S - 128) 2 / 254; p rounds
    {"copy", copy, 0, false},        // 4: D = S
    {"smear", smear, 1, true},       // 5: whole layer, mean of p steps along direction S
    {"stamp", stamp, 0, true},       // 6: D += S at p offsets from seed 0
});
static_assert(combinerCount == 7, "the program format has 7 combiner indices");
static_assert(combinersListed.size() == combinerCount, "one combiner per index");
constexpr std::array<CombinerEntry, combinerCount> combiners = combinersListed;

// Each entry has its one handler by construction (CombinerEntry); it must
// also have a name for the texture tool's listing and the refusal messages.
constexpr bool everyCombinerNamed()
{
    for (const CombinerEntry& entry : combiners)
        if (entry.name == nullptr || entry.name[0] == '\0')
            return false;
    return true;
}
static_assert(everyCombinerNamed(), "a combiner lacks its name");

// Measured by bench_texgen_costs (combinerPass), rounded up; one entry per
// combiner, or the build stops.
constexpr auto combinerCostsListed = std::to_array<StepCost>({
    {0, 8},     // 0 addSat, per round
    {0, 5},     // 1 subSat, per round
    {0, 5},     // 2 multiply, per round
    {0, 77},    // 3 overlay, per round
    {0, 2},     // 4 copy
    {258, 157}, // 5 smear: the layer's unpacking and copying, then per sample
    {0, 47},    // 6 stamp, per stamp onto its own channel (the dearer, in-order path)
});
static_assert(combinerCostsListed.size() == combinerCount, "one cost per combiner");
static_assert(everyStepCosts(combinerCostsListed), "a combiner's cost is missing");
constexpr std::array<StepCost, combinerCount> combinerCosts = combinerCostsListed;

} // namespace texgen
