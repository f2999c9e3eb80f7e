#pragma once
// The song's nine instruments, synthesised from nothing but the fixed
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
    padMinorInstrument = 5, // a whole minor triad from one note
    leadInstrument = 6,
    pluckInstrument = 7,
    cymbalInstrument = 8,   // the crash, and choked higher up the open hat
    padMajorInstrument = 9, // a whole major triad
};
constexpr int instrumentCount = 9;

std::vector<Instrument> synthesiseInstruments();

} // namespace gensong
