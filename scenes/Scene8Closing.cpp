#include "scenes/Scene8Closing.h"

#include "scenes/programs/ScenePrograms.h"
#include "scenes/toolkit/BitmapFont.h"
#include "scenes/toolkit/Fog.h"
#include "scenes/toolkit/ProgramTexture.h"
#include "scenes/toolkit/Projection.h"
#include "scenes/toolkit/VertexArrays.h"
#include "texgen/Texture.h"

#include <GL/gl.h>

#include <array>

namespace scenes {

namespace {

// Centred: 14 and 12 cells of 32 pixels leave equal margins in 640.
constexpr std::array<PlacedText, 2> captions = {{
    {"over the dunes", 96.0f, 210.0f},
    {"quorvel 2003", 128.0f, 280.0f},
}};
constexpr float glyphSize = 32.0f;

constexpr double turnDegreesPerSecond = 2.0;
constexpr double fadePerSecond = 0.25;

// The panel covers the middle three quarters of the screen's width.
constexpr float panelLeft = 80.0f;
constexpr float panelRight = 560.0f;
constexpr float panelBottom = 480.0f;
constexpr std::array<TexturedPoint, 4> panelQuad{{
    {0.0f, 0.0f, panelLeft, 0.0f},
    {0.0f, 1.0f, panelLeft, panelBottom},
    {1.0f, 1.0f, panelRight, panelBottom},
    {1.0f, 0.0f, panelRight, 0.0f},
}};

} // namespace

PanelPose closingPanelAt(float t0, float t)
{
    const double sinceStart = double(t) - double(t0);
    const double brightness = 1.0 - fadePerSecond * sinceStart;
    return {float(turnDegreesPerSecond * sinceStart), float(brightness < 0.0 ? 0.0 : brightness)};
}

Scene8Closing::Scene8Closing(std::shared_ptr<texgen::TextureBatch> programs) : programs_(std::move(programs)) {}
Scene8Closing::~Scene8Closing() = default;

bool Scene8Closing::init(app::SongPosition, float)
{
    const bool built = buildProgramTexture(scene8PanelTexture, panelTexture_, programs_.get());
    font_ = std::make_unique<BitmapFont>();
    return built;
}

void Scene8Closing::advance(app::SongPosition, float time)
{
    firstFrame_.note(time);
    beginFrame(time);
    endFrame(time);
}

void Scene8Closing::rewind()
{
    forgetFrames();
    firstFrame_.forget();
}

bool Scene8Closing::draw(app::SongPosition, float time)
{

    clearFrame(0.0f);
    // Stays on for the whole frame: the panel and the captions at z = 0 come
    // out at 400 / 480 of their colour.
    enableLinearFog(-80.0f, 400.0f);

    setOrtho2D(100.0);
    glClear(GL_DEPTH_BUFFER_BIT);

    // With y growing downwards a positive turn about z is clockwise on
    // screen, about the top-left corner.
    const PanelPose panel = closingPanelAt(firstFrame_.time(), time);
    panelTexture_->bind();
    glEnable(GL_TEXTURE_2D);
    glRotatef(panel.angleDegrees, 0.0f, 0.0f, 1.0f);
    glColor3f(panel.brightness, panel.brightness, panel.brightness);
    drawArrays(GL_QUADS, panelQuad);
    glDisable(GL_TEXTURE_2D);

    setOrtho2D();
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(1.0f, 1.0f, 1.0f);
    font_->drawTexts(captions, glyphSize);
    return true;
}

} // namespace scenes
