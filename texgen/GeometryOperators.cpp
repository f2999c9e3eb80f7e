#include "texgen/GeometryOperators.h"

#include "texgen/TextureRand.h"

namespace texgen {

namespace {

// Fills the scratch channel with N(x, y) = O(source(x, y)), then copies it
// over the channel.
template <typename SourcePosition>
void remap(Channel& channel, OperatorScratch& scratch, SourcePosition source)
{
    for (int y = 0; y < imageSide; ++y) {
        for (int x = 0; x < imageSide; ++x) {
            const auto [sx, sy] = source(x, y);
            scratch.channel[std::size_t(pixelIndex(x, y))] = channel[std::size_t(pixelIndex(sx, sy))];
        }
    }
    channel = scratch.channel;
}

struct Position {
    int x;
    int y;
};

void quarterTurns(Channel& channel, int turns, OperatorScratch& scratch)
{
    for (int round = 0; round < turns; ++round)
        remap(channel, scratch, [](int x, int y) { return Position{255 - y, x}; });
}

} // namespace

void rotate90(Channel& channel, int p, OperatorScratch& scratch) { quarterTurns(channel, p % 4, scratch); }

void rotate90Back(Channel& channel, int p, OperatorScratch& scratch)
{
    quarterTurns(channel, (4 - p % 4) % 4, scratch);
}

void mirrorX(Channel& channel, int p, OperatorScratch& scratch)
{
    if ((p & 1) != 0)
        remap(channel, scratch, [](int x, int y) { return Position{255 - x, y}; });
}

void mirrorY(Channel& channel, int p, OperatorScratch& scratch)
{
    if ((p & 1) != 0)
        remap(channel, scratch, [](int x, int y) { return Position{x, 255 - y}; });
}

void scrollY(Channel& channel, int p, OperatorScratch& scratch)
{
    remap(channel, scratch, [p](int x, int y) { return Position{x, y + p}; });
}

void scrollYBack(Channel& channel, int p, OperatorScratch& scratch)
{
    remap(channel, scratch, [p](int x, int y) { return Position{x, y + 256 - p}; });
}

void scrollX(Channel& channel, int p, OperatorScratch& scratch)
{
    remap(channel, scratch, [p](int x, int y) { return Position{x + p, y}; });
}

void scrollXBack(Channel& channel, int p, OperatorScratch& scratch)
{
    remap(channel, scratch, [p](int x, int y) { return Position{x + 256 - p, y}; });
}

void pixelate(Channel& channel, int p, OperatorScratch& scratch)
{
    // Programs are checked to keep p within 0 ... 7; a larger p makes one
    // block of the whole image instead of shifting past the width of int.
    const int mask = unsigned(p) < 8 ? (255 << p) & 255 : 0;
    remap(channel, scratch, [mask](int x, int y) { return Position{x & mask, y & mask}; });
}

void scatter(Channel& channel, int p, OperatorScratch& scratch)
{
    // Seeded afresh on every call, so the offsets are the same each time.
    // Two draws per pixel in row-major order, row offset first.
    textureSrand(0);
    remap(channel, scratch, [p](int x, int y) {
        const int dy = ((16383 - textureRand()) * p) / 16383;
        const int dx = ((16383 - textureRand()) * p) / 16383;
        return Position{x + dx, y + dy};
    });
}

} // namespace texgen
