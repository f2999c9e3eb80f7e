#include "scenes/Scene2Crystal.h"

#include "app/Picture.h"
#include "data/SongCues.h"
#include "scenes/programs/ScenePrograms.h"
#include "scenes/toolkit/BitmapFont.h"
#include "scenes/toolkit/BodyLight.h"
#include "scenes/toolkit/FaceNormals.h"
#include "scenes/toolkit/Fog.h"
#include "scenes/toolkit/ProgramTexture.h"
#include "scenes/toolkit/Projection.h"
#include "scenes/toolkit/TwoLayerSky.h"
#include "texgen/Texture.h"
#include "texgen/TextureRand.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

namespace scenes {

namespace {

// ---------------------------------------------------------------------------
// Data

// The beat: on these rows the crystal jumps to 1.3 times its size and shakes;
// between them scale and shake fall back at fixed rates.
struct BeatOrder {
    int order;
    float shake;               // amplitude set on a hit row
    float shakeDecayPerSecond; // how fast it dies after the row
    std::span<const int> hitRows;
};
constexpr std::array<BeatOrder, 2> beatOrders{{
    {data::beatEntryOrder, 0.4f, 2.0f, data::beatEntryRows},
    {data::beatAnswerOrder, 1.0f, 6.0f, data::beatAnswerRows},
}};
constexpr float hitScale = 1.3f;
constexpr float scaleDecayPerSecond = 2.0f;

// Credits: fictional handles, one per 32-row half of the two orders. At size
// 32 a word must end by x = 640: four letters from x = 500, five from 460 or
// 480.
struct Credit {
    int order;
    int firstRow;
    const char* text;
    float x;
};
constexpr std::array<Credit, 4> credits{{
    {2, 0, "vrul", 500.0f},
    {2, 32, "pibo", 500.0f},
    {3, 0, "kwend", 460.0f},
    {3, 32, "olmit", 480.0f},
}};
constexpr float creditY = 420.0f;
constexpr float creditSize = 32.0f;
constexpr int creditRows = 32;
constexpr double creditDimPerRow = 0.03125;

constexpr bool creditFits(const Credit& credit)
{
    const std::string_view text(credit.text);
    for (char c : text)
        if (c < 'a' || c > 'z')
            return false;
    return credit.x + creditSize * float(text.size()) <= 640.0f;
}
static_assert(std::all_of(credits.begin(), credits.end(), creditFits));

// The star crystal: a cube of half-edge 2 (vertices 1-8) with a pyramid on
// each face, tips 0 and 9-13.
constexpr std::array<float, starCrystalVertexCount * 3> crystalBase{
    0,  4,  0,  //  0 tip up
    -2, 2,  2,  //  1
    2,  2,  2,  //  2
    2,  2,  -2, //  3
    -2, 2,  -2, //  4
    -2, -2, 2,  //  5
    2,  -2, 2,  //  6
    2,  -2, -2, //  7
    -2, -2, -2, //  8
    -4, 0,  0,  //  9 tip left
    4,  0,  0,  // 10 tip right
    0,  0,  4,  // 11 tip front
    0,  0,  -4, // 12 tip back
    0,  -4, 0,  // 13 tip down
};
constexpr std::array<std::int32_t, starCrystalTriangleCount * 3> crystalTriangles{
    0,  1, 2, 0,  2, 3, 0,  3, 4, 0,  4, 1, // top pyramid
    13, 6, 5, 13, 7, 6, 13, 8, 7, 13, 5, 8, // bottom
    10, 3, 2, 10, 7, 3, 10, 6, 7, 10, 2, 6, // right
    9,  1, 4, 9,  4, 8, 9,  8, 5, 9,  5, 1, // left
    11, 2, 1, 11, 6, 2, 11, 5, 6, 11, 1, 5, // front
    12, 4, 3, 12, 3, 7, 12, 7, 8, 12, 8, 4, // back
};
// Every triangle takes the same slice of the crystal texture.
constexpr std::array<float, 6> crystalTexcoords{0.5f, 0.0f, 0.3f, 0.5f, 0.7f, 0.5f};
constexpr float breathRate = 0.58823526f;
constexpr double halfTurn = 3.1415925;

// The glow: two larger, dimmer additive copies around the core.
struct GlowCopy {
    float scaleFactor;
    float brightness;
};
constexpr std::array<GlowCopy, 2> glowCopies{{{1.5f, 0.4f}, {2.0f, 0.2f}}};

constexpr int fanTriangles = 21;
constexpr float fanRowStep = 24.0f;
constexpr float fanColumnStep = 32.0f;
constexpr double randUnit = 3.051851e-05; // about 1 / 32767

// The fan's rays from the top-left corner, the texture repeating down and
// across, and the string art joining the left edge's points to the top's.
// Neither moves.
constexpr std::array<TexturedPoint, fanTriangles* 3> fanRays = [] {
    std::array<TexturedPoint, fanTriangles * 3> rays{};
    for (int i = 0; i < fanTriangles; ++i) {
        rays[std::size_t(i) * 3 + 0] = {0.0f, 0.0f, 0.0f, 0.0f};
        rays[std::size_t(i) * 3 + 1] = {0.0f, float(3.0 - 0.15 * i), 0.0f, float(480.0 - double(fanRowStep) * i)};
        rays[std::size_t(i) * 3 + 2] = {float(0.2 * i), 0.0f, float(double(fanColumnStep) * i), 0.0f};
    }
    return rays;
}();
constexpr std::array<Point2, fanTriangles* 2> stringArt = [] {
    std::array<Point2, fanTriangles * 2> lines{};
    for (int i = 0; i < fanTriangles; ++i) {
        lines[std::size_t(i) * 2 + 0] = {0.0f, float(480.0 - double(fanRowStep) * i)};
        lines[std::size_t(i) * 2 + 1] = {float(double(fanColumnStep) * i), 0.0f};
    }
    return lines;
}();

// The dark band: one quad for every two pixel rows from row 120 down.
constexpr int bandFirstRow = 120;
constexpr int bandQuads = (480 - bandFirstRow) / 2;

// ---------------------------------------------------------------------------

// The dark band's left edge at screen row y.
double bandEdge(double y, double t)
{
    return 768.0 - (y - 120.0) * double(1.3333334f) +
           64.0 * (std::sin((std::cos(double(0.029498523f) * y) + t) * 2.19 + double(1.4959965f)) +
                   std::cos((std::cos(double(0.031948883f) * y) + t) * 1.53));
}

// Where the band's first quad starts: this start formula differs from the
// edge's (row 21, factor 1.73, no inner cosine) and lies right of the screen,
// so the first quad is a sliver running in from off screen.
double bandStart(double t)
{
    return 768.0 - (21.0 - 120.0) * double(1.3333334f) +
           64.0 * (std::sin((21.0 * double(0.029498523f) + t) * 2.19 + double(1.4959965f)) +
                   std::cos((21.0 * double(0.031948883f) + t) * 1.73));
}

} // namespace

void breatheStarCrystal(float time, std::array<float, starCrystalVertexCount * 3>& positions)
{
    const double w = double(breathRate) * double(time);
    const double corner = 1.0 + 0.6 * std::cos(w);
    const double tip = 1.0 + 0.6 * std::cos(w + halfTurn);
    for (int v = 0; v < starCrystalVertexCount; ++v) {
        const double factor = (v >= 1 && v <= 8) ? corner : tip;
        for (int axis = 0; axis < 3; ++axis) {
            const std::size_t i = std::size_t(v * 3 + axis);
            positions[i] = float(double(crystalBase[i]) * factor);
        }
    }
}

CreditCaption creditAt(app::SongPosition position)
{
    const int order = app::positionOrder(position) == 2 ? 2 : 3;
    const int row = app::positionRow(position);
    const int firstRow = row < creditRows ? 0 : creditRows;
    const Credit* shown = &credits[0];
    for (const Credit& credit : credits)
        if (credit.order == order && credit.firstRow == firstRow)
            shown = &credit;
    return {shown->text, shown->x, float(1.0 - (row - firstRow) * creditDimPerRow)};
}

void CrystalBeat::update(int order, int row, float dt)
{
    const BeatOrder& beat = order == beatOrders[0].order ? beatOrders[0] : beatOrders[1];
    const bool hit = std::find(beat.hitRows.begin(), beat.hitRows.end(), row) != beat.hitRows.end();
    if (hit) {
        scale.fill(hitScale);
        shake = beat.shake;
        return;
    }
    for (float& s : scale)
        s = std::max(float(double(s) - double(scaleDecayPerSecond) * double(dt)), 1.0f);
    shake = std::max(float(double(shake) - double(beat.shakeDecayPerSecond) * double(dt)), 0.0f);
}

namespace {

void drawCrystalCopy(const StarCrystal& crystal, float scaleFactor, const CrystalBeat& beat,
                     const std::array<float, 3>& offset, float time)
{
    glLoadIdentity();
    glTranslatef(offset[0], offset[1], float(double(offset[2]) - 15.0));
    glScalef(float(scaleFactor * double(beat.scale[0])), float(scaleFactor * double(beat.scale[1])),
             float(scaleFactor * double(beat.scale[2])));
    glRotatef(float(12.0 * double(time)), 0.6f, 1.0f, 0.3f);
    drawArrays(GL_TRIANGLES, crystal.corners);
}

// Flat-shaded: each corner carries its triangle's normal.
void layCrystalCorners(StarCrystal& crystal)
{
    for (std::size_t c = 0; c < crystal.corners.size(); ++c) {
        const float* p = &crystal.positions[std::size_t(crystalTriangles[c]) * 3];
        const float* n = &crystal.normals[c / 3 * 3];
        const float* st = &crystalTexcoords[c % 3 * 2];
        crystal.corners[c] = {st[0], st[1], n[0], n[1], n[2], p[0], p[1], p[2]};
    }
}

void drawCrystal(const StarCrystal& crystal, const texgen::Texture& texture, const CrystalBeat& beat,
                 const std::array<float, 3>& offset, float time)
{
    glClear(GL_DEPTH_BUFFER_BIT);
    setPerspective(60.0 + 20.0 * std::sin(double(time)), double(0.1f), 90.0);

    texture.bind();
    glEnable(GL_TEXTURE_2D);
    drawCrystalCopy(crystal, 1.0f, beat, offset, time);
    glDisable(GL_TEXTURE_2D);

    // Lighting decides the copies' colour (no colour material): the glColor
    // calls leave them as bright as the core.
    for (const GlowCopy& glow : glowCopies) {
        texture.bind();
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glColor3f(glow.brightness, glow.brightness, glow.brightness);
        drawCrystalCopy(crystal, glow.scaleFactor, beat, offset, time);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }
}

void drawOverlay(const texgen::Texture& rays, BitmapFont& font, int order, int row, float time)
{
    // A fan of 21 textured rays from the top-left corner.
    rays.bind();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(0.05f, 0.05f, 0.05f);
    glEnable(GL_TEXTURE_2D);
    drawArrays(GL_TRIANGLES, fanRays);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);

    // String art across the fan: each line joins a point of the left edge to
    // one of the top edge.
    glLineWidth(app::devicePixels(1.5f));
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.7f);
    drawArrays(GL_LINES, stringArt);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);

    // The dark band over the lower right, two pixel rows a quad.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    double previousEdge = bandStart(double(time));
    std::array<Point2, bandQuads * 4> band;
    for (int q = 0; q < bandQuads; ++q) {
        const int y = bandFirstRow + 2 * q;
        const double edge = bandEdge(double(y), double(time));
        band[std::size_t(q) * 4 + 0] = {float(previousEdge), float(y)};
        band[std::size_t(q) * 4 + 1] = {float(edge), float(y + 2)};
        band[std::size_t(q) * 4 + 2] = {640.0f, float(y + 2)};
        band[std::size_t(q) * 4 + 3] = {640.0f, float(y)};
        previousEdge = edge;
    }
    drawArrays(GL_QUADS, band);
    glDisable(GL_BLEND);

    const CreditCaption credit = creditAt(app::songPosition(order, row));
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(credit.brightness, credit.brightness, credit.brightness);
    font.drawText(credit.text, credit.x, creditY, creditSize);
    glDisable(GL_BLEND);
}

} // namespace

Scene2Crystal::Scene2Crystal(std::shared_ptr<texgen::TextureBatch> programs) : stage_(std::move(programs)) {}
Scene2Crystal::~Scene2Crystal() = default;

bool Scene2Crystal::init(app::SongPosition, float)
{
    // The ray texture is made even when an earlier program is refused, so
    // render always has all three to bind.
    const bool stageBuilt = stage_.build(scene2SkyTexture, scene2CrystalTexture, 4.0f);
    const bool rayBuilt = buildProgramTexture(scene2RayTexture, rayTexture_, stage_.programs.get());
    return stageBuilt && rayBuilt;
}

void Scene2Crystal::advance(app::SongPosition position, float time)
{
    if (!stage_.firstFrame.seen())
        randAtFirstFrame_ = texgen::textureRandState();
    stage_.firstFrame.note(time);
    beginFrame(time);
    const int order = app::positionOrder(position) == 2 ? 2 : 3;
    const int row = app::positionRow(position);
    beat_.update(order, row, frameDelta);
    // The shake draws from the shared random sequence on every frame, even
    // when its amplitude is 0.
    for (float& o : offset_)
        o = float((texgen::textureRand() * randUnit - 0.5) * double(beat_.shake));
    endFrame(time);
}

void Scene2Crystal::rewind()
{
    // No other frame draws from the sequence: at the first frame it stands
    // where the loading left it, whenever the scene comes.
    if (stage_.firstFrame.seen())
        texgen::setTextureRandState(randAtFirstFrame_);
    stage_.firstFrame.forget();
    forgetFrames();
    beat_ = CrystalBeat{};
    offset_ = {};
}

bool Scene2Crystal::draw(app::SongPosition position, float time)
{
    const int order = app::positionOrder(position) == 2 ? 2 : 3;
    const int row = app::positionRow(position);

    clearFrame(0.8f);
    enableLinearFog(-50.0f, 400.0f);
    const float skyTurn = 4.0f * time + 2.0f;
    drawTwoLayerSky(*stage_.sky, *stage_.skyTexture, 140.0, {0.5f, skyTurn, skyBaseAxis},
                    {0.25f, skyTurn, skyGlowAxis});

    // The light turns with the second sky layer, whose model-view is still
    // current.
    glEnable(GL_FOG);
    enableBodyLight();

    breatheStarCrystal(time, crystal_.positions);
    computeFaceNormals(starCrystalTriangleCount, crystal_.positions, crystalTriangles, crystal_.normals, FlipNone, 0,
                       {});
    layCrystalCorners(crystal_);
    drawCrystal(crystal_, *stage_.bodyTexture, beat_, offset_, time);

    disableBodyLight();
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(0.0f, 0.0f, 0.0f);
    setOrtho2D();
    drawOverlay(*rayTexture_, *stage_.font, order, row, time);

    drawWhiteFadeIn(stage_.firstFrame.secondsSince(time));
    return true;
}

} // namespace scenes
