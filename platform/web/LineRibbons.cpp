// Wide and smooth lines as triangles, for the page's GL front (GlCompat.js),
// which hands over each such batch of lines as it is drawn. WebGL draws
// lines one pixel wide and hard; here each segment becomes a ribbon of
// 4 x 4 points (smooth) or 2 x 2 (wide): a core of full coverage and, for
// smooth lines, a soft edge one pixel wide whose alpha falls to 0 across
// the line and over the pixel centred on each end, as OpenGL's smooth lines
// put their coverage into alpha. The ribbon is laid out in the window,
// across the segment as projected, and taken back through the inverse
// projection into eye space, so that depth and fog stay as they were; the
// page draws the points with the identity model-view and, through its own
// buffer of indices, as triangles. The points carry position and colour
// only: the show's lines are neither textured nor lit.

#include <GL/gl.h>
#include <emscripten/emscripten.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

namespace {

// The page's vertex layout: x y z w, nx ny nz, r g b a, s0 t0, s1 t1.
constexpr int floatsIn = 15;
constexpr int colourIn = 7;
// A ribbon's point: x y z w in eye space, and its colour in bytes, as the
// framebuffer keeps it.
struct RibbonPoint {
    float x, y, z, w;
    std::uint8_t r, g, b, a;
};
static_assert(sizeof(RibbonPoint) == 20);

std::uint8_t colourByte(double value)
{
    return std::uint8_t(std::lround(std::fmin(std::fmax(value, 0.0), 1.0) * 255.0));
}

using Vector = std::array<double, 4>;
using Matrix = std::array<double, 16>; // column-major, as OpenGL keeps it

Vector times(const Matrix& m, const Vector& v)
{
    Vector out{};
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    return out;
}

Matrix currentMatrix(GLenum name)
{
    std::array<float, 16> m{};
    glGetFloatv(name, m.data());
    Matrix out{};
    for (int i = 0; i < 16; ++i)
        out[i] = m[i];
    return out;
}

// The inverse by cofactors, kept in single precision as the matrices are;
// the identity for a singular matrix.
Matrix inverse(const Matrix& a)
{
    const double b00 = a[0] * a[5] - a[1] * a[4], b01 = a[0] * a[6] - a[2] * a[4];
    const double b02 = a[0] * a[7] - a[3] * a[4], b03 = a[1] * a[6] - a[2] * a[5];
    const double b04 = a[1] * a[7] - a[3] * a[5], b05 = a[2] * a[7] - a[3] * a[6];
    const double b06 = a[8] * a[13] - a[9] * a[12], b07 = a[8] * a[14] - a[10] * a[12];
    const double b08 = a[8] * a[15] - a[11] * a[12], b09 = a[9] * a[14] - a[10] * a[13];
    const double b10 = a[9] * a[15] - a[11] * a[13], b11 = a[10] * a[15] - a[11] * a[14];
    const double determinant = b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06;
    if (determinant == 0.0)
        return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double d = 1.0 / determinant;
    const Matrix out{
        (a[5] * b11 - a[6] * b10 + a[7] * b09) * d,     (-a[1] * b11 + a[2] * b10 - a[3] * b09) * d,
        (a[13] * b05 - a[14] * b04 + a[15] * b03) * d,  (-a[9] * b05 + a[10] * b04 - a[11] * b03) * d,
        (-a[4] * b11 + a[6] * b08 - a[7] * b07) * d,    (a[0] * b11 - a[2] * b08 + a[3] * b07) * d,
        (-a[12] * b05 + a[14] * b02 - a[15] * b01) * d, (a[8] * b05 - a[10] * b02 + a[11] * b01) * d,
        (a[4] * b10 - a[5] * b08 + a[7] * b06) * d,     (-a[0] * b10 + a[1] * b08 - a[3] * b06) * d,
        (a[12] * b04 - a[13] * b02 + a[15] * b00) * d,  (-a[8] * b04 + a[9] * b02 - a[11] * b00) * d,
        (-a[4] * b09 + a[5] * b07 - a[6] * b06) * d,    (a[0] * b09 - a[1] * b07 + a[2] * b06) * d,
        (-a[12] * b03 + a[13] * b01 - a[14] * b00) * d, (a[8] * b03 - a[9] * b01 + a[10] * b00) * d,
    };
    Matrix rounded{};
    for (int i = 0; i < 16; ++i)
        rounded[i] = double(float(out[i]));
    return rounded;
}

// Across the line: pixels from its middle and the coverage there.
struct Across {
    double pixels;
    double coverage;
};
// Along it: which end, pixels from that end towards the other, coverage.
struct Along {
    int end;
    double pixels;
    double coverage;
};

// The largest batch's ribbons; grown to it once, then reused.
std::vector<RibbonPoint> ribbons;

} // namespace

} // namespace platform

extern "C" {

// The ribbons of the count / 2 segments in ends (the page's layout), as
// drawn with the current matrices and viewport at width pixels; smooth or
// hard. Returns the segments laid out (a segment of no length on screen has
// none), 16 points a segment when smooth, 4 otherwise, at
// dunes_lineRibbonPoints(): 20 bytes a point, x y z w as floats, then r g b a
// as bytes.
EMSCRIPTEN_KEEPALIVE int dunes_lineRibbons(const float* ends, int count, float width, int smooth)
{
    using namespace platform;
    const Matrix modelview = currentMatrix(GL_MODELVIEW_MATRIX);
    const Matrix projection = currentMatrix(GL_PROJECTION_MATRIX);
    const Matrix back = inverse(projection);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    const double halfW = viewport[2] / 2.0, halfH = viewport[3] / 2.0;

    const double w = std::fmax(double(width), 1.0);
    const double inner = smooth ? std::fmax(w / 2 - 0.5, 0.0) : w / 2;
    const double outer = smooth ? w / 2 + 0.5 : w / 2;
    const std::array<Across, 4> smoothAcross{{{-outer, 0}, {-inner, 1}, {inner, 1}, {outer, 0}}};
    const std::array<Across, 2> hardAcross{{{-outer, 1}, {outer, 1}}};
    // Where segments meet, their ends overlap, as Mesa's do.
    const std::array<Along, 4> smoothAlong{{{0, -0.5, 0}, {0, 0.5, 1}, {1, 0.5, 1}, {1, -0.5, 0}}};
    const std::array<Along, 2> hardAlong{{{0, 0, 1}, {1, 0, 1}}};
    const std::span<const Across> across =
        smooth ? std::span<const Across>(smoothAcross) : std::span<const Across>(hardAcross);
    const std::span<const Along> along =
        smooth ? std::span<const Along>(smoothAlong) : std::span<const Along>(hardAlong);

    const int segments = count / 2;
    const std::size_t perSegment = across.size() * along.size();
    if (ribbons.size() < std::size_t(segments) * perSegment)
        ribbons.resize(std::size_t(segments) * perSegment);

    int laid = 0;
    for (int s = 0; s < segments; ++s) {
        std::array<Vector, 2> clip{};
        for (int e = 0; e < 2; ++e) {
            const float* v = ends + (2 * s + e) * floatsIn;
            clip[std::size_t(e)] = times(projection, times(modelview, {v[0], v[1], v[2], v[3]}));
        }
        const double ax = clip[0][0] / clip[0][3] * halfW, ay = clip[0][1] / clip[0][3] * halfH;
        const double bx = clip[1][0] / clip[1][3] * halfW, by = clip[1][1] / clip[1][3] * halfH;
        double dx = bx - ax, dy = by - ay;
        const double length = std::sqrt(dx * dx + dy * dy);
        if (length == 0.0)
            continue;
        dx /= length;
        dy /= length;
        const double nx = -dy, ny = dx;
        RibbonPoint* out = ribbons.data() + std::size_t(laid) * perSegment;
        for (const Along& point : along) {
            const Vector& c = clip[std::size_t(point.end)];
            const double forward = point.end == 0 ? point.pixels : -point.pixels;
            const float* from = ends + (2 * s + point.end) * floatsIn;
            for (const Across& side : across) {
                const Vector moved{c[0] + (dx * forward + nx * side.pixels) / halfW * c[3],
                                   c[1] + (dy * forward + ny * side.pixels) / halfH * c[3], c[2], c[3]};
                const Vector eye = times(back, moved);
                *out++ = {float(eye[0]),
                          float(eye[1]),
                          float(eye[2]),
                          float(eye[3]),
                          colourByte(from[colourIn]),
                          colourByte(from[colourIn + 1]),
                          colourByte(from[colourIn + 2]),
                          colourByte(double(from[colourIn + 3]) * (point.coverage * side.coverage))};
            }
        }
        ++laid;
    }
    return laid;
}

EMSCRIPTEN_KEEPALIVE const void* dunes_lineRibbonPoints() { return platform::ribbons.data(); }

} // extern "C"
