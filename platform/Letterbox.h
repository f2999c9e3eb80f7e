#pragma once
// A picture of a fixed size shown on a larger screen without changing the
// display mode: the program draws into an off-screen framebuffer of the
// picture's size, and each presentation scales it into the window, centred
// between black bars so that its aspect is kept.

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
    bool create(int width, int height, ProcAddress procAddress);
    void destroy() { picture_.destroy(); }
    bool active() const { return picture_.active(); }

    // Black bars and the picture scaled into the window's back buffer, left
    // bound for the window system's swap; the GL state the program set is
    // kept. rebind() then sends drawing to the picture again.
    void present(int windowWidth, int windowHeight);
    void rebind() { picture_.bind(GL_FRAMEBUFFER); }

    // A window display's swap: with a picture, presents it into the window
    // of windowWidth x windowHeight, has swapBuffers() show it, and sends
    // drawing to the picture again (nothing may draw into the window but
    // the picture); without one, swapBuffers() alone.
    template <typename SwapBuffers> void swap(int windowWidth, int windowHeight, SwapBuffers swapBuffers)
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
    Framebuffer picture_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace platform
