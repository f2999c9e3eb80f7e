#include "tools/gen_icon/IconDrawing.h"

#include "scenes/programs/ScenePrograms.h"
#include "texgen/TextureGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace genicon {

namespace {

using texgen::imageSide;
using texgen::RgbaBuffer;

// The drawing is laid out on a 256-unit square, whatever the icon's size.
constexpr double side = 256.0;
constexpr double cornerRadius = 44.0;
// Samples per pixel along each axis; their mean smooths every edge.
constexpr int samplesPerAxis = 4;

struct Colour {
    double r = 0.0, g = 0.0, b = 0.0;
};

Colour scaled(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }
Colour mixed(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

bool buildTexture(const scenes::SceneProgram& program, RgbaBuffer& image)
{
    const auto generator = std::make_unique<texgen::TextureGenerator>();
    texgen::ProgramFault fault;
    if (generator->loadProgram(program.bytes, fault) == 0)
        return false;
    generator->generate(texgen::allStages);
    image = generator->pixels();
    return true;
}

Colour texel(const RgbaBuffer& image, double x, double y)
{
    const int column = int(x) & (imageSide - 1);
    const int row = int(y) & (imageSide - 1);
    const std::uint32_t p = image[std::size_t(row * imageSide + column)];
    return {double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF)};
}

// Inside the square with rounded corners.
bool insideShape(double x, double y)
{
    const double cx = std::clamp(x, cornerRadius, side - cornerRadius);
    const double cy = std::clamp(y, cornerRadius, side - cornerRadius);
    const double dx = x - cx;
    const double dy = y - cy;
    return x >= 0.0 && x < side && y >= 0.0 && y < side && dx * dx + dy * dy <= cornerRadius * cornerRadius;
}

// A dune's ridge, as heights from the top: two parabolas meeting at the
// crest, the windward slope long and gentle, the lee side short and steep.
struct Dune {
    double crestX, crestY;
    double leftWidth, leftDrop;   // the slope left of the crest
    double rightWidth, rightDrop; // and right of it
    bool leeOnTheRight;
    double leeSlant; // how far the shaded face's edge leans per unit down

    double ridge(double x) const
    {
        const double t = x < crestX ? (crestX - x) / leftWidth : (x - crestX) / rightWidth;
        return crestY + t * t * (x < crestX ? leftDrop : rightDrop);
    }

    // 1 on the lit face, falling to dark across a few units at the edge of
    // the lee face, which runs down from the crest.
    double light(double x, double y, double dark) const
    {
        const double edge = crestX + (leeOnTheRight ? 1.0 : -1.0) * (y - crestY) * leeSlant;
        const double into = (leeOnTheRight ? x - edge : edge - x) / 6.0;
        return 1.0 - (1.0 - dark) * std::clamp(into + 0.5, 0.0, 1.0);
    }
};

constexpr Dune backDune{64.0, 112.0, 70.0, 52.0, 190.0, 64.0, false, 0.6};
constexpr Dune frontDune{170.0, 164.0, 170.0, 48.0, 80.0, 56.0, true, 0.5};

struct Textures {
    RgbaBuffer sky;
    RgbaBuffer sand;
};

Colour paint(const Textures& textures, double x, double y)
{
    // The sky deepens upwards; the sun sits low on the right with a glow.
    Colour colour = scaled(texel(textures.sky, x, y), 0.45 + 0.55 * y / side);
    constexpr double sunX = 186.0, sunY = 86.0, sunRadius = 26.0, glowRadius = 70.0;
    const double sunDistance = std::sqrt((x - sunX) * (x - sunX) + (y - sunY) * (y - sunY));
    const Colour sunColour{255.0, 226.0, 160.0};
    if (sunDistance <= sunRadius) {
        colour = sunColour;
    } else if (sunDistance < glowRadius) {
        const double glow = (glowRadius - sunDistance) / (glowRadius - sunRadius);
        colour = mixed(colour, sunColour, 0.7 * glow * glow);
    }

    // Sand lit from the sun's side, each lee face in shade, the far dune
    // smaller grained and hazy.
    const Colour haze{120.0, 118.0, 150.0};
    if (y >= backDune.ridge(x)) {
        const Colour sand = texel(textures.sand, x * 0.6, y * 0.6 + 40.0);
        colour = mixed(scaled(sand, 0.85 * backDune.light(x, y, 0.55)), haze, 0.35);
    }
    if (y >= frontDune.ridge(x))
        colour = scaled(texel(textures.sand, x, y), frontDune.light(x, y, 0.55));
    return colour;
}

std::uint8_t toByte(double value) { return std::uint8_t(std::clamp(value + 0.5, 0.0, 255.0)); }

} // namespace

std::vector<std::uint8_t> drawIcon(int size)
{
    Textures textures;
    const scenes::SceneProgram* sky = scenes::findSceneProgram("scene2.SkyTexture");
    const scenes::SceneProgram* sand = scenes::findSceneProgram("scene2.CrystalTexture");
    if (size <= 0 || sky == nullptr || sand == nullptr || !buildTexture(*sky, textures.sky) ||
        !buildTexture(*sand, textures.sand))
        return {};

    std::vector<std::uint8_t> rgba(std::size_t(size) * std::size_t(size) * 4);
    const double unitsPerPixel = side / double(size);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            Colour sum;
            int inside = 0;
            for (int sy = 0; sy < samplesPerAxis; ++sy) {
                for (int sx = 0; sx < samplesPerAxis; ++sx) {
                    const double x = (column + (sx + 0.5) / samplesPerAxis) * unitsPerPixel;
                    const double y = (row + (sy + 0.5) / samplesPerAxis) * unitsPerPixel;
                    if (!insideShape(x, y))
                        continue;
                    const Colour c = paint(textures, x, y);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                    ++inside;
                }
            }
            std::uint8_t* out = rgba.data() + (std::size_t(row) * std::size_t(size) + std::size_t(column)) * 4;
            if (inside > 0) {
                out[0] = toByte(sum.r / inside);
                out[1] = toByte(sum.g / inside);
                out[2] = toByte(sum.b / inside);
            }
            out[3] = toByte(255.0 * inside / (samplesPerAxis * samplesPerAxis));
        }
    }
    return rgba;
}

} // namespace genicon
