#include "platform/Letterbox.h"

#include "platform/ReadPixels.h"

#include <array>

namespace platform {

namespace {

// What the program may have left on that would change the quad's pixels:
// per-fragment tests and operations, lighting, fog, generated texture
// coordinates, clipping. Put back with the rest of its state after.
constexpr auto capabilitiesOff = std::to_array<GLenum>({
    GL_ALPHA_TEST,    GL_BLEND,         GL_COLOR_LOGIC_OP, GL_CULL_FACE,       GL_DEPTH_TEST,   GL_DITHER,
    GL_FOG,           GL_LIGHTING,      GL_POLYGON_SMOOTH, GL_POLYGON_STIPPLE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
    GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,  GL_TEXTURE_GEN_Q,   GL_TEXTURE_1D,   GL_CLIP_PLANE0,
    GL_CLIP_PLANE1,   GL_CLIP_PLANE2,   GL_CLIP_PLANE3,    GL_CLIP_PLANE4,     GL_CLIP_PLANE5,
});

// The parts of the window that the picture leaves uncovered: left, right,
// bottom, top (some of no area).
std::array<PictureRect, 4> barsAround(const PictureRect& picture, int windowWidth, int windowHeight)
{
    const int right = picture.x + picture.width;
    const int top = picture.y + picture.height;
    return {PictureRect{0, 0, picture.x, windowHeight}, PictureRect{right, 0, windowWidth - right, windowHeight},
            PictureRect{0, 0, windowWidth, picture.y}, PictureRect{0, top, windowWidth, windowHeight - top}};
}

} // namespace

bool Letterbox::create(int width, int height, ProcAddress procAddress)
{
    width_ = width;
    height_ = height;
    activeTexture_ = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(procAddress("glActiveTexture"));
    if (activeTexture_ == nullptr)
        activeTexture_ = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(procAddress("glActiveTextureARB"));
    textureUnits_ = 1;
    if (activeTexture_ != nullptr)
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &textureUnits_);
    return picture_.createSampled(width, height, procAddress);
}

void Letterbox::clearBars(const PictureRect& picture, int windowWidth, int windowHeight) const
{
    // Only the bars: the picture covers the rest, and a clear of the whole
    // window would write its pixels twice.
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (const PictureRect& bar : barsAround(picture, windowWidth, windowHeight)) {
        if (bar.width > 0 && bar.height > 0) {
            glScissor(bar.x, bar.y, bar.width, bar.height);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
}

void Letterbox::drawPicture(const PictureRect& picture) const
{
    for (const GLenum capability : capabilitiesOff)
        glDisable(capability);
    for (int unit = 1; unit < textureUnits_; ++unit) {
        activeTexture_(GLenum(GL_TEXTURE0 + unit));
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
    }
    if (activeTexture_ != nullptr)
        activeTexture_(GL_TEXTURE0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, picture_.colourTexture());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glViewport(picture.x, picture.y, picture.width, picture.height);
    // The quad fills the viewport: every matrix the identity.
    for (const GLenum matrix : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(matrix);
        glPushMatrix();
        glLoadIdentity();
    }
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    for (const GLenum matrix : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(matrix);
        glPopMatrix();
    }
}

void Letterbox::present(int windowWidth, int windowHeight)
{
    if (!picture_.active())
        return;
    const PictureRect picture = fitPicture(width_, height_, windowWidth, windowHeight);
    // Matrix mode, active unit, capabilities, binding, environment, viewport,
    // scissor, colour mask and clear colour all come back with the pop. The
    // window is bound first: the colour group holds the draw buffer, which
    // names an attachment of the picture's framebuffer while that is bound.
    picture_.bindWindow(GL_FRAMEBUFFER);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    clearBars(picture, windowWidth, windowHeight);
    drawPicture(picture);
    glPopAttrib();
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
