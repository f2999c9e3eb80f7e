// The browser build's gluBuild2DMipmaps (platform/web) held against the
// system's GLU: the sizes it picks and the first level's bytes, read back
// from a texture the real one filled.

#include "platform/web/GluScale.h"
#include "platform/Display.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(GluScale, PicksThePowerOfTwoGluPicks)
{
    struct Case {
        int size, power;
    };
    // 11 as the two leading bits rounds up, anything else down.
    const Case cases[] = {{1, 1},   {2, 2},     {3, 4},     {5, 4},     {6, 8},     {7, 8},       {12, 16},    {32, 32},
                          {37, 32}, {100, 128}, {256, 256}, {480, 512}, {640, 512}, {1280, 1024}, {1536, 2048}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::gluPowerOfTwoFor(c.size), c.power) << c.size;
}

TEST(GluScale, FirstLevelIsTheSystemGlusToTheByte)
{
    auto display = platform::createHeadlessDisplay();
    ASSERT_TRUE(display->openSession());
    ASSERT_TRUE(display->createWindow("test", 640, 480, false));
    ASSERT_TRUE(display->createContext());

    struct Size {
        int width, height, components;
    };
    // The font's 32 x 1280, sides scaled down and up by odd factors, one
    // side halved exactly, a side of 1.
    const Size sizes[] = {{32, 1280, 4}, {100, 37, 4}, {37, 100, 4}, {64, 48, 4},  {640, 480, 4},
                          {5, 3, 4},     {24, 20, 3},  {1, 6, 4},    {256, 96, 4}, {48, 64, 1}};
    std::mt19937 random(7);
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " x " << size.components);
        const GLenum format = size.components == 4 ? GL_RGBA : size.components == 3 ? GL_RGB : GL_LUMINANCE;
        // Rows of whole pixels, no padding: the show's images.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        std::vector<std::uint8_t> image(std::size_t(size.width) * std::size_t(size.height) *
                                        std::size_t(size.components));
        for (auto& byte : image)
            byte = std::uint8_t(random());

        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, GLint(format), size.width, size.height, format, GL_UNSIGNED_BYTE,
                                    image.data()),
                  0);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        ASSERT_EQ(width, platform::gluPowerOfTwoFor(size.width));
        ASSERT_EQ(height, platform::gluPowerOfTwoFor(size.height));
        std::vector<std::uint8_t> real(std::size_t(width) * std::size_t(height) * std::size_t(size.components));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, real.data());
        glDeleteTextures(1, &texture);

        std::vector<std::uint8_t> ours(real.size());
        platform::gluScaleBytes(size.components, size.width, size.height, image, size.width * size.components, width,
                                height, ours);
        if (width == size.width && height == size.height)
            ours = image;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < real.size(); ++i)
            differing += ours[i] != real[i];
        EXPECT_EQ(differing, 0u) << "of " << real.size() << " bytes";
    }
    display->destroyContext();
    display->closeSession();
}

} // namespace
