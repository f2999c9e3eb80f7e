#include "scenes/Scene4Petal.h"

#include "app/Picture.h"
#include "data/SongCues.h"
#include "scenes/programs/ScenePrograms.h"
#include "scenes/toolkit/Fog.h"
#include "scenes/toolkit/GlowingBody.h"
#include "scenes/toolkit/Projection.h"
#include "scenes/toolkit/TwoLayerSky.h"
#include "scenes/toolkit/VertexArrays.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace scenes {

namespace {

// ---- Timeline data ---------------------------------------------------------

constexpr double lateFade = 0.5813953; // a 1.72 s fade at the end of 3.44 s slots

constexpr std::array<DriftingCaption, 8> saying = {{
    //  start   end     text                    X       Y       V      brightness per second
    {0.0f, 6.88f, "the lord god", 100.0f, 400.0f, 60.0f, 0.29069766},
    {6.88f, 13.76f, "does not play dice.", 100.0f, 400.0f, 95.0f, 2 * 0.14534883479159097},
    {13.76f, 17.2f, "not only does god", 100.0f, 70.0f, 85.0f, lateFade},
    {17.2f, 20.64f, "play dice,", 100.0f, 70.0f, 50.0f, lateFade},
    {20.64f, 24.08f, "but he sometimes", 100.0f, 70.0f, 75.0f, lateFade},
    {20.64f, 24.08f, "throws them", 150.0f, 110.0f, 55.0f, lateFade},
    {24.08f, 27.52f, "where they", 150.0f, 70.0f, 50.0f, lateFade},
    {24.08f, 27.52f, "cannot be seen", 100.0f, 110.0f, 70.0f, lateFade},
}};

// The body snaps on and swells on the groove's rows of every order, its spin
// jumping to these in turn: the seven-fold body a seventh of a turn further
// on each.
constexpr std::array<float, data::grooveRows.size()> hitSpinDegrees = {
    0.0f, 51.42857f, 102.85714f, 154.28572f, 205.71428f, 257.14285f, 308.57144f,
};
constexpr float hitSwell = 1.5f;

// ---- Geometry constants -----------------------------------------------------

constexpr float petalAmplitude = 1.5f;
constexpr int petalOrder = 2;
constexpr double petalStart = 41.0; // the time the body is nearly a sphere
constexpr float petalD = 0.5f;
constexpr float bodySTiling = 2.0f;
constexpr float bodyTStep = 0.015384615f;

constexpr std::array<BodyGlow, 2> bodyGlows{{{-14.8f, 1.5f, 0.4f}, {-14.6f, 2.0f, 0.2f}}};

constexpr float fogStart = -80.0f;
constexpr float fogEnd = 200.0f;

// Two dashed arcs of radius around the bottom-left corner and, mirrored,
// the top-right one: every other side of a 64-gon turned by angle.
constexpr int arcDashes = 32;
void drawCornerArcs(float lineWidth, float alpha, float radius, float angle)
{
    constexpr double quarterTurn = 1.5707963;
    constexpr double fullTurn = 6.283185;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(app::devicePixels(lineWidth));
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    std::array<Point2, arcDashes * 4> dashes;
    for (int i = 0; i < 64; i += 2) {
        const double a1 = quarterTurn - i * fullTurn * 0.015625 + angle;
        const double a2 = angle + (quarterTurn - (i + 1) * fullTurn * 0.015625);
        const float px = float(radius * std::cos(a1)), py = float(radius * std::sin(a1));
        const float qx = float(radius * std::cos(a2)), qy = float(radius * std::sin(a2));
        Point2* dash = &dashes[std::size_t(i) * 2];
        dash[0] = {px, 480.0f - py};
        dash[1] = {qx, 480.0f - qy};
        dash[2] = {640.0f - px, py};
        dash[3] = {640.0f - qx, qy};
    }
    drawArrays(GL_LINES, dashes);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
}

struct Arc {
    float lineWidth, alpha, radius;
};
// Wide smooth lines as drawn; the driver clamps widths beyond its maximum.
constexpr std::array<Arc, 5> cornerArcs = {{
    {64.0f, 0.8f, 50.0f},
    {32.0f, 0.6f, 100.0f},
    {16.0f, 0.4f, 150.0f},
    {8.0f, 0.2f, 200.0f},
    {4.0f, 0.1f, 250.0f},
}};

} // namespace

namespace scene4 {

double petalRadius(double amplitude, int n, double u, double d)
{
    const double x = u * d * 0.5;
    const double below = std::sin(x);
    if (std::fabs(below) >= 1e-6)
        return amplitude * std::sin((n + 1) * u * d * 0.5) / below;
    return amplitude * (n + 1) * std::cos((n + 1) * x) / std::cos(x);
}

void advanceBeat(Beat& beat, int row, float frameSeconds)
{
    for (std::size_t i = 0; i < hitSpinDegrees.size(); ++i) {
        if (data::grooveRows[i] == row) {
            beat.spinDegrees = hitSpinDegrees[i];
            beat.swell = hitSwell;
            return;
        }
    }
    beat.swell = float(std::max(1.0, double(beat.swell) - frameSeconds));
}

std::span<const DriftingCaption> captions() { return saying; }

} // namespace scene4

Scene4Petal::Scene4Petal(std::shared_ptr<texgen::TextureBatch> programs) : stage_(std::move(programs)) {}
Scene4Petal::~Scene4Petal() = default;

bool Scene4Petal::init(app::SongPosition, float)
{
    return stage_.build(scene4SkyTexture, scene4BodyTexture, 4.0f, bodySTiling, bodyTStep);
}

void Scene4Petal::buildPetalBody(float amplitude, int n, float b, float c, float d)
{
    RevolutionBody& body = *stage_.body;
    const double pole = scene4::petalRadius(amplitude, n, double(b) + c, d);
    body.placePoles(float(pole), float(-pole));
    for (int k = 0; k < RevolutionBody::columns; ++k)
        body.placeColumn(k, scene4::petalRadius(amplitude, n, body.cosPhi(k) * c + b, d));
    body.setTexcoords(bodySTiling, bodyTStep);
    body.computeNormals(FlipByColumn);
}

void Scene4Petal::advance(app::SongPosition position, float time)
{
    beginFrame(time);
    stage_.firstFrame.note(time);
    scene4::advanceBeat(beat_, app::positionRow(position), frameDelta);
    flash_.observe(position, time);
    endFrame(time);
}

void Scene4Petal::rewind()
{
    forgetFrames();
    stage_.firstFrame.forget();
    beat_ = scene4::Beat{};
    flash_.forget();
}

bool Scene4Petal::draw(app::SongPosition, float time)
{
    clearFrame(0.8f);

    const double sincePetalStart = double(time) - petalStart;
    buildPetalBody(float(petalAmplitude * double(beat_.swell)), petalOrder, float(sincePetalStart * 1.5),
                   float(sincePetalStart * 0.5), petalD);
    enableLinearFog(fogStart, fogEnd);
    // A second perspective on each layer's model-view widens the sky once more.
    const float skyTurn = float(4.0 * time);
    drawTwoLayerSky(*stage_.sky, *stage_.skyTexture, 80.0, {0.64f, skyTurn, skyBaseAxis, 90.0f, 120.0},
                    {0.2f, skyTurn, skyGlowAxis, 90.0f, 100.0});
    drawGlowingBody(*stage_.body, *stage_.bodyTexture, 60.0,
                    {30.0f, float(9.0 * time + beat_.spinDegrees), {0.0f, 1.0f, 0.0f}}, bodyGlows);

    // The 2D layers; fog stays on to the end of the frame, as it always has.
    setOrtho2D();
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    drawCaptions(saying, stage_.firstFrame.time(), time, *stage_.font);
    glDisable(GL_BLEND);

    const float arcAngle = float(double(time) * 0.0625);
    for (const Arc& arc : cornerArcs)
        drawCornerArcs(arc.lineWidth, arc.alpha, arc.radius, arcAngle);

    if (double f = 0.0; flash_.mix(time, f)) {
        // Drawn deep in the fog: the quad at z = -50 comes out at 150 / 280 of its colour.
        setOrtho2D(100.0);
        drawNegativeFlash(float(1.0 - f), float(f), -50.0f);
    }

    drawWhiteFadeIn(stage_.firstFrame.secondsSince(time));
    return true;
}

} // namespace scenes
