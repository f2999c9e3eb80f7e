#pragma once
// What a step of texture generation costs, in microseconds of one core of the
// machine the tables were measured on (bench/texgen_costs.cpp: a 2.6 GHz x86-64
// core, optimised build). Only the ratios matter to callers that bound work;
// the unit makes the estimate readable as time.

#include <cstdint>

namespace texgen {

struct StepCost {
    std::uint32_t perCall; // once for each channel (or layer) the step runs on
    std::uint32_t perPass; // times the passes: p rounds, stamps or samples, else 1
};

} // namespace texgen
