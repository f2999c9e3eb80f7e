/*
 * Builds and shapes sample data in doubles: xorshift noise, a sine and an exponential from short
 * series, decay and clip curves, a loop-seamless sum of harmonic partials, and the final scaling
 * into 8- or 16-bit frames. pow2 and decayFactor go through expSeries, additiveAt through
 * sineTurns.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace gensong {

// Xorshift with shifts 13, 17 and 5; the state must start non-zero, because zero maps to zero
// forever.
std::uint32_t NoiseSource::nextBits()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

double NoiseSource::nextSigned() { return double(std::int32_t(nextBits())) / 2147483648.0; }

double sineTurns(double turns)
{
    // Fold into [-1/4, 1/4] turn, where sin is odd and monotonic, then an odd
    // Taylor polynomial up to x^15 (the remainder is below 1e-12 there).
    double t = turns - std::floor(turns); // [0, 1)
    // Uses sin of (1/2 - t) turns = sin of t turns: 0.6 turns becomes -0.1, and 0.3 becomes 0.2.
    if (t > 0.75)
        t -= 1.0;
    else if (t > 0.25)
        t = 0.5 - t;
    const double x = t * 2.0 * pi;
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 7; ++n) {
        // Each term is the previous one times -x^2/((2n)(2n+1)), giving x^3/3! up to x^15/15!.
        term = -term * x2 / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double expSeries(double x)
{
    // Halve until |x| < 1/64, sum the series there, square back up.
    int halvings = 0;
    while (x > 1.0 / 64.0 || x < -1.0 / 64.0) {
        x *= 0.5;
        ++halvings;
    }
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 10; ++n) {
        term = term * x / double(n);
        sum += term;
    }
    // e^x is (e^(x/2^k))^(2^k): x = 1 is halved 6 times to 1/64, then the sum is squared 6 times.
    for (int i = 0; i < halvings; ++i)
        sum *= sum;
    return sum;
}

double pow2(double x) { return expSeries(x * 0.69314718055994530942); }

double decayFactor(double rate, double seconds) { return expSeries(-1.0 / (rate * seconds)); }

double softClip(double x) { return x / (1.0 + (x < 0 ? -x : x)); }

double additiveAt(std::span<const Partial> partials, std::int64_t index, int frames, int cycles, double phaseTurns)
{
    double sum = 0.0;
    // Whole-number cycle counts keep the loop seamless: the phase is taken
    // modulo one loop in integers before it becomes a fraction.
    for (const Partial& p : partials) {
        // Example: frames 100, cycles 3, harmonic 2, index 60 gives 360 % 100 = 60, so 0.6 turns;
        // index 100 gives 0, the same as index 0.
        const std::int64_t numerator = (index * std::int64_t(cycles) * p.harmonic) % frames;
        sum += p.amplitude * sineTurns(double(numerator) / double(frames) + phaseTurns * p.harmonic);
    }
    return sum;
}

namespace {

double largestMagnitude(std::span<const double> signal)
{
    double m = 0.0;
    for (double v : signal)
        m = std::max(m, v < 0 ? -v : v);
    return m;
}

} // namespace

std::vector<std::int8_t> toSigned8(std::span<const double> signal, double peak)
{
    const double m = largestMagnitude(signal);
    // The loudest frame lands on peak × 127; an all-zero or empty signal gives scale 0 and
    // all-zero frames.
    const double scale = m > 0 ? peak * 127.0 / m : 0.0;
    std::vector<std::int8_t> out(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double v = signal[i] * scale;
        // Halves round away from zero: with scale 31.75, -1.0 becomes -31.75 and then -32.
        const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
        out[i] = std::int8_t(std::clamp(r, -128.0, 127.0));
    }
    return out;
}

std::vector<std::int16_t> toSigned16(std::span<const double> signal, double peak)
{
    const double m = largestMagnitude(signal);
    const double scale = m > 0 ? peak * 32767.0 / m : 0.0;
    std::vector<std::int16_t> out(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double v = signal[i] * scale;
        const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
        out[i] = std::int16_t(std::clamp(r, -32768.0, 32767.0));
    }
    return out;
}

} // namespace gensong
