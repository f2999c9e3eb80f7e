#pragma once
// What a step of texture generation costs, in microseconds of one core of the
// machine the tables were measured on (bench/texgen_costs.cpp: a 2.6 GHz x86-64
// core, optimised build). Only the ratios matter to callers that bound work;
// the unit makes the estimate readable as time.

#include <array>
#include <cstddef>
#include <cstdint>

namespace texgen {

struct StepCost {
    std::uint32_t perCall; // once for each channel (or layer) the step runs on
    std::uint32_t perPass; // times the passes: p rounds, stamps or samples, else 1
};

// Whether every step of a cost table costs something: a measurement left
// out as zero would let any program of that step past the time limit.
template <std::size_t count>
constexpr bool everyStepCosts(const std::array<StepCost, count>& costs)
{
    for (const StepCost& cost : costs)
        if (cost.perCall == 0 && cost.perPass == 0)
            return false;
    return true;
}

} // namespace texgen
