#pragma once
// Small helpers for tests that run operators and combiners on whole planes.

#include "texgen/Channel.h"

#include <cstdint>
#include <memory>

// Planes live on the heap: an OperatorScratch alone is 320 KiB.
struct Planes {
    std::unique_ptr<texgen::Channel> channel = std::make_unique<texgen::Channel>();
    std::unique_ptr<texgen::Channel> source = std::make_unique<texgen::Channel>();
    std::unique_ptr<texgen::OperatorScratch> scratch = std::make_unique<texgen::OperatorScratch>();
};

template <typename Value>
void fillChannel(texgen::Channel& channel, Value value)
{
    for (int y = 0; y < texgen::imageSide; ++y)
        for (int x = 0; x < texgen::imageSide; ++x)
            channel[std::size_t(texgen::pixelIndex(x, y))] = std::uint8_t(value(x, y));
}

inline int valueAt(const texgen::Channel& channel, int x, int y)
{
    return channel[std::size_t(texgen::pixelIndex(x, y))];
}

// A busy, non-symmetric pattern: every pixel differs from its neighbours.
inline int busyPattern(int x, int y) { return (x * 7 + y * 13 + ((x * y) >> 3)) & 255; }

#include <string_view>
#include <vector>

// Program bytes from hex digits; spaces are for reading only.
inline std::vector<std::uint8_t> hexBytes(std::string_view hex)
{
    std::vector<std::uint8_t> bytes;
    int pending = -1;
    for (char c : hex) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            continue;
        if (pending < 0) {
            pending = digit;
        } else {
            bytes.push_back(std::uint8_t(pending << 4 | digit));
            pending = -1;
        }
    }
    return bytes;
}

// The worked example: one RadialQuadratic layer (p1 = 150) from white to black.
constexpr std::string_view whiteSpotProgram = "01 00 03 96 02 00 00 FF FF FF FF 00 00 00 00 00 00 00";
