#include "scenes/Scene6Lens.h"

#include "data/SongCues.h"
#include "scenes/Scene6WavyLens.h"
#include "scenes/programs/ScenePrograms.h"
#include "scenes/toolkit/BitmapFont.h"
#include "scenes/toolkit/BodyLight.h"
#include "scenes/toolkit/Fog.h"
#include "scenes/toolkit/Projection.h"
#include "scenes/toolkit/TwoLayerSky.h"
#include "scenes/toolkit/VertexArrays.h"
#include "texgen/Texture.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace scenes {

namespace {

struct SayingSlot {
    float start; // seconds after the first frame
    float end;
    const char* firstLine;
    float firstX;
    const char* secondLine;
    float secondX;
};

// The slot bounds are single-precision constants; the last slot has no upper
// bound and simply stays dark once its end has passed.
constexpr std::array<SayingSlot, 2> sayingSlots = {{
    {0.0f, 6.88f, "if i", 110.0f, "have seen further", 75.0f},
    {6.88f, 13.76f, "it is by standing", 75.0f, "on the shoulders of giants", 55.0f},
}};
constexpr double sayingFirstY = 400.0;
constexpr double sayingSecondY = 440.0;
constexpr double sayingStartSize = 16.0;
constexpr double sayingGrowth = 2.5;          // pixels of glyph size a second
constexpr double sayingRise = 5.0;            // pixels a second, upwards
constexpr double sayingDriftLeft = 10.0;      // pixels a second
constexpr double sayingFadeRate = 0.29069766; // 1 / 3.44

// The negative flash on the lens's cue.
constexpr app::SongPosition flashPosition = app::songPosition(data::lensFlashOrder, 0);

// Lens: pole distance 2; the wave factor x starts at 3 and grows by 0.5 a second.
constexpr float lensPoleDistance = 2.0f;
constexpr double lensStartWaves = 3.0;
constexpr double lensWavesPerSecond = 0.5;
constexpr double lensSpinDegreesPerSecond = 9.0;

struct LensPass {
    float scale;
    float grey;
    bool additive;
    float offsetY;
};
// The core, then two additive glows below it.
constexpr std::array<LensPass, 3> lensPasses = {{
    {1.0f, 1.0f, false, 0.0f},
    {1.5f, 0.5f, true, -3.0f},
    {2.0f, 0.25f, true, -3.0f},
}};

constexpr int starPoints = 16;
constexpr double starStep = 0.39269906;     // 2 pi / 16
constexpr double starHalfStep = 0.19634953; // the tip sits midway
constexpr double starTurnPerSecond = 0.05;  // radians
constexpr double starInnerRadius = 150.0;
constexpr double starTipRadius = 250.0;

void drawStar(float time)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    // Per point a slice of the inner disc and the tip beyond it.
    std::array<Point2, starPoints * 6> corners;
    const double turn = starTurnPerSecond * double(time);
    for (int i = 0; i < starPoints; ++i) {
        const double a1 = i * starStep + turn;
        const double a2 = (i + 1) * starStep + turn;
        const Point2 inner1{float(starInnerRadius * std::cos(a1)), float(starInnerRadius * std::sin(a1))};
        const Point2 inner2{float(starInnerRadius * std::cos(a2)), float(starInnerRadius * std::sin(a2))};
        Point2* point = &corners[std::size_t(i) * 6];
        point[0] = {0.0f, 0.0f};
        point[1] = inner1;
        point[2] = inner2;
        point[3] = inner1;
        point[4] = inner2;
        point[5] = {float(starTipRadius * std::cos(a1 + starHalfStep)),
                    float(starTipRadius * std::sin(a1 + starHalfStep))};
    }
    drawArrays(GL_TRIANGLES, corners);
    glDisable(GL_BLEND);
}

void drawLensPasses(const WavyLens& lens, const texgen::Texture& texture, float time)
{
    glClear(GL_DEPTH_BUFFER_BIT);
    setPerspective(40.0, 0.1, 90.0);
    enableBodyLight();

    const float spin = float(lensSpinDegreesPerSecond * double(time));
    for (const LensPass& pass : lensPasses) {
        texture.bind();
        glLoadIdentity();
        glTranslatef(0.0f, pass.offsetY, -15.0f);
        glScalef(pass.scale, pass.scale, pass.scale);
        glRotatef(120.0f, 1.0f, 0.0f, 0.0f);
        glRotatef(spin, 0.0f, 0.0f, 1.0f);
        glEnable(GL_TEXTURE_2D);
        if (pass.additive) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
        }
        // Lighting without colour material: the grey does not tint the lit
        // body, so the glows differ from the core only by size and blending.
        glColor3f(pass.grey, pass.grey, pass.grey);
        lens.draw();
        glDisable(GL_TEXTURE_2D);
        if (pass.additive)
            glDisable(GL_BLEND);
    }
    disableBodyLight();
}

void drawSaying(BitmapFont& font, float t0, float time)
{
    setOrtho2D();
    glClear(GL_DEPTH_BUFFER_BIT);
    // Darkens where the glyphs are bright; a brightness at or below 0 leaves
    // the picture as it is.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    const LensCaption caption = lensCaptionAt(t0, time);
    glColor3f(caption.brightness, caption.brightness, caption.brightness);
    font.drawText(caption.firstLine, caption.firstX, caption.firstY, caption.size);
    font.drawText(caption.secondLine, caption.secondX, caption.secondY, caption.size);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

} // namespace

LensCaption lensCaptionAt(float t0, float t)
{
    const double sinceStart = double(t) - double(t0);
    const std::size_t slotIndex = sinceStart < double(sayingSlots[1].start) ? 0 : 1;
    const SayingSlot& slot = sayingSlots[slotIndex];
    const double tau = sinceStart - double(slot.start);
    const double brightness = std::min(1.0, (double(t0) + double(slot.end) - double(t)) * sayingFadeRate);
    return {int(slotIndex),
            slot.firstLine,
            slot.secondLine,
            float(double(slot.firstX) - sayingDriftLeft * tau),
            float(sayingFirstY - sayingRise * tau),
            float(double(slot.secondX) - sayingDriftLeft * tau),
            float(sayingSecondY - sayingRise * tau),
            float(sayingStartSize + sayingGrowth * tau),
            float(brightness)};
}

Scene6Lens::Scene6Lens(std::shared_ptr<texgen::TextureBatch> programs)
    : stage_(std::move(programs)), flash_(flashPosition)
{
}
Scene6Lens::~Scene6Lens() = default;

bool Scene6Lens::init(app::SongPosition, float)
{
    return stage_.build(scene6SkyTexture, scene6LensTexture, 6.0f, WavyLens::sTiling, WavyLens::tStep);
}

void Scene6Lens::advance(app::SongPosition position, float time)
{
    stage_.firstFrame.note(time);
    beginFrame(time);
    flash_.observe(position, time);
    endFrame(time);
}

void Scene6Lens::rewind()
{
    forgetFrames();
    stage_.firstFrame.forget();
    flash_.forget();
}

bool Scene6Lens::draw(app::SongPosition, float time)
{
    const double sinceStart = stage_.firstFrame.secondsSince(time);

    clearFrame(0.8f);
    stage_.body->build(lensPoleDistance, float(sinceStart * lensWavesPerSecond + lensStartWaves));
    enableLinearFog(-80.0f, 200.0f);

    // Fog goes off with the sky and stays off until the frame is done.
    // The base layer tumbles about an axis that leans further towards x as
    // time goes on.
    const double t = double(time);
    drawTwoLayerSky(*stage_.sky, *stage_.skyTexture, 140.0,
                    {0.4f, float(4.0 * t), {float(0.4 * t), 1.0f, 0.2f}, 220.0f}, {0.2f, float(3.7 * t), skyGlowAxis});
    drawLensPasses(*stage_.body, *stage_.bodyTexture, time);
    drawSaying(*stage_.font, stage_.firstFrame.time(), time);
    drawStar(time);

    const float flash = flash_.fraction(time);
    if (flash >= 0.0f)
        drawNegativeFlash(1.0f - flash, flash, 0.0f);

    drawWhiteFadeIn(sinceStart);
    glEnable(GL_FOG);
    return true;
}

} // namespace scenes
