/*
 * Checks against a real headless OpenGL context that texgen textures reach GL as expected: a GL
 * name taken on construction, built programs uploaded as RGBA with alpha zero, grey images copied
 * into all four bytes, bad images refused, and binding on texture units 0 and 1. The suite opens
 * one display, window and context in SetUpTestSuite and fills the shared extension registry from
 * it. If that fails, every test is skipped. Otherwise each TearDown checks that the test left no
 * GL error pending. readLevelZero reads level 0 back, so tests compare bytes as GL stores them.
 */
#include "ChannelFixtures.h"

#include "glext/ExtensionRegistry.h"
#include "platform/Display.h"
#include "texgen/Texture.h"
#include "texgen/TextureGenerator.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

using namespace glext;
using namespace texgen;

namespace {

// One headless Mesa context for the suite, with the registry filled as the
// display fills it for the demo.
class TextureGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // release hands the display to a raw static pointer owned by the suite. It is deleted here
        // on failure or in TearDownTestSuite.
        display = platform::createHeadlessDisplay().release();
        // The three steps run in order and short-circuit. Any failure leaves display null, so
        // every test skips instead of failing on a missing context.
        if (!display->openSession() || !display->createWindow("t", 640, 480, false) || !display->createContext()) {
            delete display;
            display = nullptr;
            return;
        }
        // The lambda captures this reference, so the registry's proc-address lookup refers to the
        // display and is usable only while it lives.
        platform::Display& current = *display;
        extensionRegistry.initialize({
            .getString = glGetString,
            .getProcAddress = [&current](const char* name) { return current.procAddress(name); },
            .windowSystemExtensions = current.windowSystemExtensions(),
        });
    }

    static void TearDownTestSuite()
    {
        if (display == nullptr)
            return;
        // The registry is reset before the display is deleted, since its callback captured a
        // reference to that display.
        extensionRegistry.initialize({});
        // Teardown undoes setup in reverse order: context, then window, then session.
        display->destroyContext();
        display->destroyWindow();
        display->closeSession();
        delete display;
        display = nullptr;
    }

    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, and gtest then skips the test body.
        if (display == nullptr)
            GTEST_SKIP() << "no headless OpenGL context on this machine";
    }

    void TearDown() override
    {
        if (display != nullptr) {
            // This runs after every test body, so a GL call in any test that raised an error and
            // left it unread fails that test here.
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }

    // Level 0 of the bound texture as GL holds it, RGBA bytes.
    static std::vector<std::uint8_t> readLevelZero(const Texture& texture)
    {
        // The size is asked of GL rather than the Texture, so the buffer fits whatever level 0
        // holds; 256 x 256 gives 262144 bytes.
        texture.bind();
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        std::vector<std::uint8_t> bytes(std::size_t(width * height * 4));
        // A pack alignment of 1 means no row padding, so the read fills exactly width * height * 4
        // bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    }

    static platform::Display* display;
};

platform::Display* TextureGlTest::display = nullptr;

} // namespace

TEST_F(TextureGlTest, ConstructionTakesANameAndUploadsNothing)
{
    Texture first;
    Texture second;
    // A fresh texture already has its own nonzero name and reports 256 x 256. Its level 0 width of
    // 0 shows nothing was uploaded yet.
    EXPECT_NE(first.glName(), 0u);
    EXPECT_NE(first.glName(), second.glName());
    EXPECT_EQ(first.width(), 256);
    EXPECT_EQ(first.height(), 256);
    first.bind();
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0);
}

TEST_F(TextureGlTest, BuiltProgramReachesGlAsRedGreenBlueZero)
{
    Texture texture;
    ProgramFault fault;
    // Layer 0: a flat (0x12, 0x34, 0x56) from the origin cell of a one-cell checker.
    ASSERT_EQ(texture.loadProgram(hexBytes("01 00 05 01 02 00 00 12 34 56 FF 00 12 34 56 00 00 00"), fault), 18u);
    // build performs the upload. The checks that follow read level 0 and the sampling state it
    // left on the bound texture.
    EXPECT_TRUE(texture.build());
    const std::vector<std::uint8_t> bytes = readLevelZero(texture);
    ASSERT_EQ(bytes.size(), 256u * 256u * 4u);
    const std::size_t origin = 0;
    EXPECT_EQ(bytes[origin], 0x12);
    EXPECT_EQ(bytes[origin + 1], 0x34);
    EXPECT_EQ(bytes[origin + 2], 0x56);
    EXPECT_EQ(bytes[origin + 3], 0x00); // generated textures are fully transparent

    // The same variable is reused for each parameter query: repeat wrapping on both axes and
    // linear filtering both ways.
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    GLint levelOneWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    EXPECT_EQ(levelOneWidth, 128); // mipmaps are built, though never sampled
}

TEST_F(TextureGlTest, WorkedExampleCentreIsUploadedAsFFFFFF00)
{
    Texture texture;
    ProgramFault fault;
    ASSERT_NE(texture.loadProgram(hexBytes(whiteSpotProgram), fault), 0u);
    texture.build();
    const std::vector<std::uint8_t> bytes = readLevelZero(texture);
    // The fixture's pixel number is multiplied by 4 to reach the red byte of that RGBA pixel.
    const std::size_t centre = std::size_t(pixelIndex(128, 128)) * 4;
    EXPECT_EQ(bytes[centre], 0xFF);
    EXPECT_EQ(bytes[centre + 1], 0xFF);
    EXPECT_EQ(bytes[centre + 2], 0xFF);
    EXPECT_EQ(bytes[centre + 3], 0x00);
    const std::size_t right = std::size_t(pixelIndex(192, 128)) * 4;
    // Only the red byte of the pixel at x 192 on the centre row is checked.
    EXPECT_EQ(bytes[right], 200);

    Texture unloaded; // built without a program: all black
    unloaded.build();
    for (std::uint8_t b : readLevelZero(unloaded))
        ASSERT_EQ(b, 0);
}

TEST_F(TextureGlTest, FillFromGreyReplicatesIntensityIntoAllFourBytes)
{
    Texture texture;
    // 16 x 8 gives 128 pixels. With i * 2 + 1 the values run 1, 3, ..., 255.
    std::vector<std::uint8_t> intensity(16 * 8);
    for (std::size_t i = 0; i < intensity.size(); ++i)
        intensity[i] = std::uint8_t(i * 2 + 1); // 1 ... 255, both halves of the byte range
    intensity[5] = 200;
    intensity[6] = 128;
    ASSERT_TRUE(texture.fillFromGrey(intensity.data(), 16, 8));
    EXPECT_EQ(texture.width(), 16);
    EXPECT_EQ(texture.height(), 8);
    const std::vector<std::uint8_t> bytes = readLevelZero(texture);
    // Four bytes per grey sample: 128 pixels give 512 bytes, each group of four equal to its
    // sample.
    ASSERT_EQ(bytes.size(), intensity.size() * 4);
    for (std::size_t i = 0; i < intensity.size(); ++i)
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(bytes[4 * i + std::size_t(c)], intensity[i]) << "pixel " << i;
}

TEST_F(TextureGlTest, FontSizedImageGoesThroughGluRescaling)
{
    Texture texture;
    // A height of 1280 is not a power of two. The upload is expected to keep width 32 and rescale
    // the height to 1024 or 2048.
    std::vector<std::uint8_t> font(32 * 1280, 255);
    ASSERT_TRUE(texture.fillFromGrey(font.data(), 32, 1280));
    texture.bind();
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 32);
    EXPECT_TRUE(height == 1024 || height == 2048) << height;
    // Every sample is 255, so alpha is 255 wherever the rescaling puts it.
    EXPECT_EQ(readLevelZero(texture)[3], 255);
}

TEST_F(TextureGlTest, FillFromGreyRefusesWhatDoesNotFit)
{
    Texture texture;
    std::vector<std::uint8_t> big(300 * 300, 9);
    // None of the refused images changes the texture: its width stays 256. A 256 x 256 image is
    // still accepted afterwards.
    EXPECT_FALSE(texture.fillFromGrey(big.data(), 300, 300));
    EXPECT_FALSE(texture.fillFromGrey(big.data(), 0, 10));
    EXPECT_FALSE(texture.fillFromGrey(big.data(), 10, -1));
    EXPECT_FALSE(texture.fillFromGrey(nullptr, 4, 4));
    EXPECT_EQ(texture.width(), 256);
    EXPECT_TRUE(texture.fillFromGrey(big.data(), 256, 256));
}

TEST_F(TextureGlTest, BindOnUnitSelectsUnitsZeroAndOne)
{
    // Unit selection depends on the ARB multitexture entry point that SetUpTestSuite loaded into
    // the registry.
    ASSERT_NE(extensionRegistry.glActiveTextureARB, nullptr);
    Texture first;
    Texture second;
    GLint active = 0;
    GLint bound = 0;

    // Binding on unit 1 makes that unit active, binds the texture there and enables 2D texturing
    // on it.
    second.bindOnUnit(1);
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE1_ARB);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), second.glName());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    // Unit 2 selects nothing: the texture lands on unit 1, still active.
    first.bindOnUnit(2);
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE1_ARB);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), first.glName());

    first.bindOnUnit(0);
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), first.glName());

    // Without the entry point the texture still binds, on the active unit.
    const PFNGLACTIVETEXTUREARBPROC saved = extensionRegistry.glActiveTextureARB;
    // The entry point is cleared only around one call and restored at once, before any assertion,
    // so later tests see the registry intact.
    extensionRegistry.glActiveTextureARB = nullptr;
    second.bindOnUnit(1);
    extensionRegistry.glActiveTextureARB = saved;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    // Unit 0 is still active from the bindOnUnit(0) call above.
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), second.glName());
}
