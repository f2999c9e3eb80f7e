#include "platform/Letterbox.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cstddef>

namespace platform {

namespace {

// Framebuffer objects are not in the OpenGL 1.1 the program links against:
// their entry points come from the driver.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    bool load(Letterbox::ProcAddress procAddress)
    {
        genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(procAddress("glGenFramebuffers"));
        deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(procAddress("glDeleteFramebuffers"));
        bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(procAddress("glBindFramebuffer"));
        genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(procAddress("glGenRenderbuffers"));
        deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(procAddress("glDeleteRenderbuffers"));
        bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(procAddress("glBindRenderbuffer"));
        renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(procAddress("glRenderbufferStorage"));
        framebufferRenderbuffer =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(procAddress("glFramebufferRenderbuffer"));
        checkFramebufferStatus =
            reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(procAddress("glCheckFramebufferStatus"));
        blitFramebuffer = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(procAddress("glBlitFramebuffer"));
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers && deleteRenderbuffers &&
               bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer && checkFramebufferStatus &&
               blitFramebuffer;
    }
};

FramebufferCalls gl;

// A driver names its entry points whether or not the context offers them:
// the version (3.0 has framebuffer objects) or the extension decides.
bool contextHasFramebufferObjects()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version != nullptr && version[0] >= '3' && version[0] <= '9' && version[1] == '.')
        return true;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions == nullptr)
        return false;
    const char* name = "GL_ARB_framebuffer_object";
    const std::size_t length = sizeof("GL_ARB_framebuffer_object") - 1;
    for (const char* p = extensions; *p != '\0';) {
        const char* end = p;
        while (*end != '\0' && *end != ' ')
            ++end;
        if (std::size_t(end - p) == length && std::equal(p, end, name))
            return true;
        p = *end == ' ' ? end + 1 : end;
    }
    return false;
}

} // namespace

PictureRect fitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight)
{
    PictureRect rect;
    if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return rect;
    // Compared as products, so that an exact fit is found exactly.
    const std::int64_t pw = pictureWidth, ph = pictureHeight, ww = windowWidth, wh = windowHeight;
    if (ww * ph <= wh * pw) { // the window is as wide as the picture's aspect or narrower: bars above and below
        rect.width = windowWidth;
        rect.height = int((ww * ph * 2 + pw) / (pw * 2));
    } else { // bars left and right
        rect.height = windowHeight;
        rect.width = int((wh * pw * 2 + ph) / (ph * 2));
    }
    rect.x = (windowWidth - rect.width) / 2;
    rect.y = (windowHeight - rect.height) / 2;
    return rect;
}

bool Letterbox::create(int width, int height, ProcAddress procAddress)
{
    destroy();
    if (!contextHasFramebufferObjects() || !gl.load(procAddress))
        return false;
    width_ = width;
    height_ = height;
    gl.genRenderbuffers(1, &colour_);
    gl.bindRenderbuffer(GL_RENDERBUFFER, colour_);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.genRenderbuffers(1, &depth_);
    gl.bindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.genFramebuffers(1, &framebuffer_);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        destroy();
        return false;
    }
    return true;
}

void Letterbox::destroy()
{
    if (framebuffer_ != 0) {
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.deleteFramebuffers(1, &framebuffer_);
    }
    if (colour_ != 0)
        gl.deleteRenderbuffers(1, &colour_);
    if (depth_ != 0)
        gl.deleteRenderbuffers(1, &depth_);
    framebuffer_ = colour_ = depth_ = 0;
}

void Letterbox::present(int windowWidth, int windowHeight)
{
    if (framebuffer_ == 0)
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
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const PictureRect to = fitPicture(width_, height_, windowWidth, windowHeight);
    gl.blitFramebuffer(0, 0, width_, height_, to.x, to.y, to.x + to.width, to.y + to.height, GL_COLOR_BUFFER_BIT,
                       GL_LINEAR);

    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

void Letterbox::rebind()
{
    if (framebuffer_ != 0)
        gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void Letterbox::bindForReading()
{
    if (framebuffer_ != 0) {
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
}

void Letterbox::bindWindowForReading()
{
    if (framebuffer_ != 0)
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

} // namespace platform
