#pragma once
// The seven layer combiners, reached by index from the combine list of a
// texture program. All but smear work channel by channel: the destination is
// changed in place from the source at the same position (they may be the same
// channel). smear works on a whole layer and reads the source as directions.

#include "texgen/Channel.h"
#include "texgen/StepCost.h"

#include <array>
#include <cstddef>

namespace texgen {

void addSat(Channel& destination, const Channel& source, int p);   // p rounds of D = min(D + S, 255)
void subSat(Channel& destination, const Channel& source, int p);   // p rounds of D = max(D - S, 0)
void multiply(Channel& destination, const Channel& source, int p); // p rounds of D = (D * S) >> 8
void overlay(Channel& destination, const Channel& source, int p);  // p rounds: S < 128 darkens, S > 128 lightens
void copy(Channel& destination, const Channel& source, int p);     // D = S; p ignored
void stamp(Channel& destination, const Channel& source, int p);    // adds S, saturating, at p seeded random offsets

// Each pixel of layer becomes the mean of p pixels stepped one pixel length
// at a time along direction directions(x, y) (of 256 per turn), starting at
// itself. scratch receives the result before it is copied back. p >= 1.
void smear(RgbaBuffer& layer, const Channel& directions, int p, RgbaBuffer& scratch);

using ChannelCombinerFunction = void(Channel& destination, const Channel& source, int p);
using LayerCombinerFunction = void(RgbaBuffer& layer, const Channel& directions, int p, RgbaBuffer& scratch);
using ChannelCombiner = ChannelCombinerFunction*;
using LayerCombiner = LayerCombinerFunction*;

// Exactly one of the two functions is set: perChannel for combiners the
// channel bits of a step apply to, wholeLayer for smear, which ignores them.
// An entry is made from one function, not from pointers, and has no default:
// it cannot lack its handler or have two, and a table cannot leave one out.
struct CombinerEntry {
    constexpr CombinerEntry(const char* name, ChannelCombinerFunction& perChannel, std::uint8_t lowestParameter,
                            bool parameterCountsRounds)
        : name(name),
          perChannel(&perChannel),
          wholeLayer(nullptr),
          lowestParameter(lowestParameter),
          parameterCountsRounds(parameterCountsRounds)
    {
    }
    constexpr CombinerEntry(const char* name, LayerCombinerFunction& wholeLayer, std::uint8_t lowestParameter,
                            bool parameterCountsRounds)
        : name(name),
          perChannel(nullptr),
          wholeLayer(&wholeLayer),
          lowestParameter(lowestParameter),
          parameterCountsRounds(parameterCountsRounds)
    {
    }

    const char* name;
    ChannelCombiner perChannel;
    LayerCombiner wholeLayer;
    std::uint8_t lowestParameter; // a program's parameter byte must be at least this
    bool parameterCountsRounds;   // p whole passes (or samples, or stamps), not one
};

constexpr std::size_t combinerCount = 7;
// Indexed by the byte a program stores; indices from combinerCount on are empty.
extern const std::array<CombinerEntry, combinerCount> combiners;

// What each combiner costs, indexed as combiners: per channel, or per layer
// for smear (whose passes are its samples).
extern const std::array<StepCost, combinerCount> combinerCosts;

} // namespace texgen
