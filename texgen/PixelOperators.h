#pragma once
// The table of pixel operators, indexed by the byte a texture program stores.
// The order is part of the program format.

#include "texgen/Channel.h"
#include "texgen/StepCost.h"

#include <array>
#include <cstddef>

namespace texgen {

using PixelOperator = void (*)(Channel& channel, int p, OperatorScratch& scratch);

struct PixelOperatorEntry {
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
