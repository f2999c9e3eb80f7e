#include "texgen/ToneOperators.h"

#include <algorithm>

namespace texgen {

void brighten(Channel& channel, int p, OperatorScratch&)
{
    for (std::uint8_t& v : channel)
        v = std::uint8_t(std::min(v + p, 255));
}

void darken(Channel& channel, int p, OperatorScratch&)
{
    for (std::uint8_t& v : channel)
        v = std::uint8_t(std::max(v - p, 0));
}

void contrastUp(Channel& channel, int p, OperatorScratch&)
{
    for (std::uint8_t& v : channel) {
        // Arithmetic shift: negative distances round toward minus infinity.
        const int scaled = ((p + 64) * (v - 128) * 2) >> 7;
        v = std::uint8_t(std::clamp(scaled, -128, 127) + 128);
    }
}

void contrastDown(Channel& channel, int p, OperatorScratch&)
{
    for (std::uint8_t& v : channel) {
        // Division truncates toward zero, unlike contrastUp's shift, so the
        // two are inverses only roughly.
        const int scaled = ((v - 128) * 128) / (2 * p + 128);
        v = std::uint8_t(std::clamp(scaled, -128, 127) + 128);
    }
}

void invert(Channel& channel, int p, OperatorScratch&)
{
    if ((p & 1) == 0)
        return;
    for (std::uint8_t& v : channel)
        v = std::uint8_t(255 - v);
}

void posterize(Channel& channel, int p, OperatorScratch&)
{
    // Programs are checked to keep p within 0 ... 7; a larger p clears every
    // bit instead of shifting past the width of int.
    const int mask = unsigned(p) < 8 ? (255 << p) & 255 : 0;
    for (std::uint8_t& v : channel)
        v = std::uint8_t(v & mask);
}

void clearChannel(Channel& channel, int, OperatorScratch&) { channel.fill(0); }

} // namespace texgen
