#pragma once
// Multisampling where the surface itself does not do it: Mesa's surfaceless
// pbuffers accept a multisampled configuration and report its samples, yet
// draw every pixel from one. The program then draws into a multisampled
// framebuffer object, resolved into the surface at each swap, from where it
// is read back.

#include "platform/Framebuffer.h"

namespace platform {

class MultisampledFramebuffer {
public:
    using ProcAddress = Framebuffer::ProcAddress;

    // With the context current: width x height with samples per pixel
    // (colour RGBA8, 16-bit depth), bound for drawing. False when the
    // driver offers no multisampled framebuffer objects of that count.
    bool create(int width, int height, int samples, ProcAddress procAddress);
    void destroy() { target_.destroy(); }
    bool active() const { return target_.active(); }

    // Averages the samples into the surface (framebuffer 0), then draws into
    // the samples again while reads come from the surface.
    void resolve();

private:
    Framebuffer target_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace platform
