#pragma once
// Texture programs: the byte strings that describe each generated image.
//
//   L, then L layer records:
//     slot (0-5), kind (0-5), kind parameters (kind 0: p0-p6; kind 1: p1 p2;
//     kinds 2-4: p1; kind 5: p0), stop count n (2-16), n stops of position,
//     A, R, G, B, operator count m, m operator indices, m flags, m parameters
//   combine count c, c combiner indices, c flags, c parameters,
//     c layer bytes (destination layer << 4 | source layer)
//   final count f, f operator indices, f flags, f parameters
//
// Flags: bit 7 enables a step; bits 2, 1, 0 pick red, green, blue.
//
// A program is untrusted until readProgram has accepted it: every count must
// stay inside the bytes given, and every index, slot, kind and parameter
// inside the limits its stage can run with.

#include "texgen/Gradient.h"
#include "texgen/LayerPattern.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace texgen {

constexpr int layerSlotCount = 6;

constexpr std::uint8_t stepEnabled = 0x80;
constexpr std::uint8_t stepRed = 0x04;
constexpr std::uint8_t stepGreen = 0x02;
constexpr std::uint8_t stepBlue = 0x01;

struct OperatorStep {
    std::uint8_t operatorIndex;
    std::uint8_t flags;
    std::uint8_t parameter;
};

struct OperatorList {
    std::uint8_t count = 0;
    std::array<OperatorStep, 256> steps{};
};

struct CombineStep {
    std::uint8_t combinerIndex;
    std::uint8_t flags;
    std::uint8_t parameter;
    std::uint8_t destinationLayer; // 0 ... 5
    std::uint8_t sourceLayer;      // 0 ... 5
};

struct CombineList {
    std::uint8_t count = 0;
    std::array<CombineStep, 256> steps{};
};

// What a program says about one layer; the defaults give an all-black layer.
struct LayerRecipe {
    LayerPattern pattern;
    Gradient gradient;
    OperatorList operators;
};

// Everything a program sets. A program overwrites only what it names.
struct TextureRecipe {
    std::uint8_t layerCount = 0;
    std::array<LayerRecipe, layerSlotCount> layers{};
    CombineList combineList;
    OperatorList finalList;
};

// Where and why a program was refused.
struct ProgramFault {
    std::size_t offset = 0; // byte offset of the offending field
    std::string message;
};

// Applies program to recipe. Returns the number of bytes the program's counts
// delimit (bytes after them are not read), or 0 when the program is refused;
// then fault says why and recipe may be partly written.
std::size_t readProgram(std::span<const std::uint8_t> program, TextureRecipe& recipe, ProgramFault& fault);

// readProgram on a scratch recipe: the length, or 0 and fault.
std::size_t checkProgram(std::span<const std::uint8_t> program, ProgramFault& fault);

// What generating recipe costs, in the microseconds of StepCost (time on the
// machine the step costs were measured on): the six fills, every enabled step
// by its operator's or combiner's cost, and the copying between the stages.
// A valid program can ask for hours of work; a caller running untrusted
// programs can refuse beyond a limit. The heaviest scene program is
// estimated at about a tenth of a second.
std::uint64_t estimateBuildMicroseconds(const TextureRecipe& recipe);

// The parts of that estimate, which the generator reports its progress in:
// one operator or combine step (0 when disabled or out of range), and the
// copying and packing of the stages.
std::uint64_t operatorStepCost(const OperatorStep& step);
std::uint64_t combineStepCost(const CombineStep& step);
constexpr std::uint64_t stageCopyingCost = 340;

} // namespace texgen
