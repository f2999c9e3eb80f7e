#include "scenes/Scene7Greetings.h"

#include "scenes/programs/ScenePrograms.h"
#include "scenes/toolkit/BitmapFont.h"
#include "scenes/toolkit/Fog.h"
#include "scenes/toolkit/Projection.h"
#include "scenes/toolkit/TwoLayerSky.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace scenes {

namespace {

struct GreetingPair {
    float slotEnd; // seconds after the first frame; the slot starts where the previous one ended
    const char* firstLine;
    const char* secondLine;
};

// The groups are invented. Each slot lasts 1.72 s; the ends are float
// literals rather than 1.72f x k, because the products round differently in
// the last bit and the scene's float clock is compared with them.
constexpr std::array<GreetingPair, 8> greetingPairs = {{
    {1.72f, "kobrumel and yselvane", "keep the dunes moving"},
    {3.44f, "drumoquet, salt flat kings", "your bass still rumbles"},
    {5.16f, "skarrabel and plinthar", "thanks for the sand maps"},
    {6.88f, "ostwhiel, quiet as ever", "we heard your last tune"},
    {8.6f, "garnifex and thellisande", "see you by the oasis"},
    {10.32f, "wurmquell mappers", "the grid is not lost"},
    {12.04f, "velduna and krostiberg", "your zine is overdue"},
    {13.76f, "everyone under the dunes", "thanks for watching!"},
}};

constexpr float firstLineX = 10.0f;
constexpr float secondLineX = 50.0f;
constexpr float firstLineTopY = 30.0f;
constexpr float secondLineTopY = 80.0f;
constexpr float pairStepY = 50.0f;
constexpr float glyphSize = 24.0f;
// A pair fades out over the last 0.86 s of its slot: 1 / 0.86.
constexpr double fadeOutRate = 1.1627907;

// Size 24 from x = 10 leaves room for 26 cells in 640 pixels, from x = 50 for 24.
constexpr bool fitsTheFont(std::string_view line, std::size_t maxCells)
{
    return line.size() <= maxCells && BitmapFont::covers(line);
}
constexpr bool greetingsFit()
{
    for (const GreetingPair& pair : greetingPairs)
        if (!fitsTheFont(pair.firstLine, 26) || !fitsTheFont(pair.secondLine, 24))
            return false;
    return true;
}
static_assert(greetingsFit(), "a greeting line runs off the screen or uses a character the font lacks");

} // namespace

GreetingCaption greetingAt(float t0, float t)
{
    const double sinceStart = double(t) - double(t0);
    if (sinceStart < 0.0)
        return {};
    for (std::size_t k = 0; k < greetingPairs.size(); ++k) {
        if (sinceStart < double(greetingPairs[k].slotEnd)) {
            const double slotEnd = double(t0) + double(greetingPairs[k].slotEnd);
            return {int(k), float(std::min(1.0, (slotEnd - double(t)) * fadeOutRate))};
        }
    }
    return {};
}

Scene7Greetings::Scene7Greetings(std::shared_ptr<texgen::TextureBatch> programs) : stage_(std::move(programs)) {}
Scene7Greetings::~Scene7Greetings() = default;

bool Scene7Greetings::init(app::SongPosition, float) { return stage_.build(scene7SkyTexture, {}, 6.0f); }

void Scene7Greetings::advance(app::SongPosition, float time)
{
    stage_.firstFrame.note(time);
    beginFrame(time);
    endFrame(time);
}

void Scene7Greetings::rewind()
{
    forgetFrames();
    stage_.firstFrame.forget();
}

bool Scene7Greetings::draw(app::SongPosition, float time)
{

    clearFrame(0.8f);
    enableLinearFog(-80.0f, 200.0f);

    const float skyTurn = float(4.0 * double(time));
    drawTwoLayerSky(*stage_.sky, *stage_.skyTexture, 130.0, {0.4f, skyTurn, skyBaseAxis}, {0.2f, skyTurn, skyGlowAxis});

    // Fog stays on over the captions, which dims them to 200 / 280.
    glEnable(GL_FOG);
    setOrtho2D();
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const GreetingCaption caption = greetingAt(stage_.firstFrame.time(), time);
    if (caption.pair >= 0) {
        const GreetingPair& pair = greetingPairs[std::size_t(caption.pair)];
        const float dropY = pairStepY * float(caption.pair);
        glColor3f(caption.brightness, caption.brightness, caption.brightness);
        stage_.font->drawText(pair.firstLine, firstLineX, firstLineTopY + dropY, glyphSize);
        stage_.font->drawText(pair.secondLine, secondLineX, secondLineTopY + dropY, glyphSize);
    }
    glDisable(GL_BLEND);

    drawWhiteFadeIn(stage_.firstFrame.secondsSince(time));
    return true;
}

} // namespace scenes
