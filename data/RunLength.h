#pragma once
// Run-length packing of the large 2D art (font and bulb at four times their
// size): mostly long runs of empty or full intensity with anti-aliased edges
// between them, which this keeps to a tenth of their bytes or less. The
// generators in tools/ pack; the scenes unpack once, as they are made.
//
// A control byte c < 128 is followed by c + 1 bytes taken as they are; a
// control byte c >= 128 by one byte repeated c - 126 times (2 to 129).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace data {

inline std::vector<std::uint8_t> packRuns(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> packed;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t run = 1;
        while (i + run < bytes.size() && run < 129 && bytes[i + run] == bytes[i])
            ++run;
        if (run >= 2) {
            packed.push_back(std::uint8_t(run + 126));
            packed.push_back(bytes[i]);
            i += run;
            continue;
        }
        // Bytes as they are, up to the next pair of equal ones.
        std::size_t literal = 1;
        while (i + literal < bytes.size() && literal < 128 &&
               !(i + literal + 1 < bytes.size() && bytes[i + literal] == bytes[i + literal + 1]))
            ++literal;
        packed.push_back(std::uint8_t(literal - 1));
        packed.insert(packed.end(), bytes.begin() + std::ptrdiff_t(i), bytes.begin() + std::ptrdiff_t(i + literal));
        i += literal;
    }
    return packed;
}

// Fills out exactly; false (out partly written) when packed is cut short,
// runs past out's end or leaves part of it unfilled.
inline bool unpackRuns(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out)
{
    std::size_t from = 0;
    std::size_t to = 0;
    while (from < packed.size()) {
        const unsigned control = packed[from++];
        if (control < 128) {
            const std::size_t count = control + 1;
            if (from + count > packed.size() || to + count > out.size())
                return false;
            for (std::size_t k = 0; k < count; ++k)
                out[to++] = packed[from++];
        } else {
            const std::size_t count = control - 126;
            if (from >= packed.size() || to + count > out.size())
                return false;
            const std::uint8_t value = packed[from++];
            for (std::size_t k = 0; k < count; ++k)
                out[to++] = value;
        }
    }
    return to == out.size();
}

} // namespace data
