#include "platform/Letterbox.h"

#include "platform/ReadPixels.h"

#include <array>

namespace platform {

bool Letterbox::create(int width, int height, ProcAddress procAddress)
{
    width_ = width;
    height_ = height;
    return picture_.create(width, height, 0, procAddress);
}

void Letterbox::present(int windowWidth, int windowHeight)
{
    if (!picture_.active())
        return;
    // Clearing and blitting obey the scissor test and the colour mask, and
    // the clear takes the clear colour: the program's are put back after.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    std::array<GLboolean, 4> mask{};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask.data());
    std::array<GLfloat, 4> clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());

    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    picture_.bind(GL_READ_FRAMEBUFFER);
    picture_.bindWindow(GL_DRAW_FRAMEBUFFER);
    glClear(GL_COLOR_BUFFER_BIT);
    picture_.blitTo(fitPicture(width_, height_, windowWidth, windowHeight), GL_LINEAR);

    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

void Letterbox::bindForReading()
{
    if (picture_.active()) {
        picture_.bind(GL_READ_FRAMEBUFFER);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
}

bool Letterbox::readFrame(std::uint8_t* rgb, int width, int height)
{
    if (picture_.active()) {
        bindForReading();
        const bool ok = readFramebufferRgb(rgb, width, height);
        rebind();
        return ok;
    }
    glReadBuffer(GL_FRONT);
    const bool ok = readFramebufferRgb(rgb, width, height);
    glReadBuffer(GL_BACK);
    return ok;
}

} // namespace platform
