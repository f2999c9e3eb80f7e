/*
 * Creates a multisampled framebuffer that stays bound for drawing while reads come from the
 * surface. Each resolve blits the samples into the surface and then puts that same split of
 * bindings back.
 */
#include "platform/MultisampledFramebuffer.h"

namespace platform {

bool MultisampledFramebuffer::create(int width, int height, int samples, ProcAddress procAddress)
{
    width_ = width;
    height_ = height;
    if (!target_.create(width, height, samples, procAddress))
        return false;
    target_.bindWindow(GL_READ_FRAMEBUFFER);
    return true;
}

void MultisampledFramebuffer::resolve()
{
    if (!target_.active())
        return;
    // Blits obey the scissor test: the program's is put back after.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    target_.bind(GL_READ_FRAMEBUFFER);
    target_.bindWindow(GL_DRAW_FRAMEBUFFER);
    // Source and destination are the same size, so the blit only averages samples and has no
    // scaling to filter.
    target_.blitTo({0, 0, width_, height_}, GL_NEAREST);
    target_.bindWindow(GL_READ_FRAMEBUFFER);
    target_.bind(GL_DRAW_FRAMEBUFFER);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

} // namespace platform
