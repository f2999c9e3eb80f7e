// The letterbox's presentation scales the picture with a textured quad: it
// must give the bytes of a GL_LINEAR blit whatever state the program left
// on, and leave that state as it found it.

#define GL_GLEXT_PROTOTYPES
#include "platform/Letterbox.h"
#include "platform/Display.h"
#include "platform/Framebuffer.h"
#include "platform/ReadPixels.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The window is 5:3, while every picture tested is 4:3, so no picture fills it.
constexpr int windowWidth = 400, windowHeight = 240;

// procAddress is a plain function, so it reaches the fixture's display through this pointer; SetUp
// sets it before create is handed &procAddress.
platform::Display* theDisplay = nullptr;
void* procAddress(const char* name) { return theDisplay->procAddress(name); }

class LetterboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display_ = platform::createHeadlessDisplay(windowWidth, windowHeight);
        theDisplay = display_.get();
        ASSERT_TRUE(display_->openSession());
        ASSERT_TRUE(display_->createWindow("letterbox", windowWidth, windowHeight, false));
        ASSERT_TRUE(display_->createContext());
        // glActiveTexture is looked up at run time; if it is missing, the fixture stops here.
        activeTexture_ = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(procAddress("glActiveTexture"));
        ASSERT_NE(activeTexture_, nullptr);
    }

    // A picture with detail in every channel, so that any filter but
    // GL_LINEAR's own shows.
    static std::vector<std::uint8_t> pattern(int width, int height)
    {
        std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
                // The channels wrap modulo 256. For example, at x = 10, y = 3: red 370 + 33 = 403
                // becomes 147, green (10 ^ 3) * 9 = 81, and blue 30.
                p[0] = std::uint8_t(x * 37 + y * 11);
                p[1] = std::uint8_t((x ^ y) * 9);
                p[2] = std::uint8_t((x * y) & 0xFF);
            }
        }
        return rgb;
    }

    // Into the framebuffer bound for drawing, pixel for pixel.
    static void drawPattern(const std::vector<std::uint8_t>& rgb, int width, int height)
    {
        // The viewport and the projection match the picture, so raster position (0, 0) is its
        // bottom-left pixel and glDrawPixels covers exactly width by height.
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRasterPos2i(0, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glDrawPixels(width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    }

    static std::vector<std::uint8_t> window()
    {
        std::vector<std::uint8_t> rgb(std::size_t(windowWidth) * windowHeight * 3);
        // The window is read, not whatever framebuffer was left bound for reading.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        EXPECT_TRUE(platform::readFramebufferRgb(rgb.data(), windowWidth, windowHeight));
        return rgb;
    }

    // What the program draws with that would change a quad's pixels.
    // otherTexture is given one dark red texel: complete, so that it would
    // tint whatever a unit left on draws.
    void dirtyTheState(GLuint otherTexture)
    {
        const std::array<std::uint8_t, 3> texel{60, 0, 0};
        glBindTexture(GL_TEXTURE_2D, otherTexture);
        // Without a filter that uses no mipmaps, a texture with one level is incomplete and would
        // not tint anything.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel.data());
        activeTexture_(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, otherTexture);
        // Unit 1 is left on with GL_ADD, so a present that does not switch it off adds 60 of red
        // to every pixel.
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
        activeTexture_(GL_TEXTURE0);
        // On unit 0 the texture is only bound, never enabled; the second test expects
        // GL_TEXTURE_2D to stay off there.
        glBindTexture(GL_TEXTURE_2D, otherTexture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4f(0.5f, 0.25f, 1.0f, 0.5f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_END, 0.5f);
        glEnable(GL_DEPTH_TEST);
        // With the depth test on, GL_NEVER drops every fragment, and culling both faces drops
        // every polygon, so the quad vanishes unless present overrides them.
        glDepthFunc(GL_NEVER);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT_AND_BACK);
        glEnable(GL_SCISSOR_TEST);
        glScissor(10, 10, 20, 20);
        // Green writes are off, so a present that keeps this mask loses the picture's green
        // channel.
        glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        glViewport(3, 4, 50, 60);
        glMatrixMode(GL_TEXTURE);
        // This scales unit 0's texture matrix by 2, which would stretch the quad's texture
        // coordinates; the second test reads its first element back as 2.
        glScalef(2.0f, 2.0f, 1.0f);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 7, 0, 9, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1.0f, 2.0f, 0.0f);
    }

    std::unique_ptr<platform::Display> display_;
    PFNGLACTIVETEXTUREPROC activeTexture_ = nullptr;
};

TEST_F(LetterboxTest, PresentsTheBytesOfALinearBlitBetweenBlackBars)
{
    // Smaller than the window on both sides, at ratios that are not whole.
    for (const auto& [width, height] : {std::array{160, 120}, std::array{224, 168}, std::array{96, 72}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        const std::vector<std::uint8_t> picture = pattern(width, height);
        const platform::PictureRect to = platform::fitPicture(width, height, windowWidth, windowHeight);

        platform::Framebuffer blitSource;
        ASSERT_TRUE(blitSource.create(width, height, 0, &procAddress));
        drawPattern(picture, width, height);
        // The window is cleared to black so that the bars of the reference frame are black, and
        // the blit then reads from the picture's framebuffer.
        blitSource.bindWindow(GL_FRAMEBUFFER);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        blitSource.bind(GL_READ_FRAMEBUFFER);
        blitSource.blitTo(to, GL_LINEAR);
        const std::vector<std::uint8_t> expected = window();
        blitSource.destroy();

        platform::Letterbox letterbox;
        ASSERT_TRUE(letterbox.create(width, height, &procAddress));
        drawPattern(picture, width, height);
        // Leftovers in the window must not show through the bars.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Drawing returns to the letterbox's framebuffer, so the dirty state below is set as the
        // program would set it.
        letterbox.rebind();
        GLuint otherTexture = 0;
        glGenTextures(1, &otherTexture);
        dirtyTheState(otherTexture);
        // No error is pending before present, so any error seen afterwards is present's own.
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        letterbox.present(windowWidth, windowHeight);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const std::vector<std::uint8_t> presented = window();
        // The whole window is compared, bars included, byte for byte.
        EXPECT_TRUE(presented == expected) << "the presented picture differs from the blit's";
        glDeleteTextures(1, &otherTexture);
        letterbox.destroy();
        // The context outlives each pass, so the dirty state is undone before the next picture
        // size.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        activeTexture_(GL_TEXTURE1);
        glDisable(GL_TEXTURE_2D);
        activeTexture_(GL_TEXTURE0);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
}

TEST_F(LetterboxTest, PresentingLeavesTheProgramsStateAsItWas)
{
    platform::Letterbox letterbox;
    ASSERT_TRUE(letterbox.create(160, 120, &procAddress));
    GLuint otherTexture = 0;
    glGenTextures(1, &otherTexture);
    dirtyTheState(otherTexture);
    // Matrix mode stays GL_PROJECTION, which present must give back.
    glMatrixMode(GL_PROJECTION);
    std::array<GLfloat, 16> projection{};
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());

    letterbox.present(windowWidth, windowHeight);
    letterbox.rebind();

    GLint value = 0;
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_PROJECTION);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    // Unit 0's binding is the program's texture, not the letterbox's.
    EXPECT_EQ(GLuint(value), otherTexture);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_VIEWPORT, box.data());
    EXPECT_EQ(box, (std::array<GLint, 4>{3, 4, 50, 60}));
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
    EXPECT_EQ(box, (std::array<GLint, 4>{10, 10, 20, 20}));
    std::array<GLboolean, 4> mask{};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask.data());
    // Green is the only channel whose write was turned off.
    EXPECT_EQ(mask[1], GL_FALSE);
    std::array<GLfloat, 4> clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    EXPECT_EQ(clear, (std::array<GLfloat, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
    for (const GLenum capability : {GL_BLEND, GL_FOG, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST})
        EXPECT_TRUE(glIsEnabled(capability)) << "capability 0x" << std::hex << capability;
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    std::array<GLfloat, 16> after{};
    glGetFloatv(GL_PROJECTION_MATRIX, after.data());
    EXPECT_EQ(after, projection);
    glGetFloatv(GL_TEXTURE_MATRIX, after.data());
    EXPECT_EQ(after[0], 2.0f);
    // Unit 1 must keep the enable that dirtyTheState gave it.
    activeTexture_(GL_TEXTURE1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    activeTexture_(GL_TEXTURE0);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &value);
    // Rebind made the picture's framebuffer the draw target again.
    EXPECT_NE(value, 0) << "drawing goes to the picture again";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteTextures(1, &otherTexture);
    letterbox.destroy();
}

} // namespace
