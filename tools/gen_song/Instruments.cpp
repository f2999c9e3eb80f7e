#include "Instruments.h"

#include "Synth.h"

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
double drumRate(int relativeNote)
{
    return 8363.0 * pow2(double(relativeNote) / 12.0);
}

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
        s[std::size_t(i)] = softClip(2.2 * v);
        pitchSweep *= sweepFall;
        body *= bodyFall;
    }
    xm::Sample sample = eightBit(toSigned8(s, 1.0));
    sample.relativeNote = relative;
    sample.volume = 64;
    return oneSample("kick", std::move(sample));
}

Instrument makeSnare()
{
    // Sampled at 16.7 kHz so the crack reaches up to 8 kHz.
    constexpr int relative = 12;
    const double rate = drumRate(relative);
    const int frames = int(rate * 0.19);
    NoiseSource noise(0x5EA7u);
    std::vector<double> s(std::size_t(frames), 0.0);
    OnePoleLowpass lowBand{0.125}; // about 350 Hz: what is left above it is the noise's brightness
    OnePoleLowpass soften{0.45};   // about 1.6 kHz: the tail's colour
    double phaseLow = 0.0, phaseHigh = 0.0;
    double tone = 1.0, tail = 1.0, crack = 1.0;
    const double toneFall = decayFactor(rate, 0.045);
    const double tailFall = decayFactor(rate, 0.07);
    const double burstFall = decayFactor(rate, 0.004);
    const double crackFall = decayFactor(rate, 0.008);
    // A clap is a few close bursts of noise before the tail.
    const std::array<double, 3> burstStarts = {0.0, 0.009, 0.019};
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
        const double noiseLevel = 0.8 * tail + burst[0] + 0.8 * burst[1] + 0.7 * burst[2];
        phaseLow += 185.0 / rate;
        phaseHigh += 330.0 / rate;
        const double body = (sineTurns(phaseLow) + 0.5 * sineTurns(phaseHigh)) * tone * 0.9;
        // The crack is the bright noise unsoftened, over in a few milliseconds.
        // Saturation lowers the crest of the bursts so the clap sits fuller in the mix.
        double v = softClip(1.8 * (soften.process(bright * noiseLevel) + body + 0.8 * bright * crack));
        if (t > 0.14)
            v *= (0.19 - t) / 0.05;
        s[std::size_t(i)] = v;
        tone *= toneFall;
        tail *= tailFall;
        crack *= crackFall;
    }
    xm::Sample sample = eightBit(toSigned8(s, 1.0));
    sample.relativeNote = relative;
    sample.volume = 48;
    sample.panning = 136;
    return oneSample("clap snare", std::move(sample));
}

// Metallic noise for hats and crash: white noise with its lows removed, plus
// inharmonic partials. Whole cycle counts per loop keep the loop seamless.
std::vector<double> metalNoise(NoiseSource& noise, int frames, double lowCut, std::span<const int> partialCycles,
                               double partialLevel, double softening)
{
    std::vector<double> s(std::size_t(frames), 0.0);
    OnePoleLowpass low{lowCut};
    OnePoleLowpass soften{softening};
    // Two passes over the loop settle the filters, so its end meets its start.
    for (int pass = 0; pass < 2; ++pass) {
        NoiseSource replay = noise;
        for (int i = 0; i < frames; ++i) {
            const double white = replay.nextSigned();
            double metal = 0.0;
            for (int c : partialCycles)
                metal += sineTurns(double((std::int64_t(i) * c) % frames) / frames);
            const double v = (white - low.process(white)) + partialLevel * metal / double(partialCycles.size());
            s[std::size_t(i)] = soften.process(v);
        }
    }
    for (int i = 0; i < frames; ++i)
        noise.nextSigned();
    return s;
}

Instrument makeHat()
{
    constexpr int relative = 17;
    constexpr int frames = 1024;
    NoiseSource noise(0x4A7u);
    constexpr std::array<int, 6> partials = {171, 251, 307, 389, 431, 449}; // below 512: the loop's Nyquist
    const std::vector<double> s = metalNoise(noise, frames, 0.45, partials, 0.9, 0.8);
    xm::Sample sample = eightBit(toSigned8(s, 1.0));
    loopForward(sample, 0, frames);
    sample.relativeNote = relative;
    sample.volume = 28;
    sample.panning = 200;
    Instrument ins = oneSample("hat", std::move(sample));
    setVolumeEnvelope(ins, {{0, 64}, {3, 34}, {10, 14}, {24, 0}});
    return ins;
}

Instrument makeCrash()
{
    constexpr int relative = 17;
    constexpr int attackFrames = 512;
    constexpr int loopFrames = 1536;
    NoiseSource noise(0xC4A5u);
    constexpr std::array<int, 7> loopPartials = {157, 223, 283, 377, 403, 518, 608}; // below 768: the loop's Nyquist
    const std::vector<double> loopPart = metalNoise(noise, loopFrames, 0.3, loopPartials, 0.6, 0.6);
    // The attack is a brighter burst that settles into the loop's colour.
    std::vector<double> s(std::size_t(attackFrames + loopFrames), 0.0);
    OnePoleLowpass low{0.5};
    for (int i = 0; i < attackFrames; ++i) {
        const double white = noise.nextSigned();
        const double bright = white - low.process(white);
        const double mix = double(i) / attackFrames;
        s[std::size_t(i)] = (1.0 - mix) * 1.2 * bright + mix * loopPart[std::size_t(i + loopFrames - attackFrames)];
    }
    for (int i = 0; i < loopFrames; ++i)
        s[std::size_t(attackFrames + i)] = loopPart[std::size_t(i)];
    xm::Sample sample = eightBit(toSigned8(s, 1.0));
    loopForward(sample, attackFrames, loopFrames);
    sample.relativeNote = relative;
    sample.volume = 60;
    sample.panning = 80;
    Instrument ins = oneSample("crash", std::move(sample));
    setVolumeEnvelope(ins, {{0, 64}, {6, 46}, {28, 26}, {80, 9}, {150, 0}});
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
    xm::Sample sample = sixteenBit(toSigned16(singleCycle(partials, cycleFrames), 0.95));
    sample.volume = 32;
    loopForward(sample, 0, cycleFrames);
    sample.relativeNote = relativeNoteForCycle(cycleFrames);
    sample.finetune = tunedFinetune;
    Instrument ins = oneSample("bass", std::move(sample));
    setVolumeEnvelope(ins, {{0, 64}, {4, 52}, {16, 42}}, 2);
    ins.fadeout = 1536;
    return ins;
}

Instrument makePad()
{
    // Six saws in one loop: the note and its octave, each three times with one
    // cycle more or less per loop (±13.5 cents), so the loop beats slowly like
    // a string section. Only the note's own pitch class: two pad channels on
    // two chord tones sound that chord and nothing else.
    constexpr int frames = 4096;
    constexpr int rootCycles = 128; // 32 frames per cycle
    struct Voice {
        int cycles;
        double level;
    };
    constexpr std::array<Voice, 6> voices = {{
        {127, 0.40}, {128, 0.40}, {129, 0.40},
        {255, 0.16}, {256, 0.16}, {257, 0.16},
    }};
    NoiseSource phases(0x9AD5u);
    std::vector<double> s(std::size_t(frames), 0.0);
    for (const Voice& v : voices) {
        std::vector<Partial> partials;
        for (int h = 1; h * v.cycles <= 1900; ++h) {
            const double rolloff = 1.0 / (1.0 + (h / 5.0) * (h / 5.0));
            partials.push_back({h, v.level / h * rolloff});
        }
        const double phase = phases.nextSigned();
        for (int i = 0; i < frames; ++i)
            s[std::size_t(i)] += additiveAt(partials, i, frames, v.cycles, phase);
    }
    xm::Sample sample = eightBit(toSigned8(s, 1.0));
    sample.volume = 28;
    sample.panning = 0x20; // the low pad voice's place; the high one moves right with effect 8
    loopForward(sample, 0, frames);
    sample.relativeNote = relativeNoteForCycle(frames / rootCycles);
    sample.finetune = tunedFinetune;
    Instrument ins = oneSample("pad", std::move(sample));
    setVolumeEnvelope(ins, {{0, 20}, {10, 46}, {24, 60}, {40, 64}}, 3);
    ins.fadeout = 384;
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
    xm::Sample sample = sixteenBit(toSigned16(singleCycle(partials, cycleFrames), 0.95));
    sample.volume = 32;
    loopForward(sample, 0, cycleFrames);
    sample.relativeNote = relativeNoteForCycle(cycleFrames);
    sample.finetune = tunedFinetune;
    sample.panning = 112;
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
    instruments[padInstrument - 1] = makePad();
    instruments[leadInstrument - 1] = makeLead();
    instruments[pluckInstrument - 1] = makePluck();
    instruments[crashInstrument - 1] = makeCrash();
    return instruments;
}

} // namespace gensong
