#include "platform/MultisampledFramebuffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>

namespace platform {

namespace {

struct MultisampleCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    template <typename T> static void load(T& entry, MultisampledFramebuffer::ProcAddress procAddress, const char* name)
    {
        entry = reinterpret_cast<T>(procAddress(name));
    }

    bool load(MultisampledFramebuffer::ProcAddress procAddress)
    {
        load(genFramebuffers, procAddress, "glGenFramebuffers");
        load(deleteFramebuffers, procAddress, "glDeleteFramebuffers");
        load(bindFramebuffer, procAddress, "glBindFramebuffer");
        load(genRenderbuffers, procAddress, "glGenRenderbuffers");
        load(deleteRenderbuffers, procAddress, "glDeleteRenderbuffers");
        load(bindRenderbuffer, procAddress, "glBindRenderbuffer");
        load(renderbufferStorageMultisample, procAddress, "glRenderbufferStorageMultisample");
        load(framebufferRenderbuffer, procAddress, "glFramebufferRenderbuffer");
        load(checkFramebufferStatus, procAddress, "glCheckFramebufferStatus");
        load(blitFramebuffer, procAddress, "glBlitFramebuffer");
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers && deleteRenderbuffers &&
               bindRenderbuffer && renderbufferStorageMultisample && framebufferRenderbuffer &&
               checkFramebufferStatus && blitFramebuffer;
    }
};

MultisampleCalls gl;

// Framebuffer objects with multisampling came with OpenGL 3.0.
bool contextIsAtLeast3()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version != nullptr && version[0] >= '3' && version[0] <= '9' && version[1] == '.';
}

} // namespace

bool MultisampledFramebuffer::create(int width, int height, int samples, ProcAddress procAddress)
{
    destroy();
    if (!contextIsAtLeast3() || !gl.load(procAddress))
        return false;
    width_ = width;
    height_ = height;
    gl.genRenderbuffers(1, &colour_);
    gl.bindRenderbuffer(GL_RENDERBUFFER, colour_);
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    gl.genRenderbuffers(1, &depth_);
    gl.bindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT16, width, height);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.genFramebuffers(1, &framebuffer_);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        destroy();
        return false;
    }
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return true;
}

void MultisampledFramebuffer::destroy()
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

void MultisampledFramebuffer::resolve()
{
    if (framebuffer_ == 0)
        return;
    // Blits obey the scissor test: the program's is put back after.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.blitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

} // namespace platform
