/*
 * Draws the title scene, with a rippling body of revolution inside a two-layer fogged sky, then a
 * 2D pass of three darkening title words, black stripes and a white fade-in. advance records the
 * first frame's time and updates the spin offset from the song row; draw only reads that offset.
 * draw rebuilds the body from the time since rippleStart on every frame. rewind clears the first
 * frame and the spin so that a replay starts unspun. init must succeed before draw, because draw
 * dereferences the stage's body, sky and font.
 */
#include "scenes/Scene5Title.h"

#include "data/SongCues.h"
#include "scenes/programs/ScenePrograms.h"
#include "scenes/toolkit/BitmapFont.h"
#include "scenes/toolkit/Fog.h"
#include "scenes/toolkit/GlowingBody.h"
#include "scenes/toolkit/Projection.h"
#include "scenes/toolkit/TwoLayerSky.h"
#include "scenes/toolkit/VertexArrays.h"

#include <GL/gl.h>

#include <array>
#include <cmath>

namespace scenes {

namespace {

// ---- Timeline and layout data ------------------------------------------------

constexpr float titleSize = 48.0f;
// Coordinates are in the 2D pixel space that setOrtho2D sets up; each word sits 50 pixels lower
// than the one before.
constexpr std::array<PlacedText, 3> title = {{
    {"over", 34.0f, 320.0f},
    {"the", 174.0f, 370.0f},
    {"dunes", 262.0f, 420.0f},
}};

// Translucent black stripes framing the right and top edges.
struct Stripe {
    float x1, x2, y1, y2;
    float alpha;
};
// Going inwards, each group of stripes gets narrower (30, 20 and 10 pixels) and more transparent
// (0.8, 0.6 and 0.4).
constexpr std::array<Stripe, 6> stripes = {{
    {605.0f, 635.0f, 0.0f, 480.0f, 0.8f},
    {580.0f, 600.0f, 0.0f, 480.0f, 0.6f},
    {565.0f, 575.0f, 0.0f, 480.0f, 0.4f},
    {0.0f, 640.0f, 5.0f, 35.0f, 0.8f},
    {0.0f, 640.0f, 40.0f, 60.0f, 0.6f},
    {0.0f, 640.0f, 65.0f, 75.0f, 0.4f},
}};
// Their quads, each corner in its stripe's colour.
constexpr std::array<ColouredPoint, stripes.size()* 4> stripeQuads = [] {
    // The corners run x1y1, x1y2, x2y2, x2y1, walking the rectangle's edge in one direction, as
    // GL_QUADS needs; the colour is black with the stripe's alpha.
    std::array<ColouredPoint, stripes.size() * 4> quads{};
    for (std::size_t i = 0; i < stripes.size(); ++i) {
        const Stripe& stripe = stripes[i];
        quads[i * 4 + 0] = {0.0f, 0.0f, 0.0f, stripe.alpha, stripe.x1, stripe.y1};
        quads[i * 4 + 1] = {0.0f, 0.0f, 0.0f, stripe.alpha, stripe.x1, stripe.y2};
        quads[i * 4 + 2] = {0.0f, 0.0f, 0.0f, stripe.alpha, stripe.x2, stripe.y2};
        quads[i * 4 + 3] = {0.0f, 0.0f, 0.0f, stripe.alpha, stripe.x2, stripe.y1};
    }
    return quads;
}();

// The spin offset jumps on the title's accents in every order, to these.
constexpr std::array<float, data::titleAccentRows.size()> accentSpinDegrees = {0.0f, 240.0f};

// ---- Geometry constants -----------------------------------------------------

constexpr float bodyAmplitude = 3.0f;
// At time 65 both q and p are 0, so each factor is cos 0 - cos 0 = 0 and every column's radius is
// 0.
constexpr double rippleStart = 65.0; // the time the body is a point
constexpr double qRate = 0.25;
constexpr double pRate = 0.3030303;
constexpr float bodySTiling = 8.0f;
constexpr float bodyTStep = 0.03076923f;

constexpr std::array<BodyGlow, 2> bodyGlows{{{-14.8f, 1.5f, 0.5f}, {-14.6f, 2.0f, 0.25f}}};

constexpr float fogStart = -80.0f;
constexpr float fogEnd = 200.0f;

} // namespace

namespace scene5 {

// The entries of data::titleAccentRows and accentSpinDegrees are matched by index. Only a listed
// row replaces the offset, so the value holds between accents.
float spinAfterRow(int row, float spinDegrees)
{
    for (std::size_t i = 0; i < accentSpinDegrees.size(); ++i)
        if (data::titleAccentRows[i] == row)
            return accentSpinDegrees[i];
    return spinDegrees;
}

} // namespace scene5

Scene5Title::Scene5Title(std::shared_ptr<texgen::TextureBatch> programs) : stage_(std::move(programs)) {}
Scene5Title::~Scene5Title() = default;

bool Scene5Title::init(app::SongPosition, float)
{
    return stage_.build(scene5SkyTexture, scene5BodyTexture, 6.0f, bodySTiling, bodyTStep);
}

void Scene5Title::buildTwinRippleBody(float amplitude, float q, float p)
{
    RevolutionBody& body = *stage_.body;
    body.placePoles(0.0f, 0.0f);
    // Because cos is even, each factor vanishes where cosPhi is ±1, so the radius is zero there.
    const double cosP = std::cos(double(p));
    const double cosQ = std::cos(double(q));
    for (int k = 0; k < RevolutionBody::columns; ++k) {
        const double cosPhi = body.cosPhi(k);
        body.placeColumn(k, (std::cos(p * cosPhi) - cosP) * (std::cos(q * cosPhi) - cosQ) * amplitude);
    }
    // Texcoords and normals are recomputed after all the positions are placed, so they match this
    // frame's shape.
    body.setTexcoords(bodySTiling, bodyTStep);
    body.computeNormals(FlipByColumn);
}

void Scene5Title::advance(app::SongPosition position, float time)
{
    beginFrame(time);
    stage_.firstFrame.note(time);
    // The spin is changed only here, once per advance, and draw reads it.
    spinDegrees_ = scene5::spinAfterRow(app::positionRow(position), spinDegrees_);
    endFrame(time);
}

void Scene5Title::rewind()
{
    forgetFrames();
    stage_.firstFrame.forget();
    // Without this reset, a replay would keep the 240 degrees from the last accent.
    spinDegrees_ = 0.0f;
}

bool Scene5Title::draw(app::SongPosition, float time)
{
    clearFrame(0.8f);

    // For example, at t = 69 this gives q = 1 and p ≈ 1.21. Because cos is even, the body at 65 -
    // d has the same shape as at 65 + d.
    const double sinceRippleStart = double(time) - rippleStart;
    buildTwinRippleBody(bodyAmplitude, float(sinceRippleStart * qRate), float(sinceRippleStart * pRate));
    enableLinearFog(fogStart, fogEnd);
    const float skyTurn = float(4.0 * time);
    drawTwoLayerSky(*stage_.sky, *stage_.skyTexture, 80.0, {0.4f, skyTurn, skyBaseAxis}, {0.2f, skyTurn, skyGlowAxis});
    drawGlowingBody(*stage_.body, *stage_.bodyTexture, 40.0,
                    {30.0f, float(9.0 * time + spinDegrees_), {0.6f, 1.0f, 0.3f}}, bodyGlows);

    // The 2D layers; fog stays on to the end of the frame, as it always has.
    setOrtho2D();
    // Clearing depth keeps the 3D depth values from hiding the 2D layers.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    // The white glyphs darken what lies below them.
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glColor3f(1.0f, 1.0f, 1.0f);
    stage_.font->drawTexts(title, titleSize);
    glDisable(GL_TEXTURE_2D);

    // This is ordinary alpha blending, so a 0.8 stripe leaves 20% of the picture showing through.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawArrays(GL_QUADS, stripeQuads);
    glDisable(GL_BLEND);

    drawWhiteFadeIn(stage_.firstFrame.secondsSince(time));
    return true;
}

} // namespace scenes
