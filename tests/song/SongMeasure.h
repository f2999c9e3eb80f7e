#pragma once
// Measures a song render the way a mixing engineer reads a meter: K-weighted
// loudness (the broadcast loudness curve: a high shelf of +4 dB above 1.7 kHz
// over a 38 Hz high-pass), the spectrum's centroid and its share above 5 kHz,
// the side against the mid, and normalised autocorrelation for loops heard
// as a flutter.

#include "SongRender.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace songtest {

constexpr double pi = 3.14159265358979323846;

// A biquad in direct form I.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double process(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two stages of the K-weighting curve, designed at `rate` from their
// analogue prototype (the coefficients published for 48 kHz follow from these).
inline std::array<Biquad, 2> kWeighting(double rate)
{
    std::array<Biquad, 2> k;
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double kk = std::tan(pi * f0 / rate);
        const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + kk / q + kk * kk;
        k[0].b0 = (vh + vb * kk / q + kk * kk) / a0;
        k[0].b1 = 2.0 * (kk * kk - vh) / a0;
        k[0].b2 = (vh - vb * kk / q + kk * kk) / a0;
        k[0].a1 = 2.0 * (kk * kk - 1.0) / a0;
        k[0].a2 = (1.0 - kk / q + kk * kk) / a0;
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double kk = std::tan(pi * f0 / rate);
        const double a0 = 1.0 + kk / q + kk * kk;
        k[1].b0 = 1.0;
        k[1].b1 = -2.0;
        k[1].b2 = 1.0;
        k[1].a1 = 2.0 * (kk * kk - 1.0) / a0;
        k[1].a2 = (1.0 - kk / q + kk * kk) / a0;
    }
    return k;
}

// K-weighted mean square of both channels summed, per frame, over the whole
// render (the filters run from its start so no span begins on a settling filter).
inline std::vector<double> kWeightedPower(const Render& render)
{
    std::array<Biquad, 2> left = kWeighting(outputRate), right = kWeighting(outputRate);
    std::vector<double> power(std::size_t(render.frameCount()));
    for (std::int64_t f = 0; f < render.frameCount(); ++f) {
        const double l = left[1].process(left[0].process(render.left(f) / 32768.0));
        const double r = right[1].process(right[0].process(render.right(f) / 32768.0));
        power[std::size_t(f)] = l * l + r * r;
    }
    return power;
}

inline double lufsOfMeanPower(double meanPower) { return -0.691 + 10.0 * std::log10(std::max(meanPower, 1e-20)); }

// Ungated loudness of frames [from, to).
inline double loudness(const std::vector<double>& power, std::int64_t from, std::int64_t to)
{
    double sum = 0;
    for (std::int64_t f = from; f < to; ++f)
        sum += power[std::size_t(f)];
    return lufsOfMeanPower(sum / double(to - from));
}

// Integrated loudness: 400 ms blocks every 100 ms, those below -70 LUFS left
// out, then those more than 10 LU below the mean of the rest.
inline double integratedLoudness(const std::vector<double>& power)
{
    const std::int64_t block = outputRate * 4 / 10, hop = outputRate / 10;
    std::vector<double> blocks;
    for (std::int64_t from = 0; from + block <= std::int64_t(power.size()); from += hop) {
        double sum = 0;
        for (std::int64_t f = from; f < from + block; ++f)
            sum += power[std::size_t(f)];
        blocks.push_back(sum / double(block));
    }
    const auto gatedMean = [&](double gate) {
        double sum = 0;
        int count = 0;
        for (double b : blocks)
            if (lufsOfMeanPower(b) > gate) {
                sum += b;
                ++count;
            }
        return count ? sum / count : 0.0;
    };
    const double relativeGate = lufsOfMeanPower(gatedMean(-70.0)) - 10.0;
    return lufsOfMeanPower(gatedMean(relativeGate));
}

// In-place radix-2 FFT.
inline void fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * pi / double(length));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < length / 2; ++k, wk *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + length / 2] * wk;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
        }
    }
}

struct Spectrum {
    double centroidHz = 0;
    double shareAbove5k = 0; // 0..1 of the power
};

// Power spectrum of both channels, Hann windows of 4096 frames, half
// overlapping, over frames [from, to).
inline Spectrum spectrumOf(const Render& render, std::int64_t from, std::int64_t to)
{
    constexpr std::size_t n = 4096;
    std::vector<double> window(n), power(n / 2 + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        window[i] = 0.5 - 0.5 * std::cos(2 * pi * double(i) / double(n));
    std::vector<std::complex<double>> buffer(n);
    for (std::int64_t start = from; start + std::int64_t(n) <= to; start += std::int64_t(n / 2)) {
        for (int channel = 0; channel < 2; ++channel) {
            for (std::size_t i = 0; i < n; ++i) {
                const std::int64_t f = start + std::int64_t(i);
                buffer[i] = window[i] * (channel ? render.right(f) : render.left(f));
            }
            fft(buffer);
            for (std::size_t k = 0; k <= n / 2; ++k)
                power[k] += std::norm(buffer[k]);
        }
    }
    Spectrum s;
    double total = 0, weighted = 0, high = 0;
    for (std::size_t k = 1; k <= n / 2; ++k) { // without the constant term
        const double hz = double(k) * outputRate / double(n);
        total += power[k];
        weighted += hz * power[k];
        if (hz >= 5000)
            high += power[k];
    }
    if (total > 0) {
        s.centroidHz = weighted / total;
        s.shareAbove5k = high / total;
    }
    return s;
}

// Side against mid in dB over frames [from, to).
inline double sideOverMidDb(const Render& render, std::int64_t from, std::int64_t to)
{
    double mid = 0, side = 0;
    for (std::int64_t f = from; f < to; ++f) {
        const double l = render.left(f), r = render.right(f);
        mid += (l + r) * (l + r);
        side += (l - r) * (l - r);
    }
    return 10 * std::log10(side / mid);
}

// The largest normalised autocorrelation of `signal` at lags from
// `shortestLag` to `longestLag` frames, with the lag where it is found.
struct Correlation {
    double value = 0;
    int lag = 0;
};
inline Correlation largestAutocorrelation(const std::vector<double>& signal, int shortestLag, int longestLag)
{
    Correlation best;
    const int n = int(signal.size());
    for (int lag = shortestLag; lag <= longestLag && lag < n; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (int i = 0; i + lag < n; ++i) {
            xy += signal[std::size_t(i)] * signal[std::size_t(i + lag)];
            xx += signal[std::size_t(i)] * signal[std::size_t(i)];
            yy += signal[std::size_t(i + lag)] * signal[std::size_t(i + lag)];
        }
        const double r = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
        if (r > best.value)
            best = {r, lag};
    }
    return best;
}

} // namespace songtest
