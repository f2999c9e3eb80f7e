#include "HeadlessContext.h"
#include "app/Picture.h"
#include "glext/ExtensionRegistry.h"
#include "scenes/programs/ScenePrograms.h"
#include "scenes/toolkit/BitmapFont.h"
#include "scenes/toolkit/FaceNormals.h"
#include "scenes/toolkit/LargeGreyTexture.h"
#include "scenes/toolkit/Projection.h"
#include "scenes/toolkit/RevolutionBody.h"
#include "scenes/toolkit/SkyStage.h"
#include "scenes/toolkit/Sphere.h"
#include "scenes/toolkit/VertexArrays.h"
#include "texgen/Texture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <set>
#include <span>
#include <vector>

using namespace scenes;

namespace {

struct SphereArrays {
    explicit SphereArrays(int rings, int segments)
        : positions(std::size_t(sphereVertexCount(rings, segments)) * 3),
          normals(positions.size()),
          texcoords(std::size_t(sphereVertexCount(rings, segments)) * 2),
          triangles(std::size_t(sphereTriangleCount(rings, segments)) * 3)
    {
    }
    std::vector<float> positions, normals, texcoords;
    std::vector<std::int32_t> triangles;
};

TEST(Sphere, SkyLayoutCountsAndIndicesStayInRange)
{
    EXPECT_EQ(skyVertexCount, 16258);
    EXPECT_EQ(skyTriangleCount, 32512);
    EXPECT_EQ(skyTriangleCount * 3, 97536);
    SphereArrays sky(skyRings, skySegments);
    ASSERT_TRUE(
        buildSphere(1000.0f, 4.0f, skyRings, skySegments, sky.positions, sky.texcoords, sky.triangles, sky.normals));
    for (std::int32_t index : sky.triangles) {
        ASSERT_GE(index, 0);
        ASSERT_LT(index, skyVertexCount);
    }
    // Poles and unit outward normals.
    EXPECT_FLOAT_EQ(sky.positions[2], 1000.0f);
    EXPECT_FLOAT_EQ(sky.positions[(skyVertexCount - 1) * 3 + 2], -1000.0f);
    for (int v = 0; v < skyVertexCount; v += 997) {
        const float* n = &sky.normals[std::size_t(v) * 3];
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-5) << v;
    }
    // Every triangle faces outwards (counter-clockwise seen from outside).
    std::vector<float> faces(std::size_t(skyTriangleCount) * 3);
    computeFaceNormals(skyTriangleCount, sky.positions, sky.triangles, faces, FlipNone, 0, {});
    int inward = 0;
    for (int i = 0; i < skyTriangleCount; ++i) {
        const float* p = &sky.positions[std::size_t(sky.triangles[std::size_t(i) * 3]) * 3];
        const float* n = &faces[std::size_t(i) * 3];
        if (p[0] * n[0] + p[1] * n[1] + p[2] * n[2] < 0.0f)
            ++inward;
    }
    EXPECT_EQ(inward, 0);
}

TEST(Sphere, MirroredSRunsForthAndBack)
{
    SphereArrays sky(skyRings, skySegments);
    ASSERT_TRUE(
        buildSphere(1000.0f, 4.0f, skyRings, skySegments, sky.positions, sky.texcoords, sky.triangles, sky.normals));
    auto s = [&](int ring, int segment) { return sky.texcoords[std::size_t(1 + (ring - 1) * 128 + segment) * 2]; };
    auto t = [&](int ring, int segment) { return sky.texcoords[std::size_t(1 + (ring - 1) * 128 + segment) * 2 + 1]; };
    EXPECT_FLOAT_EQ(s(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(s(1, 8), 0.5f);
    EXPECT_FLOAT_EQ(s(1, 16), 1.0f);
    EXPECT_FLOAT_EQ(s(1, 24), 0.5f);
    EXPECT_FLOAT_EQ(s(1, 32), 0.0f);
    EXPECT_FLOAT_EQ(t(64, 0), float(4.0 * 64 / 129));
    EXPECT_FLOAT_EQ(sky.texcoords[1], 0.0f);
}

TEST(Sphere, RefusesArraysTooSmall)
{
    SphereArrays small(5, 4);
    std::vector<std::int32_t> shortTriangles(small.triangles.size() - 1);
    EXPECT_FALSE(buildSphere(1.0f, 1.0f, 5, 4, small.positions, small.texcoords, shortTriangles, small.normals));
    EXPECT_TRUE(buildSphere(1.0f, 1.0f, 5, 4, small.positions, small.texcoords, small.triangles, small.normals));
}

// Flip lookups on the 65-ring layout the rippling bodies use (64 a ring).
TEST(FaceNormals, RingAndColumnFlagsPickTheirEntries)
{
    SphereArrays body(65, 64);
    ASSERT_TRUE(buildSphere(1.0f, 1.0f, 65, 64, body.positions, body.texcoords, body.triangles, body.normals));
    const int triangleCount = sphereTriangleCount(65, 64);
    std::vector<float> plain(std::size_t(triangleCount) * 3), out(plain.size());
    computeFaceNormals(triangleCount, body.positions, body.triangles, plain, FlipNone, 0, {});

    auto isFlipped = [&](int triangle) {
        return out[std::size_t(triangle) * 3 + 2] == -plain[std::size_t(triangle) * 3 + 2] &&
               plain[std::size_t(triangle) * 3 + 2] != 0.0f;
    };

    // Rings: flags[64] is the south cap's (first vertex 4033), flags[0] the
    // north cap's; flipping ring 1 flips the first band only.
    std::vector<std::uint8_t> ringFlags(65, 0);
    ringFlags[1] = 1;
    computeFaceNormals(triangleCount, body.positions, body.triangles, out, FlipByRing, 64, ringFlags);
    EXPECT_FALSE(isFlipped(0));        // north cap: flags[0]
    EXPECT_TRUE(isFlipped(64));        // first band, first vertex 1
    EXPECT_FALSE(isFlipped(64 + 128)); // second band
    EXPECT_FALSE(isFlipped(triangleCount - 1));
    ringFlags.assign(65, 0);
    ringFlags[0] = ringFlags[64] = 1;
    computeFaceNormals(triangleCount, body.positions, body.triangles, out, FlipByRing, 64, ringFlags);
    EXPECT_TRUE(isFlipped(0));
    EXPECT_TRUE(isFlipped(triangleCount - 1)); // south cap: first vertex 4033 -> flags[64]

    // Columns: the pole triangles have no column and keep their normal.
    std::vector<std::uint8_t> columnFlags(64, 1);
    computeFaceNormals(triangleCount, body.positions, body.triangles, out, FlipByColumn, 64, columnFlags);
    EXPECT_FALSE(isFlipped(0));
    EXPECT_TRUE(isFlipped(64));
    EXPECT_TRUE(isFlipped(triangleCount - 1)); // south pole is the last vertex, column (4033-1) mod 64 = 0
}

// The records a body draws: every corner must still reach its own vertex
// with its own triangle's normal, bit for bit, however the records are
// shared; shapes whose flips put two normals on one vertex included.
TEST(RevolutionBodyRecords, EveryCornerDrawsItsVertexWithItsTrianglesNormal)
{
    struct Shape {
        const char* what;
        FlipMode mode;
        double (*radius)(int ring, int column);
    };
    const Shape shapes[] = {
        {"round", FlipNone, [](int, int) { return 3.0; }},
        {"rings through the axis", FlipByRing, [](int ring, int) { return std::cos(ring * 0.3) * 4.0; }},
        {"columns through the axis", FlipByColumn, [](int, int column) { return std::sin(column * 0.7) * 4.0; }},
        {"rippled both ways", FlipNone, [](int ring, int column) { return 3.0 + std::sin(ring * 0.5 + column); }},
    };
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    auto body = std::make_unique<RevolutionBody>();
    body->layOut();
    body->setTexcoords(4.0f, 0.12307692f);
    for (const Shape& shape : shapes) {
        body->flipFlags.fill(0);
        body->placePoles(2.5f, -2.5f);
        for (int ring = 1; ring <= RevolutionBody::rings - 2; ++ring)
            for (int column = 0; column < RevolutionBody::columns; ++column)
                body->placeVertex(ring, column, shape.radius(ring, column));
        for (int ring = 1; ring <= RevolutionBody::rings - 2; ++ring)
            body->flipFlags[std::size_t(ring)] = shape.mode == FlipByRing && shape.radius(ring, 0) < 0.0 ? 1 : 0;
        for (int column = 0; shape.mode == FlipByColumn && column < RevolutionBody::columns; ++column)
            body->flipFlags[std::size_t(column)] = shape.radius(1, column) < 0.0 ? 1 : 0;
        body->computeNormals(shape.mode);

        std::vector<float> normals(std::size_t(RevolutionBody::triangleCount) * 3);
        computeFaceNormals(RevolutionBody::triangleCount, body->positions, body->triangles, normals, shape.mode,
                           RevolutionBody::columns, body->flipFlags);
        ASSERT_GT(body->recordCount, 0) << shape.what;
        ASSERT_LE(std::size_t(body->recordCount), body->records.size()) << shape.what;
        int wrong = 0;
        for (std::size_t c = 0; c < body->corners.size(); ++c) {
            ASSERT_LT(int(body->corners[c]), body->recordCount) << shape.what;
            const TexturedVertex& r = body->records[body->corners[c]];
            const std::size_t v = std::size_t(body->triangles[c]);
            const float* n = &normals[c / 3 * 3];
            const float want[8] =
                {body->texcoords[v * 2],     body->texcoords[v * 2 + 1], n[0], n[1], n[2], body->positions[v * 3],
                 body->positions[v * 3 + 1], body->positions[v * 3 + 2]};
            const float got[8] = {r.s, r.t, r.nx, r.ny, r.nz, r.x, r.y, r.z};
            for (int k = 0; k < 8; ++k)
                wrong += bits(got[k]) != bits(want[k]) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0) << shape.what;
    }
    // A round body's flat quads share their diagonal: fewer records than corners.
    body->flipFlags.fill(0);
    body->placePoles(3.0f, -3.0f);
    for (int column = 0; column < RevolutionBody::columns; ++column)
        body->placeColumn(column, 3.0);
    body->computeNormals(FlipNone);
    EXPECT_LT(std::size_t(body->recordCount), body->corners.size());
}

TEST(FaceNormals, DegenerateTrianglesGetTheZeroNormalAndUnknownModesWriteNothing)
{
    const float positions[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::int32_t triangles[] = {0, 1, 2, 3, 4, 5};
    float normals[6] = {7, 7, 7, 7, 7, 7};
    computeFaceNormals(2, positions, triangles, normals, 3, 0, {});
    EXPECT_EQ(normals[0], 7.0f);
    computeFaceNormals(2, positions, triangles, normals, FlipNone, 0, {});
    EXPECT_EQ(normals[0], 0.0f);
    EXPECT_EQ(normals[1], 0.0f);
    EXPECT_EQ(normals[2], 0.0f);
    EXPECT_EQ(normals[5], 1.0f);
}

TEST(BitmapFontGlyphs, CharactersMapToTheirGlyphs)
{
    struct Case {
        char c;
        int glyph;
    };
    const Case cases[] = {{'a', 0},  {'z', 25}, {'0', 26}, {'9', 35}, {'.', 36}, {',', 37},
                          {'!', 38}, {'?', 39}, {' ', -1}, {'A', -1}, {'~', -1}, {'\x80', -1}};
    for (const Case& c : cases)
        EXPECT_EQ(BitmapFont::glyphFor(c.c), c.glyph) << c.c;
}

class BitmapFontDrawing : public HeadlessContext {
protected:
    // The glyph quads drawText emits, read back through GL feedback.
    std::vector<float> feedback(const char* text, float x, float y, float size)
    {
        std::vector<GLfloat> buffer(4096);
        glFeedbackBuffer(GLsizei(buffer.size()), GL_2D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        font->drawText(text, x, y, size);
        const GLint count = glRenderMode(GL_RENDER);
        buffer.resize(std::size_t(std::max(count, 0)));
        return buffer;
    }
    void SetUp() override
    {
        HeadlessContext::SetUp();
        setOrtho2D();
        font = std::make_unique<BitmapFont>();
    }
    void TearDown() override
    {
        font.reset();
        HeadlessContext::TearDown();
    }
    std::unique_ptr<BitmapFont> font;
};

TEST_F(BitmapFontDrawing, SpaceLeavesAnEmptyCellAndEmptyTextDrawsNothing)
{
    // Feedback gives window coordinates; each quad comes back as polygons
    // (a token, a vertex count, then x, y pairs), so collect their left edges.
    const std::vector<float> ab = feedback("a b", 100.0f, 50.0f, 20.0f);
    std::set<float> leftEdges;
    for (std::size_t i = 0; i + 1 < ab.size();) {
        ASSERT_EQ(ab[i], float(GL_POLYGON_TOKEN));
        const std::size_t n = std::size_t(ab[i + 1]);
        float left = ab[i + 2];
        for (std::size_t k = 0; k < n; ++k)
            left = std::min(left, ab[i + 2 + k * 2]);
        leftEdges.insert(left);
        i += 2 + n * 2;
    }
    ASSERT_EQ(leftEdges.size(), 2u);
    EXPECT_FLOAT_EQ(*leftEdges.begin(), 100.0f);
    EXPECT_FLOAT_EQ(*leftEdges.rbegin(), 140.0f);
    EXPECT_TRUE(feedback("", 0.0f, 0.0f, 10.0f).empty());
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(BitmapFontDrawing, GlyphQuadShowsThirtyOneOfItsRows)
{
    const BitmapFont::TRange first = font->glyphTRange(0);
    EXPECT_EQ(first.top, 0.0f);
    EXPECT_FLOAT_EQ(first.bottom, 31.0f * 0.00078125f);
    const BitmapFont::TRange last = font->glyphTRange(39);
    EXPECT_FLOAT_EQ(last.top, 1248.0f * 0.00078125f);
    EXPECT_FLOAT_EQ(last.bottom, 1279.0f * 0.00078125f);
}

// The large font is made with the font: the first frame on a large picture
// draws it and makes no texture of its own (the next name free before the
// frame is the next one after it). Packed bytes that do not unpack make
// nothing, and the small font is drawn instead.
TEST_F(BitmapFontDrawing, TheLargeFontIsMadeWithTheFontNotInAFrame)
{
    app::setCurrentPicture(app::pictureIn(1600, 1200));
    ASSERT_TRUE(app::currentPicture().large());
    GLuint before = 0;
    glGenTextures(1, &before);
    glColor3f(1.0f, 1.0f, 1.0f);
    font->drawText("o", 64.0f, 64.0f, 64.0f);
    GLint drawnWith = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &drawnWith);
    GLuint after = 0;
    glGenTextures(1, &after);
    app::setCurrentPicture({});
    EXPECT_EQ(after, before + 1);
    EXPECT_NE(GLuint(drawnWith), 0u);
    EXPECT_LT(GLuint(drawnWith), before) << "a texture made before the frame";

    const std::array<std::uint8_t, 2> cut{200, 7}; // a run of 74 bytes where 64 x 64 are due
    const LargeGreyTexture broken(cut, 64);
    EXPECT_FALSE(broken.made());
    EXPECT_FALSE(broken.bind());
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    const GLuint both[] = {before, after};
    glDeleteTextures(2, both);
}

TEST_F(BitmapFontDrawing, WhiteTextLightsItsCellsOnly)
{
    glDisable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    font->drawText("o o", 64.0f, 64.0f, 64.0f);
    const auto rgb = readFrame();
    EXPECT_GT(mean(rgb, 64, 64, 128, 128, 0), 40.0);  // the "o"
    EXPECT_EQ(mean(rgb, 128, 64, 192, 128, 0), 0.0);  // the space
    EXPECT_GT(mean(rgb, 192, 64, 256, 128, 0), 40.0); // the second "o"
    EXPECT_EQ(mean(rgb, 300, 300, 400, 400, 0), 0.0);
}

TEST_F(BitmapFontDrawing, FadeQuadBlendsOverTheWholeScreen)
{
    glDisable(GL_DEPTH_TEST);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawFadeQuad(0.0f, 0.0f, 0.0f, 0.5f);
    const auto rgb = readFrame();
    EXPECT_NEAR(mean(rgb, 0, 0, 640, 480, 1), 127.5, 1.0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

} // namespace

namespace {

// A program refused at its first layer record (layer slot 6).
constexpr std::array<std::uint8_t, 5> refusedProgram{0x01, 0x06, 0x03, 0x96, 0x02};

class SkyStageBuild : public HeadlessContext {};

TEST_F(SkyStageBuild, EveryPartExistsEvenWhenAProgramIsRefused)
{
    struct Case {
        const char* what;
        std::span<const std::uint8_t> sky;
        std::span<const std::uint8_t> body;
        bool built;
    };
    const Case cases[] = {
        {"sky alone", scene7SkyTexture, {}, true},
        {"sky and body", scene7SkyTexture, scene8PanelTexture, true},
        {"body refused", scene7SkyTexture, refusedProgram, false},
        {"sky refused", refusedProgram, scene8PanelTexture, false},
    };
    for (const Case& c : cases) {
        SkyStage stage;
        EXPECT_EQ(stage.build(c.sky, c.body, 4.0f), c.built) << c.what;
        // Render binds whatever exists: a refused program still leaves its texture.
        EXPECT_NE(stage.skyTexture, nullptr) << c.what;
        EXPECT_EQ(stage.bodyTexture != nullptr, !c.body.empty()) << c.what;
        ASSERT_NE(stage.font, nullptr) << c.what;
        ASSERT_NE(stage.sky, nullptr) << c.what;
        EXPECT_EQ(stage.sky->positions[2], 1000.0f) << c.what; // the north pole, 1000 units out
    }
}

TEST_F(SkyStageBuild, BodyStageLaysTheBodyOutOnce)
{
    BodyStage<RevolutionBody> stage;
    ASSERT_TRUE(stage.build(scene7SkyTexture, scene8PanelTexture, 4.0f, 2.0f, 0.25f));
    ASSERT_NE(stage.body, nullptr);
    const RevolutionBody& body = *stage.body;
    // Triangles index the vertices (the first fan runs around the north pole)...
    EXPECT_EQ(body.triangles[0], 0);
    EXPECT_EQ(body.triangles[std::size_t(RevolutionBody::triangleCount) * 3 - 3], RevolutionBody::southPole);
    // ... and the texture runs twice around a ring and a quarter down per ring.
    EXPECT_EQ(body.texcoords[std::size_t(1 + RevolutionBody::columns / 2) * 2], 2.0f * 0.5f);
    EXPECT_EQ(body.texcoords[std::size_t(1 + RevolutionBody::columns) * 2 + 1], 0.5f);
    EXPECT_FLOAT_EQ(float(body.cosTheta(RevolutionBody::rings - 1)), -1.0f);
}

TEST(SplitQuads, EachQuadBecomesItsTwoTrianglesAboutTheSecondDiagonal)
{
    const std::array<std::uint16_t, 8> corners{7, 8, 9, 10, 20, 21, 22, 23};
    std::array<std::uint16_t, triangleCornersFor(corners.size())> triangles{};
    splitQuads(corners, triangles);
    EXPECT_EQ(triangles, (std::array<std::uint16_t, 12>{7, 8, 10, 8, 9, 10, 20, 21, 23, 21, 22, 23}));

    // Too little room: only whole quads are written, and nothing past the end.
    std::array<std::uint16_t, 9> short_{};
    short_.fill(99);
    splitQuads(corners, std::span(short_).first(8));
    EXPECT_EQ(short_, (std::array<std::uint16_t, 9>{7, 8, 10, 8, 9, 10, 99, 99, 99}));
}

// A bent, textured grid seen in perspective: each quad is far from flat, so
// the other diagonal, or its corners taken in another order, shows.
class IndexedQuadsDrawing : public HeadlessContext {
protected:
    static constexpr int side = 9;
    std::array<TwoUnitVertex, side * side> vertices{};
    std::array<std::uint16_t, (side - 1) * (side - 1) * 4> corners{};
    std::array<std::uint16_t, triangleCornersFor((side - 1) * (side - 1) * 4)> triangles{};
    texgen::Texture texture;

    void SetUp() override
    {
        HeadlessContext::SetUp();
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
                vertices[std::size_t(r * side + c)] = {float(c) * 0.37f, float(r) * 0.29f, float(c - 4), float(r - 4),
                                                       -14.0f + 2.5f * float(((r * 7 + c * 5) % 4) - 1)};
        std::size_t i = 0;
        for (int r = 0; r + 1 < side; ++r)
            for (int c = 0; c + 1 < side; ++c, i += 4) {
                corners[i + 0] = std::uint16_t(r * side + c);
                corners[i + 1] = std::uint16_t(r * side + c + 1);
                corners[i + 2] = std::uint16_t((r + 1) * side + c + 1);
                corners[i + 3] = std::uint16_t((r + 1) * side + c);
            }
        splitQuads(corners, triangles);
        std::array<std::uint8_t, 64 * 64> grey{};
        for (std::size_t k = 0; k < grey.size(); ++k)
            grey[k] = std::uint8_t((k * 37 + k / 64 * 11) & 0xff);
        ASSERT_TRUE(texture.fillFromGrey(grey.data(), 64, 64));
    }
    // The quads as llvmpipe gets them from immediate mode, both units
    // textured alike.
    void drawQuadsImmediately()
    {
        const auto multiTexCoord = glext::extensionRegistry.glMultiTexCoord2fARB;
        glBegin(GL_QUADS);
        for (std::uint16_t corner : corners) {
            const TwoUnitVertex& v = vertices[corner];
            if (multiTexCoord != nullptr) {
                multiTexCoord(GL_TEXTURE0_ARB, v.s, v.t);
                multiTexCoord(GL_TEXTURE1_ARB, v.s, v.t);
            } else {
                glTexCoord2f(v.s, v.t);
            }
            glVertex3fv(&v.x);
        }
        glEnd();
    }

    std::vector<std::uint8_t> drawGrid(bool asQuads)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        setPerspective(40.0, 0.1, 90.0);
        glRotatef(23.0f, 0.3f, 0.2f, 1.0f);
        texture.bind();
        glEnable(GL_TEXTURE_2D);
        glColor3f(1.0f, 1.0f, 1.0f);
        if (asQuads)
            drawQuadsImmediately();
        else
            drawQuads(vertices, {corners, triangles});
        glDisable(GL_TEXTURE_2D);
        return readFrame();
    }
};

TEST_F(IndexedQuadsDrawing, TrianglesDrawTheQuadsOwnPixels)
{
    const std::vector<std::uint8_t> triangleFrame = drawGrid(false);
    const std::vector<std::uint8_t> quadFrame = drawGrid(true);
    EXPECT_GT(mean(triangleFrame, 0, 0, 640, 480, 0), 10.0);
    EXPECT_TRUE(triangleFrame == quadFrame);
}

// A lit, textured mesh drawn from buffer objects against the same records
// drawn from client arrays: the same pixels, a later upload replaces what is
// drawn, and no buffer is left bound for the client arrays drawn after.
class MeshBuffersDrawing : public HeadlessContext {
protected:
    static constexpr int side = 7;
    std::array<TexturedVertex, side * side> vertices{};
    std::array<std::uint16_t, (side - 1) * (side - 1) * 6> corners{};
    texgen::Texture texture;

    void SetUp() override
    {
        HeadlessContext::SetUp();
        if (HasFatalFailure())
            return;
        layOut(0.0f);
        std::size_t i = 0;
        for (int r = 0; r + 1 < side; ++r)
            for (int c = 0; c + 1 < side; ++c) {
                const auto at = [](int row, int column) { return std::uint16_t(row * side + column); };
                for (std::uint16_t corner :
                     {at(r, c), at(r, c + 1), at(r + 1, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)})
                    corners[i++] = corner;
            }
        std::array<std::uint8_t, 32 * 32> grey{};
        for (std::size_t k = 0; k < grey.size(); ++k)
            grey[k] = std::uint8_t((k * 53 + k / 32 * 7) & 0xff);
        ASSERT_TRUE(texture.fillFromGrey(grey.data(), 32, 32));
    }
    // A bent sheet; bend moves its middle towards the eye.
    void layOut(float bend)
    {
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                const float x = float(c - 3), y = float(r - 3);
                const float z = -12.0f + bend * float(9 - (c - 3) * (c - 3) - (r - 3) * (r - 3)) / 9.0f;
                const float length = std::sqrt(x * x + y * y + 16.0f);
                vertices[std::size_t(r * side + c)] =
                    {float(c) * 0.3f, float(r) * 0.2f, x / length, y / length, 4.0f / length, x, y, z};
            }
    }
    // One frame: the mesh (from mesh, or from client arrays of the vertices
    // and drawn corners when null), then a small triangle from client arrays.
    std::vector<std::uint8_t> draw(const MeshBuffers* mesh, std::span<const std::uint16_t> drawn = {})
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        setPerspective(50.0, 0.1, 90.0);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        texture.bind();
        glEnable(GL_TEXTURE_2D);
        if (mesh != nullptr)
            mesh->draw(GL_TRIANGLES);
        else
            drawElements(GL_TRIANGLES, vertices, drawn);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        const std::array<Point3, 3> marker{{{-5.0f, -4.0f, -11.0f}, {-3.0f, -4.0f, -11.0f}, {-4.0f, -2.0f, -11.0f}}};
        drawArrays(GL_TRIANGLES, std::span(marker));
        return readFrame();
    }
};

TEST_F(MeshBuffersDrawing, DrawsAsClientArraysDoAndTakesLaterUploads)
{
    // Mesa offers buffer objects: the buffers' own path is the one tested.
    ASSERT_NE(glext::extensionRegistry.glBindBufferARB, nullptr);
    MeshBuffers mesh;
    mesh.upload(vertices, corners);
    const std::vector<std::uint8_t> fromBuffers = draw(&mesh);
    const std::vector<std::uint8_t> fromArrays = draw(nullptr, corners);
    EXPECT_GT(mean(fromArrays, 200, 140, 440, 340, 0), 10.0);
    EXPECT_GT(mean(fromArrays, 120, 330, 180, 380, 1), 10.0); // the marker
    EXPECT_TRUE(fromBuffers == fromArrays);

    // Moved records and fewer corners, as a body's next frame brings: what
    // is drawn is the new mesh alone.
    layOut(5.0f);
    const std::span<const std::uint16_t> fewer = std::span(corners).first((side - 2) * (side - 1) * 6);
    mesh.upload(vertices, fewer);
    const std::vector<std::uint8_t> bentFromBuffers = draw(&mesh);
    const std::vector<std::uint8_t> bentFromArrays = draw(nullptr, fewer);
    EXPECT_FALSE(bentFromBuffers == fromBuffers);
    EXPECT_TRUE(bentFromBuffers == bentFromArrays);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
    EXPECT_EQ(bound, 0);
}

} // namespace
