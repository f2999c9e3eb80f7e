#include "texgen/LayerPattern.h"

#include "texgen/Constants.h"
#include "texgen/TextureRand.h"

#include <algorithm>
#include <cmath>

namespace texgen {

namespace {

// 1/64: the scale of the sine plasma's depth and amplitude bytes.
constexpr double sixtyFourth = 0.015625;

template <typename Value>
void fillFrom(const Gradient& gradient, Channel& red, Channel& green, Channel& blue, Value value)
{
    for (int y = 0; y < imageSide; ++y) {
        for (int x = 0; x < imageSide; ++x) {
            const std::uint32_t colour = gradientColour(gradient, value(x, y));
            const std::size_t i = std::size_t(pixelIndex(x, y));
            red[i] = std::uint8_t(colour >> 16);
            green[i] = std::uint8_t(colour >> 8);
            blue[i] = std::uint8_t(colour);
        }
    }
}

bool allStopsBlack(const Gradient& gradient)
{
    const std::size_t count = std::min<std::size_t>(gradient.stopCount, maxGradientStops);
    for (std::size_t i = 0; i < count; ++i) {
        const GradientStop& stop = gradient.stops[i];
        if (stop.red != 0 || stop.green != 0 || stop.blue != 0)
            return false;
    }
    return true;
}

float clampBelowOne(double value) { return value >= double(justBelowOne) ? justBelowOne : float(value); }

// Measured by bench_texgen_costs (layerFill, a gradient of sixteen stops),
// rounded up; indexed by LayerKind, one entry per kind or the build stops.
constexpr auto kindFillCosts = std::to_array<std::uint32_t>({
    2259, // SinePlasma: two sines per pixel
    1763, // FractalPlasma: the grid, then a lookup per pixel
    1921, // WhiteNoise: a draw per pixel
    982,  // RadialQuadratic
    1041, // RadialLinear: a square root per pixel
    611,  // Checker
});
static_assert(kindFillCosts.size() == layerKindCount, "one fill cost per layer kind");
constexpr std::uint32_t clearFillCost = 5; // three channels set to 0

bool fillIsClear(const LayerPattern& pattern, const Gradient& gradient)
{
    // Every colour a gradient of black stops can mix is exactly 0, so a layer
    // nobody named (a black sine plasma) need not evaluate its pattern. Kinds
    // that draw random numbers still run: the draws move the shared sequence.
    const bool randomKind = pattern.kind == LayerKind::FractalPlasma || pattern.kind == LayerKind::WhiteNoise;
    return !randomKind && allStopsBlack(gradient);
}

void fillSinePlasma(const std::array<std::uint8_t, 7>& p, const Gradient& gradient, Channel& red, Channel& green,
                    Channel& blue)
{
    const double k = double(angleStep);
    // sin(p0 x K) and sin(p0 y K) depend on one coordinate only; taking them
    // from a table gives the same doubles as computing them per pixel.
    std::array<double, imageSide> sineAlong{};
    for (int i = 0; i < imageSide; ++i)
        sineAlong[std::size_t(i)] = std::sin(double(p[0] * i) * k);
    fillFrom(gradient, red, green, blue, [&](int x, int y) {
        const double s1 = sineAlong[std::size_t(x)];
        const double s2 = std::sin(double(p[1]) * sixtyFourth * s1 + double(p[0] * y) * k + double(p[5]) * k);
        const float t1 = float(double(p[2]) * sixtyFourth * s2);
        const double s3 = sineAlong[std::size_t(y)];
        const double s4 = std::sin(double(p[3]) * sixtyFourth * s3 + double(p[0] * x) * k + double(p[6]) * k);
        return float(double(p[4]) * sixtyFourth * s4 + double(t1));
    });
}

} // namespace

void fillLayer(const LayerPattern& pattern, const Gradient& gradient, Channel& red, Channel& green, Channel& blue,
               PlasmaGrid& grid)
{
    const std::array<std::uint8_t, 7>& p = pattern.parameters;
    if (fillIsClear(pattern, gradient)) {
        red.fill(0);
        green.fill(0);
        blue.fill(0);
        return;
    }
    switch (pattern.kind) {
    case LayerKind::SinePlasma: fillSinePlasma(p, gradient, red, green, blue); return;
    case LayerKind::FractalPlasma:
        textureSrand(p[2]);
        fractalPlasma(grid, p[1]);
        fillFrom(gradient, red, green, blue, [&grid](int x, int y) { return grid[std::size_t(pixelIndex(x, y))]; });
        return;
    case LayerKind::WhiteNoise: {
        // The float nearest 1/32767.
        constexpr float oneOver32767 = 0.00003051851f;
        textureSrand(p[1]);
        fillFrom(gradient, red, green, blue,
                 [](int, int) { return float(double(textureRand()) * double(oneOver32767)); });
        return;
    }
    case LayerKind::RadialQuadratic:
        if (p[1] == 0)
            break;
        fillFrom(gradient, red, green, blue, [scale = 128.0 / double(p[1])](int x, int y) {
            const int dx = x - 128;
            const int dy = y - 128;
            return clampBelowOne(scale * double(dx * dx + dy * dy) * 0.00006103515625);
        });
        return;
    case LayerKind::RadialLinear:
        if (p[1] == 0)
            break;
        fillFrom(gradient, red, green, blue, [scale = 128.0 / double(p[1])](int x, int y) {
            const int dx = x - 128;
            const int dy = y - 128;
            const float radius = float(std::sqrt(double(dx * dx + dy * dy)));
            return clampBelowOne(scale * double(radius) * 0.0078125);
        });
        return;
    case LayerKind::Checker:
        if (p[0] == 0)
            break;
        // Cells of half a period; the pattern tiles only when p0 divides 256.
        fillFrom(gradient, red, green, blue, [period = 256 / p[0]](int x, int y) {
            const int half = period / 2;
            const bool left = x % period < half;
            const bool top = y % period < half;
            return left == top ? 0.0f : justBelowOne;
        });
        return;
    }
    // A zero divisor or an unknown kind: refused by the program check, black
    // here rather than a division by zero.
    red.fill(0);
    green.fill(0);
    blue.fill(0);
}

std::uint32_t fillCost(const LayerPattern& pattern, const Gradient& gradient)
{
    const auto kind = std::size_t(pattern.kind);
    if (fillIsClear(pattern, gradient) || kind >= kindFillCosts.size())
        return clearFillCost;
    return kindFillCosts[kind];
}

} // namespace texgen
