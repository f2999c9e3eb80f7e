#include "texgen/FractalPlasma.h"

#include "texgen/Constants.h"
#include "texgen/TextureRand.h"

namespace texgen {

namespace {

// The float nearest 1/16383.
constexpr float oneOver16383 = 0.00006103888f;

float& cell(PlasmaGrid& grid, int x, int y) { return grid[std::size_t(pixelIndex(x, y))]; }

} // namespace

void fractalPlasma(PlasmaGrid& grid, int roughness)
{
    cell(grid, 0, 0) = 0.5f;
    for (int a = 256; a > 1; a /= 2) {
        const int h = a / 2;
        const float roughnessScale = float(double(roughness) * 0.25);
        const float levelScale = float(double(a) * 0.00390625);
        // Noise and clamping happen in double; only the grid holds floats.
        const auto displaced = [&](double mean) {
            const double noise =
                double(16383 - textureRand()) * double(roughnessScale) * double(levelScale) * double(oneOver16383);
            double value = mean + noise;
            if (value >= 1.0)
                value = double(justBelowOne);
            if (value < 0.0)
                value = 0.0;
            return float(value);
        };
        const auto g = [&grid](int x, int y) { return double(cell(grid, x, y)); };

        // The order of the draws fixes the image a seed gives: all row edges
        // first, then band row by band row, edges before centres.
        for (int y = 0; y < imageSide; y += a)
            for (int x = h; x < imageSide; x += a)
                cell(grid, x, y) = displaced((g(x - h, y) + g(x + h, y)) * 0.5);
        for (int y = h; y < imageSide; y += a) {
            for (int x = 0; x < imageSide; x += a)
                cell(grid, x, y) = displaced((g(x, y - h) + g(x, y + h)) * 0.5);
            for (int x = h; x < imageSide; x += a)
                cell(grid, x, y) =
                    displaced((g(x - h, y + h) + g(x - h, y - h) + g(x + h, y + h) + g(x + h, y - h)) * 0.25);
        }
    }
}

} // namespace texgen
