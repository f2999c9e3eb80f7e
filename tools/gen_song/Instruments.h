#pragma once
// The song's eight instruments, synthesised from nothing but the fixed
// noise seed and the numbers in Instruments.cpp.

#include "SongModule.h"

#include <vector>

namespace gensong {

// Instrument numbers as the patterns use them (1-based, as in XM cells).
enum InstrumentNumber : std::uint8_t {
    kickInstrument = 1,
    snareInstrument = 2,
    hatInstrument = 3,
    bassInstrument = 4,
    padInstrument = 5,
    leadInstrument = 6,
    pluckInstrument = 7,
    crashInstrument = 8,
};
constexpr int instrumentCount = 8;

std::vector<Instrument> synthesiseInstruments();

} // namespace gensong
