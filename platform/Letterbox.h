#pragma once
// A picture of a fixed size shown on a larger screen without changing the
// display mode: the program draws into an off-screen framebuffer of the
// picture's size, and each presentation scales it into the window, centred
// between black bars so that its aspect is kept. The scaling is a textured
// quad filtered as GL_LINEAR: on a software renderer it gives the bytes of
// a GL_LINEAR framebuffer blit at some two thirds of its cost
// (bench/capture_upscale.cpp).

#include "platform/FitPicture.h"
#include "platform/Framebuffer.h"

#include <cstdint>

namespace platform {

class Letterbox {
public:
    using ProcAddress = Framebuffer::ProcAddress;

    // With the window's context current: creates the picture's framebuffer
    // (RGBA, 16-bit depth) and binds it, so that everything drawn goes
    // there. False when the driver offers no framebuffer objects (OpenGL
    // 3.0 or GL_ARB_framebuffer_object) or refuses this one.
    // Multitexturing's entry point comes from procAddress too: texturing
    // is switched off on every unit but the first while presenting.
    bool create(int width, int height, ProcAddress procAddress);
    void destroy() { picture_.destroy(); }
    // A window display's setRenderSize (Display.h): a picture of width x
    // height, or none when either is 0 or less. Blitting into a multisampled
    // window is not allowed, so a window with samples refuses (false); a
    // renderer slow enough to step down draws without samples anyway.
    bool resize(int width, int height, int windowSamples, ProcAddress procAddress)
    {
        if (width <= 0 || height <= 0) {
            destroy();
            return true;
        }
        return windowSamples == 0 && create(width, height, procAddress);
    }
    bool active() const { return picture_.active(); }

    // Black bars and the picture scaled into the window's back buffer, left
    // bound for the window system's swap; the GL state the program set is
    // kept (the texture unit's binding and environment, matrices,
    // capabilities, viewport, clear colour...). rebind() then sends drawing
    // to the picture again.
    void present(int windowWidth, int windowHeight);
    void rebind() { picture_.bind(GL_FRAMEBUFFER); }

    // A window display's swap: with a picture, presents it into the window
    // of windowWidth x windowHeight, has swapBuffers() show it, and sends
    // drawing to the picture again (nothing may draw into the window but
    // the picture); without one, swapBuffers() alone.
    template <typename SwapBuffers>
    void swap(int windowWidth, int windowHeight, SwapBuffers swapBuffers)
    {
        if (!active()) {
            swapBuffers();
            return;
        }
        present(windowWidth, windowHeight);
        swapBuffers();
        rebind();
    }

    // A window display's read-back of the frame last drawn (as readPixels
    // in Display.h): the picture itself while there is one, otherwise the
    // window's front buffer.
    bool readFrame(std::uint8_t* rgb, int width, int height);

    // Makes the picture the read buffer (the last frame presented).
    void bindForReading();
    // Makes the window's buffer the read buffer (bars and scaled picture).
    void bindWindowForReading() { picture_.bindWindow(GL_READ_FRAMEBUFFER); }

private:
    void clearBars(const PictureRect& picture, int windowWidth, int windowHeight) const;
    void drawPicture(const PictureRect& picture) const;

    Framebuffer picture_;
    int width_ = 0;
    int height_ = 0;
    PFNGLACTIVETEXTUREPROC activeTexture_ = nullptr; // none: a single texture unit
    int textureUnits_ = 1;
};

} // namespace platform
