#pragma once
// The table of pixel operators, indexed by the byte a texture program stores.
// The order is part of the program format.

#include "texgen/Channel.h"
#include "texgen/StepCost.h"

#include <array>
#include <cstddef>

namespace texgen {

using PixelOperatorFunction = void(Channel& channel, int p, OperatorScratch& scratch);
using PixelOperator = PixelOperatorFunction*;

struct PixelOperatorEntry {
    // Made from a function, not a pointer, and with no default: an entry
    // cannot lack its handler and a table cannot leave an entry out.
    constexpr PixelOperatorEntry(const char* name, PixelOperatorFunction& apply, std::uint8_t lowestParameter,
                                 std::uint8_t highestParameter, bool parameterCountsRounds)
        : name(name),
          apply(&apply),
          lowestParameter(lowestParameter),
          highestParameter(highestParameter),
          parameterCountsRounds(parameterCountsRounds)
    {
    }

    const char* name;
    PixelOperator apply;
    std::uint8_t lowestParameter;  // a program's parameter byte must lie in
    std::uint8_t highestParameter; // lowestParameter ... highestParameter
    bool parameterCountsRounds;    // p whole passes over the channel, not one
};

constexpr std::size_t pixelOperatorCount = 27;
// Indices from pixelOperatorCount on are empty and never named by a valid program.
extern const std::array<PixelOperatorEntry, pixelOperatorCount> pixelOperators;

// What each operator costs on one channel, indexed as pixelOperators. An
// operator whose work does not depend on p is timed at its dearest p.
extern const std::array<StepCost, pixelOperatorCount> pixelOperatorCosts;

} // namespace texgen
