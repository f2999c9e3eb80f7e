/*
 * Draws scene 3: each draw reshapes the blob from the clock, draws the turning two-layer sky and
 * the glowing blob under linear fog, then lays the 2D dashed bars and the drifting captions on
 * top, and ends with the white fade-in. advance records frame times with the stage's first-frame
 * tracker, which the captions and the fade-in read; rewind forgets it. The bars' phase comes from
 * the row through barPhase, and the stroke helpers fill fixed-size spans that drawBars turns into
 * quads.
 */
#include "scenes/Scene3Blob.h"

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

// Slot bounds in seconds after the first frame: eight captions of 1.72 s
// each. Kept as floats, because the slot is chosen by comparing the
// scene's float clock with them; the pinned frames fix those comparisons.
constexpr std::array<float, 9> slotBounds = {0.0f, 1.72f, 3.44f, 5.16f, 6.88f, 8.6f, 10.32f, 12.04f, 13.76f};
// Full brightness for the first 0.86 s of a slot, then a linear fade to 0.
constexpr double captionFade = 1.1627907;

constexpr std::array<DriftingCaption, 8> saying = {{
    //  start          end            text                       X      Y      V
    {slotBounds[0], slotBounds[1], "nature", 320.0f, 240.0f, 30.0f, captionFade},
    {slotBounds[1], slotBounds[2], "is", 240.0f, 300.0f, 10.0f, captionFade},
    {slotBounds[2], slotBounds[3], "an infinite", 180.0f, 100.0f, 55.0f, captionFade},
    {slotBounds[3], slotBounds[4], "fearful sphere", 80.0f, 260.0f, 70.0f, captionFade},
    {slotBounds[4], slotBounds[5], "whose center", 300.0f, 160.0f, 60.0f, captionFade},
    {slotBounds[5], slotBounds[6], "is everywhere", 100.0f, 400.0f, 65.0f, captionFade},
    {slotBounds[6], slotBounds[7], "and whose circumference", 80.0f, 240.0f, 115.0f, captionFade},
    {slotBounds[7], slotBounds[8], "is nowhere", 300.0f, 280.0f, 50.0f, captionFade},
}};

// The bars' phase switches on the groove's rows of every order, to these
// in turn.
constexpr std::array<double, data::grooveRows.size()> barPhases = {
    4.712389, 0.0, 1.5707963, 3.1415925, 4.712389, 0.0, 1.5707963,
};

// ---- Geometry constants -----------------------------------------------------

constexpr float blobRadius = 5.0f;
constexpr double rippleRate = 0.71428573; // ripple frequency gained per second
constexpr double rippleStart = 25.0;      // the time the blob is a point
constexpr float blobSTiling = 4.0f;
constexpr float blobTStep = 0.12307692f;

constexpr int barCount = 12;
constexpr double barAngleStep = 0.26179937;
constexpr double barPitch = 19.2;
constexpr double barOverhang = 4.897959;

constexpr std::array<BodyGlow, 2> blobGlows{{{-14.8f, 1.5f, 0.4f}, {-14.6f, 2.0f, 0.2f}}};

constexpr float fogStart = -80.0f;
constexpr float fogEnd = 400.0f;

// Each stroke's quad between top and bottom, from corners on.
std::size_t layBarStrokes(std::span<const scene3::BarStroke> strokes, float top, float bottom, Point2* corners)
{
    // Writes four corners for each stroke, so the caller needs room for 4 * strokes.size() points;
    // the returned count lets the caller move its write position along.
    for (const scene3::BarStroke& stroke : strokes) {
        *corners++ = {stroke.from, top};
        *corners++ = {stroke.from, bottom};
        *corners++ = {stroke.to, bottom};
        *corners++ = {stroke.to, top};
    }
    return strokes.size() * 4;
}

// The dashed bars, the left ones in one batch of quads, then the right ones.
void drawBars(double phase, float time)
{
    std::array<scene3::BarStroke, scene3::maxBarStrokes> strokes{};
    // Room for 16 strokes on each of the 12 bars, so laid can never run past the end.
    std::array<Point2, barCount * scene3::maxBarStrokes * 4> corners;
    for (const bool fromRight : {false, true}) {
        std::size_t laid = 0;
        for (int k = 0; k < barCount; ++k) {
            // The wave stays within +-16 px. For the left bars, length = wave + 120 - 10k, so bar
            // 11 spans -6 to 26 and may get no strokes. For the right bars, edge = wave + 640 -
            // 10(k + 1), so bar 0 gets none whenever the edge passes 640.
            const double wave = 16.0 * std::sin(2 * k * barAngleStep + phase + 1.5 * time);
            // Bar k covers y from (2k + 1.25) * 19.2 - 4.9 to (2k + 1.75) * 19.2 + 4.9; for k = 0
            // that is about 19.1 to 38.5 px.
            const float top = float((2 * k + 1.25) * barPitch - barOverhang);
            const float bottom = float((2 * k + 1.75) * barPitch + barOverhang);
            const int count = fromRight ? scene3::rightBarStrokes(wave + 640.0 - 10.0 * (k + 1), strokes)
                                        : scene3::leftBarStrokes(wave + 120.0 - 10.0 * k, strokes);
            laid += layBarStrokes(std::span(strokes).first(std::size_t(count)), top, bottom, &corners[laid]);
        }
        drawArrays(GL_QUADS, std::span(corners).first(laid));
    }
}

} // namespace

namespace scene3 {

// Checks every entry and keeps the last i with row >= grooveRows[i]. Rows before every groove row
// keep barPhases[0].
double barPhase(int row)
{
    double phase = barPhases[0];
    for (std::size_t i = 0; i < barPhases.size(); ++i)
        if (row >= data::grooveRows[i])
            phase = barPhases[i];
    return phase;
}

int leftBarStrokes(double length, std::span<BarStroke, maxBarStrokes> out)
{
    int count = 0;
    if (length <= 0.0)
        return 0;
    // For example, length 20 gives three strokes: 0-8, 9-17 and 18-20.
    for (double x = 0.0; x < length && count < maxBarStrokes; x += 9.0)
        out[std::size_t(count++)] = {float(x), float(std::min(x + 8.0, length))};
    return count;
}

int rightBarStrokes(double edge, std::span<BarStroke, maxBarStrokes> out)
{
    int count = 0;
    if (edge > 640.0)
        return 0;
    // For example, edge 630 gives two strokes: 640-632 and 631-630, the second one cut at the
    // edge.
    for (double x = 640.0; x >= edge && count < maxBarStrokes; x -= 9.0)
        out[std::size_t(count++)] = {float(x), float(std::max(x - 8.0, edge))};
    return count;
}

std::span<const DriftingCaption> captions() { return saying; }

} // namespace scene3

Scene3Blob::Scene3Blob(std::shared_ptr<texgen::TextureBatch> programs) : stage_(std::move(programs)) {}
Scene3Blob::~Scene3Blob() = default;

bool Scene3Blob::init(app::SongPosition, float)
{
    return stage_.build(scene3SkyTexture, scene3BlobTexture, 4.0f, blobSTiling, blobTStep);
}

void Scene3Blob::buildRippleBlob(float radius, float p)
{
    // At the poles cos theta is +-1, so f is cos p - cos p = 0; this is why both poles sit at
    // radius 0.
    RevolutionBody& blob = *stage_.body;
    blob.placePoles(0.0f, 0.0f);
    const double cosP = std::cos(double(p));
    for (int j = 1; j <= RevolutionBody::rings - 2; ++j) {
        // At p = 0 every f is 0 and the blob is a point, which is why rippleStart is the time at
        // which p starts from 0. At t = 32, p = 7 * 0.71428573 = 5.
        const double f = (std::cos(p * blob.cosTheta(j)) - cosP) * 0.5;
        const double rho = f * radius;
        // Marks the rings whose radius is negative, so that computeNormals(FlipByRing) can flip
        // their normals.
        blob.flipFlags[std::size_t(j)] = f < 0.0 ? 1 : 0;
        for (int k = 0; k < RevolutionBody::columns; ++k)
            blob.placeVertex(j, k, rho);
    }
    blob.setTexcoords(blobSTiling, blobTStep);
    blob.computeNormals(FlipByRing);
}

void Scene3Blob::advance(app::SongPosition, float time)
{
    beginFrame(time);
    stage_.firstFrame.note(time);
    endFrame(time);
}

void Scene3Blob::rewind()
{
    forgetFrames();
    // The next advance notes a new first frame, so the captions and the fade-in start again.
    stage_.firstFrame.forget();
}

bool Scene3Blob::draw(app::SongPosition position, float time)
{
    clearFrame(0.8f);

    buildRippleBlob(blobRadius, float((double(time) - rippleStart) * rippleRate));
    enableLinearFog(fogStart, fogEnd);
    const float skyTurn = float(4.0 * time);
    drawTwoLayerSky(*stage_.sky, *stage_.skyTexture, 80.0, {0.8f, skyTurn, skyBaseAxis}, {0.4f, skyTurn, skyGlowAxis});
    drawGlowingBody(*stage_.body, *stage_.bodyTexture, 40.0, {0.0f, float(12.5 * time), {0.6f, 1.0f, 0.3f}}, blobGlows);

    // Bars: fog stays on over the 2D layers, as it always has.
    const double phase = scene3::barPhase(app::positionRow(position));
    setOrtho2D();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Standard alpha blending with black at alpha 0.6 leaves 0.4 of what lies beneath the bars.
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    drawBars(phase, time);
    glDisable(GL_BLEND);

    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    // The result is src * (1 - src) + dst * (1 - src). A source of 1 gives 0, a source of 0 leaves
    // dst as it was, and 0.5 gives 0.25 + dst / 2.
    glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    drawCaptions(saying, stage_.firstFrame.time(), time, *stage_.font);
    glDisable(GL_BLEND);

    // The fade-in is timed by the seconds since the first frame that advance noted.
    drawWhiteFadeIn(stage_.firstFrame.secondsSince(time));
    return true;
}

} // namespace scenes
