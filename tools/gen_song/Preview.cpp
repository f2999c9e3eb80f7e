/*
 * Renders a Module to interleaved 16-bit stereo by walking every order's pattern row by row and
 * tick by tick, straight through with no jumps. On each tick every channel reads its cell (on tick
 * 0 only), then advances its envelope, fadeout, effects and auto-vibrato in Channel. apply then
 * copies the result into that channel's Voice as a trigger, target gains and a playback step. Only
 * after all channels are updated are samplesPerTick frames mixed from the Voices, so every change
 * lands on a tick boundary. Channel keeps the score state that persists between rows; Voice keeps
 * only what the mixer needs per frame.
 */
#include "Preview.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gensong {
namespace {

// The mixer's view of one channel: a fractional read position advanced by step each frame, and
// gains that glide from left/right to the targets over rampFrames frames, so a volume or panning
// change never jumps.
struct Voice {
    const Instrument* instrument = nullptr;
    double position = 0.0;
    double step = 0.0;
    bool playing = false;
    float left = 0, right = 0;           // current gains
    float targetLeft = 0, targetRight = 0;
    float stepLeft = 0, stepRight = 0;
    int rampFrames = 0;
};

struct Channel {
    int instrument = -1;
    int note = 0; // 0-based
    int period = 0;
    int volume = 0;
    int panning = 128;
    bool keyOff = false;
    // 65536 is full level; it only falls, tick by tick, after key-off.
    int fadeout = 65536;
    // volume envelope
    int envelopeTick = 0;
    int envelopeIndex = 0;
    int envelopeValue = 0; // 16.16
    int envelopeSlope = 0;
    int envelopeOutput = 64;
    bool envelopeFinished = false;
    int autoVibratoPhase = 0;
    int autoVibratoSweep = 0;
    int vibratoDelta = 0;
    std::uint8_t slideMemory = 0;
    std::uint8_t retrigMemory = 0;
    // Effect 9's remembered offset in frames; pendingOffset carries it to the next trigger only
    // and is cleared there.
    int sampleOffset = 0;
    int pendingOffset = 0;
    bool trigger = false;
};

// 8-bit frames are scaled by 256 into the 16-bit range, so both kinds mix alike. An index past the
// end reads as 0, so interpolating from a one-shot sample's last frame fades to silence.
double sampleValue(const Instrument& ins, std::size_t i)
{
    if (!ins.frames16.empty())
        return i < ins.frames16.size() ? ins.frames16[i] : 0.0;
    return i < ins.frames8.size() ? ins.frames8[i] * 256.0 : 0.0;
}

// On the tick that matches the current point, the slope to the next point is set in 16.16 and the
// index moves on; between points the value climbs by that slope. With points {0,40},{10,64} the
// slope is 24×65536/10 = 157286, so tick 9 outputs (40×65536 + 9×157286) >> 16 = 61, and tick 10,
// the last point, outputs 64 and finishes.
void advanceEnvelope(Channel& c, const Envelope& e)
{
    const auto& p = e.points;
    if (c.envelopeIndex < int(p.size())) {
        if (p[std::size_t(c.envelopeIndex)].tick == c.envelopeTick) {
            const int i = c.envelopeIndex;
            // The last point is checked before sustain, so an envelope whose sustain is its last
            // point ends there at that value.
            if (i == int(p.size()) - 1) {
                c.envelopeOutput = p[std::size_t(i)].value;
                c.envelopeFinished = true;
                return;
            }
            // Returning here skips the tick increment, so each later tick lands on this same point
            // again until key-off, and the envelope then resumes from it.
            if (e.sustainPoint == i && !c.keyOff) {
                c.envelopeOutput = p[std::size_t(i)].value;
                return;
            }
            const int dx = p[std::size_t(i + 1)].tick - p[std::size_t(i)].tick;
            const int dy = p[std::size_t(i + 1)].value - p[std::size_t(i)].value;
            c.envelopeSlope = dx == 0 ? 0 : dy * 65536 / dx;
            c.envelopeValue = p[std::size_t(i)].value * 65536;
            c.envelopeIndex += 1;
        } else {
            c.envelopeValue += c.envelopeSlope;
        }
    }
    c.envelopeOutput = c.envelopeValue >> 16;
    c.envelopeTick += 1;
}

// Volume change for retrigger types 0..15: types 6, 7, 14 and 15 scale, the rest add from the
// table. Type 2 takes 40 to 38; type 15 takes 40 to 80, which the caller clamps to 64.
int retrigVolume(int type, int v)
{
    static constexpr std::array<int, 16> add = {0, -1, -2, -4, -8, -16, 0, 0, 0, 1, 2, 4, 8, 16, 0, 0};
    switch (type) {
    case 6: return v * 2 / 3;
    case 7: return v / 2;
    case 14: return v * 3 / 2;
    case 15: return v * 2;
    default: return v + add[std::size_t(type)];
    }
}

} // namespace

std::vector<std::int16_t> renderPreview(const Module& module, int rate, unsigned channelMask)
{
    constexpr int channels = channelCount;
    std::array<Channel, channels> ch{};
    std::array<Voice, channels> voice{};
    // A tick lasts 2.5 / BPM seconds: at 44100 Hz and 138 BPM that is 44100 × 5 / 276 ≈ 798.9,
    // truncated to 798 frames.
    const int samplesPerTick = int(rate * (1000.0 / (module.defaultBpm * 2.0 / 5.0)) / 1000.0);
    const int speed = module.defaultSpeed;
    // 128 frames at 44100 Hz, scaled for other rates, so at 44100 Hz a ramp ends well inside a
    // 798-frame tick.
    const int rampLength = rate * 128 / 44100;
    std::vector<std::int16_t> out;

    auto apply = [&](int i) {
        Channel& c = ch[std::size_t(i)];
        Voice& v = voice[std::size_t(i)];
        if (c.instrument < 0 || c.instrument >= int(module.instruments.size()))
            return;
        const Instrument& ins = module.instruments[std::size_t(c.instrument)];
        // A trigger restarts at the pending offset if it lies before the loop end (or the sample
        // end when not looping), otherwise at frame 0. Gains start at 0, so the attack ramps in.
        if (c.trigger) {
            v.instrument = &ins;
            const std::size_t end = ins.loop == LoopKind::forward ? ins.loopStart + ins.loopLength : ins.frameCount();
            v.position = std::size_t(c.pendingOffset) < end ? c.pendingOffset : 0;
            c.pendingOffset = 0;
            v.playing = true;
            v.left = v.right = 0;
            v.rampFrames = 0;
        }
        // With envelope 64, volume 64 and no fade, finalVolume comes to 127; each factor lowers it
        // linearly.
        const double a = double(c.envelopeOutput) * std::clamp(c.volume, 0, 64) * c.fadeout * 64.0;
        const int finalVolume = int(a * 7.4214767664670944e-09);
        // Panning splits that level between the sides: at panning 128 and volume 127, each side
        // gets 63/255.
        v.targetLeft = float(finalVolume * (255 - c.panning) / 255) / 255.0f;
        v.targetRight = float(finalVolume * c.panning / 255) / 255.0f;
        // The ramp restarts toward the new targets on every tick, even when they are unchanged.
        v.stepLeft = (v.targetLeft - v.left) / float(rampLength);
        v.stepRight = (v.targetRight - v.right) / float(rampLength);
        v.rampFrames = rampLength;
        // Period units are 1/64 semitone. The 0-based note 48 with relative note 0 and finetune 0
        // gives period 4608 and so 8363 Hz, and each semitone up lowers the period by 64;
        // vibratoDelta adds pitch in the same units.
        const int period = 7680 - (c.note + ins.relativeNote) * 64 - ins.finetune / 2;
        const double frequency = 8363.0 * std::exp2((4608.0 - period + c.vibratoDelta) / 768.0);
        v.step = frequency / rate;
    };

    for (std::size_t order = 0; order < module.orders.size(); ++order) {
        const Pattern& pattern = module.patterns[module.orders[order]];
        for (int row = 0; row < rowsPerPattern; ++row) {
            for (int tick = 0; tick < speed; ++tick) {
                for (int i = 0; i < channels; ++i) {
                    Channel& c = ch[std::size_t(i)];
                    const Cell& cell = pattern.at(row, i);
                    // trigger and vibratoDelta hold for one tick only: only a tick-0 note or a
                    // retrigger sets trigger, and auto-vibrato rebuilds the offset each tick.
                    c.trigger = false;
                    c.vibratoDelta = 0;
                    const Instrument* ins = c.instrument >= 0 ? &module.instruments[std::size_t(c.instrument)] : nullptr;
                    if (tick == 0) {
                        if (cell.instrument)
                            c.instrument = cell.instrument - 1;
                        ins = c.instrument >= 0 ? &module.instruments[std::size_t(c.instrument)] : nullptr;
                        if (cell.note && cell.note != keyOffNote) {
                            c.note = cell.note - 1;
                            c.trigger = true;
                        }
                        // An instrument number resets volume, panning, envelope, key-off and
                        // fadeout even without a note, restoring its level without restarting the
                        // sample.
                        if (cell.instrument && ins) {
                            c.volume = ins->volume;
                            c.panning = ins->panning;
                            c.envelopeTick = c.envelopeIndex = c.envelopeValue = c.envelopeSlope = 0;
                            c.envelopeOutput = 64;
                            c.envelopeFinished = false;
                            c.keyOff = false;
                            c.fadeout = 65536;
                            c.autoVibratoPhase = c.autoVibratoSweep = 0;
                        }
                        const int vc = cell.volume;
                        // Volume column values 0x10..0x50 set the volume to 0..64; 0x8x and 0x9x
                        // slide it down or up once, on tick 0 only.
                        if (vc >= 0x10 && vc <= 0x50)
                            c.volume = vc - 0x10;
                        else if ((vc & 0xF0) == 0x80)
                            c.volume = std::max(0, c.volume - (vc & 15));
                        else if ((vc & 0xF0) == 0x90)
                            c.volume = std::min(64, c.volume + (vc & 15));
                        if (cell.note == keyOffNote)
                            c.keyOff = true;
                    }
                    if (ins) {
                        // An envelope needs at least two points; without one, key-off cuts the
                        // voice at once by zeroing the output.
                        const bool envelopeOn = ins->volumeEnvelope.points.size() >= 2;
                        if (envelopeOn && !c.envelopeFinished)
                            advanceEnvelope(c, ins->volumeEnvelope);
                        else if (!envelopeOn && c.keyOff)
                            c.envelopeOutput = 0;
                        // An instrument fadeout of 1024 takes 65536 down by 2048 a tick, reaching
                        // zero 32 ticks after key-off.
                        if (c.keyOff)
                            c.fadeout = std::max(0, c.fadeout - ins->fadeout * 2);
                    }
                    const std::uint8_t p = cell.parameter;
                    switch (cell.effect) {
                    case 0x08:
                        if (tick == 0)
                            c.panning = p;
                        break;
                    case 0x09:
                        // The offset is in units of 256 frames and reused when the parameter is 0;
                        // it only takes effect with a note on the same row.
                        if (tick == 0) {
                            if (p)
                                c.sampleOffset = p * 256;
                            if (cell.note && cell.note != keyOffNote)
                                c.pendingOffset = c.sampleOffset;
                        }
                        break;
                    // On ticks after 0, the remembered parameter raises the volume by its high
                    // nibble if that nibble is set, otherwise lowers it by its low nibble.
                    case 0x0A:
                        if (tick == 0) {
                            if (p)
                                c.slideMemory = p;
                        } else if (c.slideMemory >> 4) {
                            c.volume = std::min(64, c.volume + (c.slideMemory >> 4));
                        } else {
                            c.volume = std::max(0, c.volume - (c.slideMemory & 15));
                        }
                        break;
                    case 0x0E:
                        // ECx sets the volume to 0 on tick x; x = 0 never cuts.
                        if ((p >> 4) == 0xC && tick != 0 && tick == (p & 15))
                            c.volume = 0;
                        break;
                    case 0x1B:
                        if (tick == 0) {
                            if (p)
                                c.retrigMemory = p;
                        } else if ((c.retrigMemory & 15) && tick % (c.retrigMemory & 15) == 0) {
                            c.volume = std::clamp(retrigVolume(c.retrigMemory >> 4, c.volume), 0, 64);
                            c.trigger = true;
                        }
                        break;
                    default:
                        break;
                    }
                    if (ins && ins->vibratoDepth) {
                        // The sine of the phase over 256 steps, times 64 and the depth, is scaled
                        // by sweep/vibratoSweep while it fades in, then shifted >> 6 into period
                        // units. Depth 6 at phase 64 adds 6, or 6/64 semitone; a rate of 14 goes
                        // round in about 18 ticks.
                        int vib = int(std::sin(c.autoVibratoPhase * 2 * 3.141592 / 256) * 64) * ins->vibratoDepth;
                        if (ins->vibratoSweep)
                            vib = vib * c.autoVibratoSweep / ins->vibratoSweep;
                        c.vibratoDelta += vib >> 6;
                        c.autoVibratoSweep = std::min<int>(c.autoVibratoSweep + 1, ins->vibratoSweep);
                        c.autoVibratoPhase = (c.autoVibratoPhase + ins->vibratoRate) & 255;
                    }
                    // apply runs on every tick, not only on triggers, so envelope, fadeout and
                    // vibrato reach the voice tick by tick.
                    apply(i);
                }
                for (int f = 0; f < samplesPerTick; ++f) {
                    float left = 0, right = 0;
                    for (int vi = 0; vi < channels; ++vi) {
                        Voice& v = voice[std::size_t(vi)];
                        // A channel outside the mask is skipped entirely, ramp and position
                        // included, so it is never heard.
                        if (!v.playing || !(channelMask & (1u << vi)))
                            continue;
                        const Instrument& ins = *v.instrument;
                        const auto i = std::size_t(v.position);
                        const double frac = v.position - double(i);
                        std::size_t next = i + 1;
                        // Linear interpolation; at the loop's last frame the next frame is the
                        // loop start, so the loop joins without a step.
                        if (ins.loop == LoopKind::forward && next >= ins.loopStart + ins.loopLength)
                            next = ins.loopStart;
                        const double s = sampleValue(ins, i) + (sampleValue(ins, next) - sampleValue(ins, i)) * frac;
                        if (v.rampFrames > 0) {
                            v.left += v.stepLeft;
                            v.right += v.stepRight;
                            if (--v.rampFrames == 0) {
                                v.left = v.targetLeft;
                                v.right = v.targetRight;
                            }
                        }
                        left += float(s) * v.left;
                        right += float(s) * v.right;
                        v.position += v.step;
                        // Subtracting loopLength keeps the fractional position, and the while loop
                        // also copes with a step longer than the loop.
                        if (ins.loop == LoopKind::forward) {
                            while (v.position >= ins.loopStart + ins.loopLength)
                                v.position -= ins.loopLength;
                        } else if (v.position >= double(ins.frameCount())) {
                            v.playing = false;
                        }
                    }
                    // Sums are in 16-bit sample units; rounding and clamping make loud overlapping
                    // voices saturate instead of wrapping.
                    out.push_back(std::int16_t(std::clamp(std::nearbyint(left), -32768.0f, 32767.0f)));
                    out.push_back(std::int16_t(std::clamp(std::nearbyint(right), -32768.0f, 32767.0f)));
                }
            }
        }
    }
    return out;
}

} // namespace gensong
