#include "scenes/Scene1Surface.h"

#include "app/Picture.h"
#include "data/BulbImage.h"
#include "data/BulbImageLarge.h"
#include "data/SongCues.h"
#include "glext/ExtensionRegistry.h"
#include "scenes/programs/ScenePrograms.h"
#include "scenes/toolkit/BitmapFont.h"
#include "scenes/toolkit/Fog.h"
#include "scenes/toolkit/LargeGreyTexture.h"
#include "scenes/toolkit/ProgramTexture.h"
#include "scenes/toolkit/Projection.h"
#include "scenes/toolkit/VertexArrays.h"
#include "texgen/Texture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdint>
#include <string_view>

namespace scenes {

namespace {

// ---------------------------------------------------------------------------
// Data

// Where the production was first shown: ours to invent, lower case, at most
// 27 characters so that it stays on screen at size 20 from x = 86.
constexpr char eventText[] = "presented at kelpwave 2003";

struct Caption {
    const char* text;
    float x;
    float y;
    float size;
    float yDrift; // how much of the finale's growth also moves it down
};

constexpr Caption groupCaption{"quorvel", 76.0f, 240.0f, 64.0f, 0.0f};
constexpr Caption eventCaption{eventText, 86.0f, 300.0f, 20.0f, 0.0f};
constexpr Caption bulbCaption{"still 100w", 86.0f, 230.0f, 24.0f, 1.0f};
// The copies that fly off to the left in the finale, in drawing order.
constexpr std::array<Caption, 3> movingCaptions{groupCaption, eventCaption, bulbCaption};

static_assert(BitmapFont::covers(eventText) && std::string_view(eventText).size() <= 27);
static_assert(BitmapFont::covers(groupCaption.text) && BitmapFont::covers(bulbCaption.text));

// The line grid lights up to full flash on the light bulb's stabs.
constexpr float flashBrightness = 0.6f;
constexpr float flashDecayPerSecond = 1.5f;

// The finale starts on the first stab and runs to the scene's end.
constexpr int finaleOrder = data::bulbOrder;
constexpr int finaleRow = data::bulbStabRows[0];

// The three surface passes: each lies 10 units nearer and darker; only the
// first one is in fog.
struct SurfacePass {
    float lift;
    float brightness;
    bool fogged;
};
constexpr std::array<SurfacePass, 3> surfacePasses{{
    {0.0f, 1.0f, true},
    {10.0f, 0.4f, false},
    {20.0f, 0.2f, false},
}};

// The bulb quad, turned 120 degrees about the screen's centre: texcoord and
// corner, 384 pixels a side.
constexpr std::array<TexturedPoint, 4> bulbQuad{{
    {0.0f, 0.0f, -192.0f, -192.0f},
    {1.0f, 0.0f, -192.0f, 192.0f},
    {1.0f, 1.0f, 192.0f, 192.0f},
    {0.0f, 1.0f, 192.0f, -192.0f},
}};

// Grid texcoords: u grows by 200/30 a step, rounded to single precision at
// each step, while it stays below 200 (30 steps), and is scaled by 0.015.
constexpr float gridSpan = 200.0f;
constexpr float gridTexScale = 0.015f;
constexpr float gridHeightFactor = -60.0f;
// The captions' 2D projection is deeper than the usual one.
constexpr double captionDepth = 100.0;
// The finale captions coincide with the static ones at this time.
constexpr float finaleCaptionTime = 12.04f;

// ---------------------------------------------------------------------------

float gridX(int column) { return float(2 * column - 29); }
float gridY(int row) { return float(2 * row - 29); }

void selectUnit(GLenum unit)
{
    if (glext::extensionRegistry.glActiveTextureARB != nullptr)
        glext::extensionRegistry.glActiveTextureARB(unit);
}

} // namespace

// The grid's texcoords and height factors and the order its points are
// drawn in, laid out at init, and the points as drawn, placed every frame.
struct WaveGrid {
    static constexpr int pointCount = waveGridSide * waveGridSide;
    static constexpr int cells = (waveGridSide - 1) * (waveGridSide - 1);

    struct Point {
        float s;
        float t;
        float heightFactor;
    };
    std::array<Point, pointCount> points{};
    // The surface's points, both texture units at the point's coordinates,
    // and the line grid's, half a unit in front of the first surface pass.
    std::array<TwoUnitVertex, pointCount> surface{};
    std::array<Point3, pointCount> lifted{};
    // Four corners a cell, and the same cells as triangles; two lines a
    // cell, along its top and down its left side.
    std::array<std::uint16_t, cells * 4> quadCorners{};
    std::array<std::uint16_t, triangleCornersFor(cells * 4)> quadTriangles{};
    std::array<std::uint16_t, cells * 4> lineEnds{};

    static std::uint16_t index(int row, int column) { return std::uint16_t(row * waveGridSide + column); }
    const Point& at(int row, int column) const { return points[index(row, column)]; }

    void layOutCells()
    {
        std::size_t i = 0;
        for (int r = 0; r < waveGridSide - 1; ++r) {
            for (int c = 0; c < waveGridSide - 1; ++c, i += 4) {
                quadCorners[i + 0] = index(r, c);
                quadCorners[i + 1] = index(r, c + 1);
                quadCorners[i + 2] = index(r + 1, c + 1);
                quadCorners[i + 3] = index(r + 1, c);
                lineEnds[i + 0] = index(r, c);
                lineEnds[i + 1] = index(r, c + 1);
                lineEnds[i + 2] = index(r, c);
                lineEnds[i + 3] = index(r + 1, c);
            }
        }
        splitQuads(quadCorners, quadTriangles);
    }
};

void waveHeights(float time, std::array<float, waveGridSide>& heights)
{
    const float twice = 2.0f * time;
    const float thrice = 3.0f * time;
    for (int k = 0; k < waveGridSide; ++k)
        heights[std::size_t(k)] = float(std::cos(k * 0.25 + twice) * std::sin(k * 0.5 + thrice) * 0.25 + double(0.45f));
}

namespace {

// The surface and the line grid at time.
void layWaves(WaveGrid& grid, float time)
{
    std::array<float, waveGridSide> heights;
    waveHeights(time, heights);
    auto height = [&](int r, int c) {
        return (double(heights[std::size_t(r)]) + double(heights[std::size_t(c)])) * double(grid.at(r, c).heightFactor);
    };
    for (int r = 0; r < waveGridSide; ++r) {
        for (int c = 0; c < waveGridSide; ++c) {
            const WaveGrid::Point& point = grid.at(r, c);
            const double z = height(r, c);
            grid.surface[WaveGrid::index(r, c)] = {point.s, point.t, gridX(c), gridY(r), float(z)};
            grid.lifted[WaveGrid::index(r, c)] = {gridX(c), gridY(r), float(z + 0.5)};
        }
    }
}

// Without the multitexture entry points the surface still draws, textured
// by the last bound texture only.
void drawSurface(const WaveGrid& grid)
{
    drawQuads(grid.surface, {grid.quadCorners, grid.quadTriangles});
    glDisable(GL_FOG);
    selectUnit(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    selectUnit(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_2D);
}

void drawLineGrid(const WaveGrid& grid, float flash)
{
    glLineWidth(app::devicePixels(1.0f));
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(flash, flash, flash);
    drawElements(GL_LINES, grid.lifted, grid.lineEnds);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
}

void drawFinale(const texgen::Texture& bulb, const LargeGreyTexture& largeBulb, BitmapFont& font, float time)
{
    // Where the picture is taller than 960 pixels, the bulb drawn at four
    // times the size is as sharp as the screen.
    const bool large = app::currentPicture().large();
    auto bindBulb = [&] {
        if (!large || !largeBulb.bind())
            bulb.bind();
    };
    // The bulb itself, then a copy growing out of its centre from t = 12
    // while it fades out by t = 13.6.
    glClear(GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(320.0f, 240.0f, 0.0f);
    glRotatef(120.0f, 0.0f, 0.0f, 1.0f);
    bindBulb();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(1.0f, 1.0f, 1.0f);
    drawArrays(GL_QUADS, bulbQuad);
    glDisable(GL_BLEND);

    const double growth = double(time) - 12.0;
    const float fading = float(0.8 - 0.5 * growth);
    glLoadIdentity();
    glTranslatef(320.0f, 240.0f, 0.0f);
    glRotatef(120.0f, 0.0f, 0.0f, 1.0f);
    glScalef(float(growth), float(growth), float(growth));
    bindBulb();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(fading, fading, fading);
    drawArrays(GL_QUADS, bulbQuad);
    glColor3f(1.0f, 1.0f, 1.0f);

    glClear(GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    font.drawText(bulbCaption.text, bulbCaption.x, bulbCaption.y, bulbCaption.size);

    // Copies of the three captions, sliding left and growing; they cover the
    // static ones at t = 12.04.
    glClear(GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glColor3f(fading, fading, fading);
    const double sinceCaptions = double(time) - double(finaleCaptionTime);
    const double slide = 35.0 * sinceCaptions;
    const double grow = 10.0 * sinceCaptions;
    for (const Caption& caption : movingCaptions)
        font.drawText(caption.text, float(double(caption.x) - slide), float(double(caption.y) + caption.yDrift * grow),
                      float(grow + double(caption.size)));
    glDisable(GL_BLEND);
}

} // namespace

Scene1Surface::Scene1Surface(std::shared_ptr<texgen::TextureBatch> programs) : programs_(std::move(programs)) {}
Scene1Surface::~Scene1Surface() = default;

bool Scene1Surface::init(app::SongPosition, float)
{
    const bool loaded0 = buildProgramTexture(scene1SurfaceTexture0, surfaceTexture0_, programs_.get());
    const bool loaded1 = buildProgramTexture(scene1SurfaceTexture1, surfaceTexture1_, programs_.get());
    font_ = std::make_unique<BitmapFont>();
    bulbTexture_ = std::make_unique<texgen::Texture>();
    bulbTexture_->fillFromGrey(data::bulbImage, 256, 256);
    largeBulb_ = std::make_unique<LargeGreyTexture>(data::bulbImageLarge, 1024);

    grid_ = std::make_unique<WaveGrid>();
    grid_->layOutCells();
    int row = 0;
    for (float v = 0.0f; v < gridSpan; v = float(double(v) + double(gridSpan) / waveGridSide), ++row) {
        int column = 0;
        for (float u = 0.0f; u < gridSpan; u = float(double(u) + double(gridSpan) / waveGridSide), ++column) {
            WaveGrid::Point& point = grid_->points[std::size_t(row * waveGridSide + column)];
            point.s = float(double(u) * double(gridTexScale));
            point.t = float(double(v) * double(gridTexScale));
            point.heightFactor = gridHeightFactor;
        }
    }
    return loaded0 && loaded1;
}

void Scene1Surface::advance(app::SongPosition position, float time)
{
    beginFrame(time);
    const int order = app::positionOrder(position);
    const int row = app::positionRow(position);
    bool flashRow = false;
    for (int flash : data::bulbStabRows)
        flashRow = flashRow || (order == data::bulbOrder && row == flash);
    if (flashRow) {
        lineFlash_ = flashBrightness;
    } else {
        lineFlash_ = float(double(lineFlash_) - double(flashDecayPerSecond) * double(frameDelta));
        if (lineFlash_ < 0.0f)
            lineFlash_ = 0.0f;
    }
    endFrame(time);
}

void Scene1Surface::rewind()
{
    forgetFrames();
    lineFlash_ = firstLineFlash;
}

bool Scene1Surface::draw(app::SongPosition position, float time)
{
    const int order = app::positionOrder(position);
    const int row = app::positionRow(position);

    // The window's own clear colour, which the show's start leaves: the
    // other scenes set greys of their own, and a seek may come from any.
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setPerspective(40.0, double(0.1f), 90.0);

    // The view bobs along and turns about the viewing axis.
    const float bob = float(std::sin(double(time)));
    layWaves(*grid_, time);
    for (std::size_t i = 0; i < surfacePasses.size(); ++i) {
        const SurfacePass& pass = surfacePasses[i];
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, bob + pass.lift);
        glRotatef(time, 0.0f, 0.0f, 1.0f);
        if (pass.fogged)
            enableLinearFog(-80.0f, 100.0f);
        surfaceTexture0_->bindOnUnit(0);
        surfaceTexture1_->bindOnUnit(1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glColor3f(pass.brightness, pass.brightness, pass.brightness);
        drawSurface(*grid_);
        glDisable(GL_BLEND);
    }

    glClear(GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, bob);
    glRotatef(time, 0.0f, 0.0f, 1.0f);

    drawLineGrid(*grid_, lineFlash_);

    setOrtho2D(captionDepth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const float fadeIn = time * 0.125f;
    const float captionLevel = fadeIn > 1.0f ? 1.0f : fadeIn;
    glColor3f(captionLevel, captionLevel, captionLevel);
    font_->drawText(groupCaption.text, groupCaption.x, groupCaption.y, groupCaption.size);
    font_->drawText(eventCaption.text, eventCaption.x, eventCaption.y, eventCaption.size);
    glDisable(GL_BLEND);

    if (order == finaleOrder && row >= finaleRow)
        drawFinale(*bulbTexture_, *largeBulb_, *font_, time);

    setOrtho2D(captionDepth);
    if (time < 8.0f)
        drawFadeQuad(0.0f, 0.0f, 0.0f, 1.0f - fadeIn);
    return true;
}

} // namespace scenes
