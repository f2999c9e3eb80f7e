#include "Instruments.h"

#include "Synth.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

// Each sample's volume and panning are the ones its notes use most, so those
// notes need no volume column or effect 8 (see dropRedundantSettings).

namespace gensong {
namespace {

// Pitched samples hold whole cycles of `cycleFrames` frames, a power of two.
// Played at pattern note N, the player steps through them at
// 8363 × 2^((N − 49 + relative)/12 + finetune/1536) frames per second; for the
// pitch to be 440 × 2^((N − 58)/12) Hz that needs
// relative + finetune/128 = 12 × log2(440 × cycleFrames / 8363) − 9,
// which is (log2(cycleFrames) − 5) × 12 semitones and 2.41/128 more:
// relative = 12 × (log2(cycleFrames) − 5), finetune = 2.
constexpr std::int8_t tunedFinetune = 2;
constexpr std::int8_t relativeNoteForCycle(int cycleFrames)
{
    int octaves = 0;
    for (int frames = 32; frames < cycleFrames; frames *= 2)
        ++octaves;
    for (int frames = 32; frames > cycleFrames; frames /= 2)
        --octaves;
    return std::int8_t(12 * octaves);
}
static_assert(relativeNoteForCycle(32) == 0 && relativeNoteForCycle(128) == 24 && relativeNoteForCycle(16) == -12);

// Drums are played at C-4, where relative note r gives 8363 × 2^(r/12) frames per second.
double drumRate(int relativeNote) { return 8363.0 * pow2(double(relativeNote) / 12.0); }

// Every instrument is one sample, named like it, that every note plays.
Instrument oneSample(std::string name, xm::Sample sample)
{
    Instrument ins;
    ins.name = name;
    sample.name = std::move(name);
    ins.samples.push_back(std::move(sample));
    return ins;
}

xm::Sample eightBit(const std::vector<std::int8_t>& frames)
{
    xm::Sample s;
    s.sixteenBit = false;
    s.values.reserve(frames.size());
    for (std::int8_t f : frames)
        s.values.push_back(std::int16_t(f * 256));
    return s;
}

xm::Sample sixteenBit(std::vector<std::int16_t> frames)
{
    xm::Sample s;
    s.values = std::move(frames);
    return s;
}

void loopForward(xm::Sample& s, std::uint32_t start, std::uint32_t length)
{
    s.type = xm::sampleLoop::forward;
    s.loopStart = start;
    s.loopLength = length;
}

void setVolumeEnvelope(Instrument& ins, std::initializer_list<xm::EnvelopePoint> points, int sustainPoint = -1)
{
    ins.volumePoints.assign(points);
    ins.volumeFlags = xm::envelopeFlag::on;
    if (sustainPoint >= 0) {
        ins.volumeSustain = std::uint8_t(sustainPoint);
        ins.volumeFlags |= xm::envelopeFlag::sustain;
    }
}

// --- Drums ------------------------------------------------------------------

Instrument makeKick()
{
    constexpr int relative = 0;
    const double rate = drumRate(relative);
    const int frames = int(rate * 0.22);
    NoiseSource noise(0x4B1C4u);
    std::vector<double> s(std::size_t(frames), 0.0);
    double phase = 0.0;
    double pitchSweep = 1.0;
    double body = 1.0;
    const double sweepFall = decayFactor(rate, 0.028);
    const double bodyFall = decayFactor(rate, 0.16);
    for (int i = 0; i < frames; ++i) {
        const double frequency = 46.0 + 118.0 * pitchSweep;
        phase += frequency / rate;
        double v = sineTurns(phase) * body;
        if (i < int(rate * 0.002))
            v += noise.nextSigned() * 0.35;
        // The last fifth fades to zero so the end of the sample never clicks.
        const double tailStart = frames * 0.8;
        if (i > tailStart)
            v *= (frames - i) / (frames - tailStart);
        s[std::size_t(i)] = softClip(4.5 * v);
        pitchSweep *= sweepFall;
        body *= bodyFall;
    }
    xm::Sample sample = eightBit(toSigned8(s, 0.72));
    sample.relativeNote = relative;
    sample.volume = 64;
    return oneSample("kick", std::move(sample));
}

Instrument makeSnare()
{
    // Sampled at 22.3 kHz so the crack and the sizzle reach up to 10 kHz. The
    // body is a short, low thump; what carries is noise with its low mids
    // taken away (they made the old clap boxy), in three close bursts like
    // hands, then a tail that brightens rather than booms.
    constexpr int relative = 17;
    const double rate = drumRate(relative);
    const int frames = int(rate * 0.2);
    NoiseSource noise(0x5EA7u);
    std::vector<double> s(std::size_t(frames), 0.0);
    OnePoleLowpass lowBand{0.22}; // about 900 Hz: taken away from the noise
    OnePoleLowpass soften{0.75};  // about 5 kHz: the tail's colour
    double phaseLow = 0.0, phaseHigh = 0.0;
    double tone = 1.0, tail = 1.0, crack = 1.0;
    const double toneFall = decayFactor(rate, 0.022);
    const double tailFall = decayFactor(rate, 0.075);
    const double burstFall = decayFactor(rate, 0.004);
    const double crackFall = decayFactor(rate, 0.006);
    const std::array<double, 3> burstStarts = {0.0, 0.008, 0.017};
    std::array<double, 3> burst = {0.0, 0.0, 0.0};
    for (int i = 0; i < frames; ++i) {
        const double t = i / rate;
        for (std::size_t b = 0; b < burst.size(); ++b) {
            if (i == int(burstStarts[b] * rate))
                burst[b] = 1.0;
            burst[b] *= burstFall;
        }
        const double white = noise.nextSigned();
        const double bright = white - lowBand.process(white);
        const double noiseLevel = 0.9 * tail + burst[0] + 0.8 * burst[1] + 0.8 * burst[2];
        phaseLow += 190.0 / rate;
        phaseHigh += 290.0 / rate;
        const double body = (sineTurns(phaseLow) + 0.4 * sineTurns(phaseHigh)) * tone * 0.55;
        double v = softClip(2.4 * (soften.process(bright * noiseLevel) + body + 0.7 * bright * crack));
        if (t > 0.15)
            v *= (0.2 - t) / 0.05;
        s[std::size_t(i)] = v;
        tone *= toneFall;
        tail *= tailFall;
        crack *= crackFall;
    }
    xm::Sample sample = eightBit(toSigned8(s, 1.0));
    sample.relativeNote = relative;
    sample.volume = 48;
    sample.panning = 136;
    return oneSample("snare", std::move(sample));
}

// Metallic noise for hats and cymbal: white noise with its lows removed, plus
// inharmonic partials kept well below the noise (a sum of steady sines
// correlates with itself; the noise does not). Whole cycle counts per loop
// keep a loop seamless.
std::vector<double> metalNoise(NoiseSource& noise, int frames, double lowCut, std::span<const int> partialCycles,
                               double partialLevel, double softening)
{
    std::vector<double> s(std::size_t(frames), 0.0);
    OnePoleLowpass low{lowCut};
    OnePoleLowpass low2{lowCut};
    OnePoleLowpass soften{softening};
    // Two passes over the loop settle the filters, so its end meets its start.
    for (int pass = 0; pass < 2; ++pass) {
        NoiseSource replay = noise;
        for (int i = 0; i < frames; ++i) {
            const double white = replay.nextSigned();
            const double once = white - low.process(white);
            const double twice = once - low2.process(once);
            double metal = 0.0;
            for (int c : partialCycles)
                metal += sineTurns(double((std::int64_t(i) * c) % frames) / frames);
            const double v = twice + partialLevel * metal / double(partialCycles.size());
            s[std::size_t(i)] = soften.process(v);
        }
    }
    for (int i = 0; i < frames; ++i)
        noise.nextSigned();
    return s;
}

Instrument makeHat()
{
    // The closed hat: 16-bit at 33.5 kHz, its decay in the sample (50 ms), so
    // its air reaches 15 kHz and its tail stays clean as it falls.
    constexpr int relative = 24;
    const double rate = drumRate(relative);
    const int frames = int(rate * 0.05);
    NoiseSource noise(0x4A7u);
    constexpr std::array<int, 4> partials = {193, 251, 311, 367}; // 3.9 to 7.3 kHz
    const std::vector<double> metal = metalNoise(noise, frames, 0.55, partials, 0.3, 1.0);
    std::vector<double> s(std::size_t(frames), 0.0);
    double level = 1.0;
    const double fall = decayFactor(rate, 0.024);
    for (int i = 0; i < frames; ++i) {
        double v = softClip(1.5 * metal[std::size_t(i)]) * level;
        if (i > frames - 200)
            v *= double(frames - i) / 200.0;
        s[std::size_t(i)] = v;
        level *= fall;
    }
    xm::Sample sample = sixteenBit(toSigned16(s, 0.95));
    sample.relativeNote = relative;
    sample.volume = 40;
    sample.panning = 200;
    return oneSample("hat", std::move(sample));
}

// The cymbal: a bright attack, then 320 ms of steady metallic noise looped,
// which the envelope fades: far longer than any flutter the ear would catch.
// Struck four semitones up it is the crash (its loop then lasts 254 ms);
// seven up, choked by the next hat, the open hat (214 ms).
Instrument makeCrash()
{
    constexpr int relative = 17;
    const double rate = drumRate(relative);
    constexpr int attackFrames = 1024;
    const int loopFrames = int(rate * 0.32);
    NoiseSource noise(0xC4A5u);
    constexpr std::array<int, 5> loopPartials = {1013, 1409, 1723, 2111, 2617};
    const std::vector<double> loopPart = metalNoise(noise, loopFrames, 0.35, loopPartials, 0.35, 0.95);
    std::vector<double> s(std::size_t(attackFrames + loopFrames), 0.0);
    OnePoleLowpass low{0.5};
    for (int i = 0; i < attackFrames; ++i) {
        const double white = noise.nextSigned();
        const double bright = white - low.process(white);
        const double mix = double(i) / attackFrames;
        s[std::size_t(i)] = (1.0 - mix) * 1.3 * bright + mix * loopPart[std::size_t(i + loopFrames - attackFrames)];
    }
    for (int i = 0; i < loopFrames; ++i)
        s[std::size_t(attackFrames + i)] = loopPart[std::size_t(i)];
    xm::Sample sample = eightBit(toSigned8(s, 1.0));
    loopForward(sample, attackFrames, std::uint32_t(loopFrames));
    sample.relativeNote = relative;
    sample.volume = 48;
    sample.panning = 96;
    Instrument ins = oneSample("cymbal", std::move(sample));
    setVolumeEnvelope(ins, {{0, 64}, {4, 50}, {24, 30}, {70, 12}, {140, 0}});
    return ins;
}

// --- Tonal instruments ------------------------------------------------------

// One cycle of `cycleFrames` frames from harmonic amplitudes.
std::vector<double> singleCycle(std::span<const Partial> partials, int cycleFrames)
{
    std::vector<double> s(std::size_t(cycleFrames), 0.0);
    for (int i = 0; i < cycleFrames; ++i)
        s[std::size_t(i)] = additiveAt(partials, i, cycleFrames, 1, 0.0);
    return s;
}

Instrument makeBass()
{
    constexpr int cycleFrames = 128;
    // A warm saw: 1/h falling further above the sixth harmonic, with the
    // fundamental doubled for weight.
    std::vector<Partial> partials;
    for (int h = 1; h <= 24; ++h) {
        const double rolloff = 1.0 / (1.0 + (h / 6.0) * (h / 6.0));
        partials.push_back({h, (h == 1 ? 2.0 : 1.0) / h * rolloff});
    }
    xm::Sample sample = sixteenBit(toSigned16(singleCycle(partials, cycleFrames), 0.6));
    sample.volume = 32;
    loopForward(sample, 0, cycleFrames);
    sample.relativeNote = relativeNoteForCycle(cycleFrames);
    sample.finetune = tunedFinetune;
    Instrument ins = oneSample("bass", std::move(sample));
    setVolumeEnvelope(ins, {{0, 64}, {4, 52}, {16, 42}}, 2);
    ins.fadeout = 1536;
    return ins;
}

// A chord in one sample: its root an octave down, then root, third and fifth,
// each voice three saws one cycle apart per loop (a slow chorus, like a string
// section). One note of a pad sounds the whole triad, so a chord change is a
// new note on the other pad channel while the old one fades: the harmony
// moves without a gap or a click. Cycle counts per 4096 frames put the third
// and the fifth within 4 cents of equal temperament.
Instrument makeChordPad(const char* name, int thirdCycles, std::uint32_t seed)
{
    constexpr int frames = 4096;
    constexpr int rootCycles = 128; // 32 frames per cycle
    struct Voice {
        int cycles;
        double level;
    };
    const std::array<Voice, 4> chord = {{{64, 0.30}, {rootCycles, 0.34}, {thirdCycles, 0.30}, {192, 0.28}}};
    NoiseSource phases(seed);
    std::vector<double> s(std::size_t(frames), 0.0);
    for (const Voice& tone : chord) {
        for (int detune = -1; detune <= 1; ++detune) {
            const int cycles = tone.cycles + detune;
            std::vector<Partial> partials;
            for (int h = 1; h * cycles <= 1900; ++h) {
                const double rolloff = 1.0 / (1.0 + (h / 7.0) * (h / 7.0));
                partials.push_back({h, tone.level / h * rolloff});
            }
            const double phase = phases.nextSigned();
            for (int i = 0; i < frames; ++i)
                s[std::size_t(i)] += additiveAt(partials, i, frames, cycles, phase);
        }
    }
    // Rounded peaks: the chord's loudness with less of its crest.
    const double loudest = *std::max_element(s.begin(), s.end());
    for (double& v : s)
        v = softClip(v / loudest);
    xm::Sample sample = eightBit(toSigned8(s, 1.0));
    sample.volume = 30;
    sample.panning = 0x40; // the left channel of a pad pair; the right one moves with effect 8
    loopForward(sample, 0, frames);
    // 32 frames a cycle at the root: a note plays its own pitch (the sub-octave an octave below).
    sample.relativeNote = relativeNoteForCycle(frames / rootCycles);
    sample.finetune = tunedFinetune;
    Instrument ins = oneSample(name, std::move(sample));
    // It comes in over 10 ticks from two thirds, so a chord arrives rather
    // than swells; released, it fades over about 40 ticks under the next.
    setVolumeEnvelope(ins, {{0, 40}, {10, 64}}, 1);
    ins.fadeout = 1600;
    return ins;
}

Instrument makeLead()
{
    constexpr int cycleFrames = 64;
    // Saw with a hollow touch (odd harmonics a little stronger), fourteen
    // harmonics so the top octave does not alias.
    std::vector<Partial> partials;
    for (int h = 1; h <= 14; ++h) {
        const double odd = (h % 2 == 1) ? 1.0 : 0.7;
        const double rolloff = 1.0 / (1.0 + (h / 8.0) * (h / 8.0));
        partials.push_back({h, odd / h * rolloff});
    }
    xm::Sample sample = sixteenBit(toSigned16(singleCycle(partials, cycleFrames), 0.78));
    sample.volume = 32;
    loopForward(sample, 0, cycleFrames);
    sample.relativeNote = relativeNoteForCycle(cycleFrames);
    sample.finetune = tunedFinetune;
    sample.panning = 0x60;
    Instrument ins = oneSample("lead", std::move(sample));
    setVolumeEnvelope(ins, {{0, 40}, {2, 64}, {10, 52}, {24, 48}}, 3);
    ins.fadeout = 1024;
    // Auto-vibrato: sine, ±6/64 semitone at about 3 Hz, fading in over 24 ticks.
    ins.vibratoType = 0;
    ins.vibratoSweep = 24;
    ins.vibratoDepth = 6;
    ins.vibratoRate = 14;
    return ins;
}

Instrument makePluck()
{
    constexpr int cycleFrames = 64;
    // A quarter-duty pulse: harmonic h has amplitude sin(π h / 4) / h.
    std::vector<Partial> partials;
    for (int h = 1; h <= 16; ++h) {
        const double pulse = sineTurns(h / 8.0);
        const double rolloff = 1.0 / (1.0 + (h / 7.0) * (h / 7.0));
        if (pulse > 1e-9 || pulse < -1e-9)
            partials.push_back({h, pulse / h * rolloff});
    }
    xm::Sample sample = sixteenBit(toSigned16(singleCycle(partials, cycleFrames), 0.95));
    sample.volume = 22;
    sample.panning = 0x28; // every other arpeggio note moves right with effect 8
    loopForward(sample, 0, cycleFrames);
    sample.relativeNote = relativeNoteForCycle(cycleFrames);
    sample.finetune = tunedFinetune;
    Instrument ins = oneSample("pluck", std::move(sample));
    setVolumeEnvelope(ins, {{0, 64}, {2, 46}, {6, 28}, {14, 12}, {30, 0}});
    return ins;
}

} // namespace

std::vector<Instrument> synthesiseInstruments()
{
    std::vector<Instrument> instruments(instrumentCount);
    instruments[kickInstrument - 1] = makeKick();
    instruments[snareInstrument - 1] = makeSnare();
    instruments[hatInstrument - 1] = makeHat();
    instruments[bassInstrument - 1] = makeBass();
    instruments[padMinorInstrument - 1] = makeChordPad("minor pad", 152, 0x9AD5u);
    instruments[padMajorInstrument - 1] = makeChordPad("major pad", 161, 0x9AD6u);
    instruments[leadInstrument - 1] = makeLead();
    instruments[pluckInstrument - 1] = makePluck();
    instruments[cymbalInstrument - 1] = makeCrash();
    return instruments;
}

} // namespace gensong
