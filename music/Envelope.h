#pragma once
// Volume and panning envelopes: the points an instrument carries, the state a
// channel keeps while one runs, and the two ways it moves (a tick forward,
// or a jump to a position by effect L).

#include "music/XmFormat.h"

#include <array>
#include <cstdint>

namespace music {

constexpr int envelopePointCount = 12;

struct EnvelopePoint {
    std::uint16_t x = 0; // ticks
    std::uint16_t y = 0; // 0..64
};

using Envelope = std::array<EnvelopePoint, envelopePointCount>;

// An instrument's envelope as the steps below read it. The loader keeps the
// count at 12 or below and the sustain and loop points inside it.
struct EnvelopeShape {
    const Envelope& points;
    int count;
    int sustain;
    int loopStart;
    int loopEnd;
    std::uint8_t flags; // envelopeFlag bits
};

// One channel's place in one envelope.
struct EnvelopeState {
    std::int32_t position = 0;   // ticks
    std::int32_t pointIndex = 0; // the point the running segment heads for
    std::int32_t value16_16 = 0;
    std::int32_t output = 0;     // 0..64 (panning: 32 = centre)
    std::int32_t slope16_16 = 0; // per tick
    bool finished = false;
};

// Back to the first point, reading output until the first tick runs. The
// value is left as it was: the first tick sets it.
void restartEnvelope(EnvelopeState& envelope, std::int32_t output);

// One tick. False when it holds (sustain, last point): then neither its
// position moves nor is an update flag due.
bool advanceEnvelope(EnvelopeState& envelope, const EnvelopeShape& shape, bool keyOff);

// Effect L: puts the envelope at tick position, inside the segment that
// holds it (finished past the last point).
void setEnvelopePosition(EnvelopeState& envelope, const EnvelopeShape& shape, int position);

} // namespace music
