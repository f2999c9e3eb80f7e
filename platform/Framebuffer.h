#pragma once
// An off-screen framebuffer object of colour (RGBA8) and 16-bit depth,
// single- or multisampled, with the driver's entry points it needs: the
// letterbox draws the picture into one, the headless display its samples.
// A single-sampled one may keep its colour in a texture, to be drawn from.

#include "platform/FitPicture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

namespace platform {

class Framebuffer {
public:
    using ProcAddress = void* (*)(const char* name);

    // With the context current: width x height, with samples per pixel (0:
    // one, not multisampled), bound for drawing and reading. False when the
    // context offers no such framebuffer objects (multisampled ones need
    // OpenGL 3.0; single-sampled ones also come with GL_ARB_framebuffer_object)
    // or refuses this one.
    bool create(int width, int height, int samples, ProcAddress procAddress);
    // The same single-sampled, its colour a texture (colourTexture()) with
    // linear filtering, clamped at its edges, no mipmaps. The texture unit's
    // binding is left as it was. False also when the driver will not
    // attach the texture.
    bool createSampled(int width, int height, ProcAddress procAddress);
    void destroy();
    // The colour texture of createSampled, 0 otherwise.
    GLuint colourTexture() const { return texture_; }
    bool active() const { return framebuffer_ != 0; }

    // Binds this framebuffer, or the window's (0), to target.
    void bind(GLenum target) const;
    void bindWindow(GLenum target) const;
    // Copies the whole framebuffer into rectangle to of the one bound for
    // drawing.
    void blitTo(const PictureRect& to, GLenum filter) const;

private:
    // Framebuffer objects are not in the OpenGL 1.1 the program links
    // against: their entry points come from the driver.
    struct Calls {
        PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
        PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
        PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
        PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
        PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
        PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
        PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
        PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
        PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
        PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
        PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
        PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

        // True when every call the given kind of framebuffer needs is found.
        bool load(ProcAddress procAddress, bool multisampled);
    };

    bool createWith(int width, int height, int samples, bool sampled, ProcAddress procAddress);
    void store(std::uint32_t renderbuffer, GLenum format) const;
    void createColourTexture();

    Calls gl_;
    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    std::uint32_t framebuffer_ = 0;
    std::uint32_t colour_ = 0;
    std::uint32_t depth_ = 0;
    GLuint texture_ = 0;
};

} // namespace platform
