#include "texgen/FilterOperators.h"

#include "texgen/Combiners.h"
#include "texgen/Constants.h"

#include <algorithm>
#include <cstdlib>

namespace texgen {

namespace {

int at(const Channel& channel, int x, int y) { return channel[std::size_t(pixelIndex(x, y))]; }

// |O(x+1,y) - O(x-1,y)| + |O(x,y+1) - O(x,y-1)|, 0 ... 510.
int gradientSum(const Channel& channel, int x, int y)
{
    return std::abs(at(channel, x + 1, y) - at(channel, x - 1, y)) +
           std::abs(at(channel, x, y + 1) - at(channel, x, y - 1));
}

// `rounds` passes of N(x, y) = newValue(O, x, y), each into the scratch
// channel and then over the channel.
template <typename NewValue>
void filterRounds(Channel& channel, int rounds, OperatorScratch& scratch, NewValue newValue)
{
    for (int round = 0; round < rounds; ++round) {
        for (int y = 0; y < imageSide; ++y)
            for (int x = 0; x < imageSide; ++x)
                scratch.channel[std::size_t(pixelIndex(x, y))] = std::uint8_t(newValue(channel, x, y));
        channel = scratch.channel;
    }
}

} // namespace

void edgeDarken(Channel& channel, int p, OperatorScratch& scratch)
{
    filterRounds(channel, p, scratch, [](const Channel& o, int x, int y) {
        const int keep = 255 - (gradientSum(o, x, y) >> 1);
        // (keep * oneOver255) * O in double, truncated. oneOver255 is a hair
        // above 1/255, so a flat area (keep = 255) keeps its value exactly.
        return int(double(keep) * double(oneOver255) * double(at(o, x, y)));
    });
}

void softBlur(Channel& channel, int p, OperatorScratch& scratch)
{
    // Row by row with the wrapped neighbours of the two edge columns handled
    // apart: the straight loop over the inner columns is the hot spot of
    // start-up (programs ask for up to 100 rounds on each channel).
    for (int round = 0; round < p; ++round) {
        for (int y = 0; y < imageSide; ++y) {
            const std::uint8_t* up = channel.data() + pixelIndex(0, y - 1);
            const std::uint8_t* row = channel.data() + pixelIndex(0, y);
            const std::uint8_t* down = channel.data() + pixelIndex(0, y + 1);
            std::uint8_t* out = scratch.channel.data() + pixelIndex(0, y);
            const auto blurred = [&](int left, int x, int right) {
                return std::uint8_t((row[left] + row[right] + 4 * row[x] + up[x] + down[x]) >> 3);
            };
            out[0] = blurred(imageSide - 1, 0, 1);
            for (int x = 1; x < imageSide - 1; ++x)
                out[x] = std::uint8_t((row[x - 1] + row[x + 1] + 4 * row[x] + up[x] + down[x]) >> 3);
            out[imageSide - 1] = blurred(imageSide - 2, imageSide - 1, 0);
        }
        channel = scratch.channel;
    }
}

void sharpen(Channel& channel, int p, OperatorScratch& scratch)
{
    filterRounds(channel, p, scratch, [](const Channel& o, int x, int y) {
        // Each neighbour is quartered before it is subtracted, so the four
        // truncations add up: a flat 255 comes out at 2*255 - 4*63 = 258 -> 255.
        const int v = 2 * at(o, x, y) - (at(o, x + 1, y) >> 2) - (at(o, x - 1, y) >> 2) - (at(o, x, y + 1) >> 2) -
                      (at(o, x, y - 1) >> 2);
        return std::clamp(v, 0, 255);
    });
}

namespace {

// Mean of the window t = -(p/2) ... p - p/2 - 1 around each pixel along one
// axis; for even p the window reaches one pixel further back than forward.
// A running sum gives the same integers as summing each window afresh.
template <typename Index>
void boxBlur(Channel& channel, int p, OperatorScratch& scratch, Index index)
{
    if (p < 1)
        return; // a zero-length window has no mean; programs are checked against it
    const int back = p / 2;
    for (int line = 0; line < imageSide; ++line) {
        int sum = 0;
        for (int t = -back; t < p - back; ++t)
            sum += channel[std::size_t(index(t, line))];
        for (int along = 0; along < imageSide; ++along) {
            scratch.channel[std::size_t(index(along, line))] = std::uint8_t(sum / p);
            sum += channel[std::size_t(index(along + p - back, line))];
            sum -= channel[std::size_t(index(along - back, line))];
        }
    }
    channel = scratch.channel;
}

} // namespace

void blurX(Channel& channel, int p, OperatorScratch& scratch)
{
    boxBlur(channel, p, scratch, [](int along, int row) { return pixelIndex(along, row); });
}

void blurY(Channel& channel, int p, OperatorScratch& scratch)
{
    boxBlur(channel, p, scratch, [](int along, int column) { return pixelIndex(column, along); });
}

void emboss(Channel& channel, int p, OperatorScratch& scratch)
{
    for (int round = 0; round < p; ++round) {
        for (int y = 0; y < imageSide; ++y) {
            for (int x = 0; x < imageSide; ++x) {
                const int relief = at(channel, x + 1, y - 1) + at(channel, x + 1, y) + at(channel, x + 1, y + 1) -
                                   at(channel, x - 1, y - 1) - at(channel, x - 1, y) - at(channel, x - 1, y + 1) + 128;
                scratch.channel[std::size_t(pixelIndex(x, y))] = std::uint8_t(std::clamp(relief, 0, 255));
            }
        }
        overlay(channel, scratch.channel, 1);
    }
}

void edgeShade(Channel& channel, int p, OperatorScratch& scratch)
{
    filterRounds(channel, p, scratch, [](const Channel& o, int x, int y) {
        const int edge = std::min(2 * gradientSum(o, x, y), 255);
        // The factor is kept as a float; 0.0052083335 is 1/192 rounded to
        // single precision (the float nearest 1/192), so a flat area
        // brightens by 255/192 and the pinned textures keep their bytes.
        const float factor = float(double(255 - edge) * 0.0052083335);
        const double shaded = double(at(o, x, y)) * double(factor);
        return shaded >= 255.0 ? 255 : int(shaded);
    });
}

void edgeDetect(Channel& channel, int p, OperatorScratch& scratch)
{
    filterRounds(channel, p, scratch,
                 [](const Channel& o, int x, int y) { return std::min(gradientSum(o, x, y), 255); });
}

} // namespace texgen
