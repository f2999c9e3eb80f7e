#pragma once
// A picture of a fixed size shown on a larger screen without changing the
// display mode: the program draws into an off-screen framebuffer of the
// picture's size, and each presentation scales it into the window, centred
// between black bars so that its aspect is kept.

#include <cstdint>

namespace platform {

struct PictureRect {
    int x = 0; // from the window's left
    int y = 0; // from the window's bottom, as OpenGL counts
    int width = 0;
    int height = 0;
};

// The largest picture of pictureWidth : pictureHeight that fits the window,
// centred; its sides rounded to whole pixels.
PictureRect fitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

class Letterbox {
public:
    using ProcAddress = void* (*)(const char* name);

    // With the window's context current: creates the picture's framebuffer
    // (RGBA, 16-bit depth) and binds it, so that everything drawn goes
    // there. False when the driver offers no framebuffer objects (OpenGL
    // 3.0 or GL_ARB_framebuffer_object) or refuses this one.
    bool create(int width, int height, ProcAddress procAddress);
    void destroy();
    bool active() const { return framebuffer_ != 0; }

    // Black bars and the picture scaled into the window's back buffer, left
    // bound for the window system's swap; the GL state the program set is
    // kept. rebind() then sends drawing to the picture again.
    void present(int windowWidth, int windowHeight);
    void rebind();

    // Makes the picture the read buffer (the last frame presented).
    void bindForReading();
    // Makes the window's buffer the read buffer (bars and scaled picture).
    void bindWindowForReading();

private:
    int width_ = 0;
    int height_ = 0;
    std::uint32_t framebuffer_ = 0;
    std::uint32_t colour_ = 0;
    std::uint32_t depth_ = 0;
};

} // namespace platform
