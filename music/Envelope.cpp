/*
 * Moves a channel's envelope through an instrument's points in 16.16 fixed point: restartEnvelope
 * rewinds it, advanceEnvelope steps it one tick and setEnvelopePosition jumps it to a tick. Both
 * movers enter segments through enterSegment and leave pointIndex at the point the segment heads
 * for, and advanceEnvelope compares that point's x with position to know when the point is
 * reached.
 */
#include "music/Envelope.h"

namespace music {

namespace {

// Enters the segment from p0 to p1, ticksIn ticks past p0: the slope per tick
// in 16.16, truncated (0 for two points at one tick), and the value reached.
void enterSegment(EnvelopeState& envelope, const EnvelopePoint& p0, const EnvelopePoint& p1, int ticksIn)
{
    envelope.slope16_16 = p1.x == p0.x ? 0 : ((int(p1.y) - int(p0.y)) * 65536) / (int(p1.x) - int(p0.x));
    // Example: from (0, 64) to (10, 0) the slope is -4194304 / 10 = -419430, so one tick in the
    // value is 3774874 and the output 57.
    envelope.value16_16 = p0.y * 65536 + envelope.slope16_16 * ticksIn;
}

} // namespace

void restartEnvelope(EnvelopeState& envelope, std::int32_t output)
{
    envelope.output = output;
    envelope.pointIndex = 0;
    envelope.position = 0;
    envelope.slope16_16 = 0;
    envelope.finished = false;
}

bool advanceEnvelope(EnvelopeState& envelope, const EnvelopeShape& shape, bool keyOff)
{
    if (envelope.pointIndex < shape.count) {
        // A point is reached only when position equals its x exactly; between points the slope is
        // added once per tick.
        if (shape.points[std::size_t(envelope.pointIndex)].x == envelope.position) {
            if ((shape.flags & envelopeFlag::loop) && envelope.pointIndex == shape.loopEnd) {
                envelope.pointIndex = shape.loopStart;
                envelope.position = shape.points[std::size_t(shape.loopStart)].x;
            }
            const EnvelopePoint& p0 = shape.points[std::size_t(envelope.pointIndex)];
            if (envelope.pointIndex == shape.count - 1) {
                envelope.output = p0.y;
                envelope.finished = true;
                return false;
            }
            // This hold returns before position moves, so the same point is checked again on each
            // tick until key-off.
            if ((shape.flags & envelopeFlag::sustain) && envelope.pointIndex == shape.sustain && !keyOff) {
                envelope.output = p0.y;
                return false;
            }
            enterSegment(envelope, p0, shape.points[std::size_t(envelope.pointIndex) + 1], 0);
            envelope.pointIndex += 1;
        } else {
            envelope.value16_16 += envelope.slope16_16;
        }
    }
    envelope.output = envelope.value16_16 >> 16;
    envelope.position += 1;
    return true;
}

void setEnvelopePosition(EnvelopeState& envelope, const EnvelopeShape& shape, int position)
{
    // j ends at the segment whose end x is at or past position: with points at 0, 10 and 20,
    // position 15 gives j = 1 and position 10 gives j = 0.
    int j = 0;
    // The count is at most 12, so point j + 1 is read only while it exists.
    while (j + 1 < envelopePointCount && position > shape.points[std::size_t(j) + 1].x && j < shape.count)
        ++j;
    envelope.pointIndex = j;
    if (j >= shape.count - 1) {
        envelope.output = shape.points[std::size_t(shape.count - 1)].y;
        envelope.finished = true;
        return;
    }
    envelope.finished = false;
    envelope.position = position;
    const EnvelopePoint& p0 = shape.points[std::size_t(j)];
    enterSegment(envelope, p0, shape.points[std::size_t(j) + 1], position - p0.x);
    envelope.output = envelope.value16_16 >> 16;
    envelope.pointIndex = j + 1;
}

} // namespace music
