#pragma once
// The display: one window (or headless surface) with a double-buffered RGBA
// OpenGL context current on the main thread, the key table its window
// procedure fills, the title, and the perspective the window starts with and
// keeps on every resize. Every failure while creating or releasing it is told
// to the user in a message box.

#include "app/KeyState.h"
#include "platform/Display.h"

#include <array>
#include <memory>

namespace app {

class GLWindow {
public:
    // What closing the window does once the display is released; the default
    // ends the process at once with status 0.
    using CloseAction = void (*)();

    explicit GLWindow(std::unique_ptr<platform::Display> display);

    bool create(const char* title, int width, int height, int bits, bool fullscreen);
    bool show();
    void kill();
    void swap();

    void setTitle(const char* text);
    static void errorBox(const char* text);

    // The window procedure: one event taken from the display's queue.
    void handleEvent(const platform::DisplayEvent& event);

    KeyState& keys() { return keys_; }
    platform::Display& display() { return *display_; }
    const char* title() const { return title_.data(); }
    int width() const { return width_; }
    int height() const { return height_; }
    bool fullscreen() const { return fullscreen_; }
    void setCloseAction(CloseAction action) { closeAction_ = action; }

private:
    void perspectiveView();
    bool initState();

    std::unique_ptr<platform::Display> display_;
    KeyState keys_;
    std::array<char, 256> title_{};
    bool fullscreen_ = false;
    bool hasWindow_ = false;
    bool hasContext_ = false;
    int width_ = 0;
    int height_ = 0;
    CloseAction closeAction_;
};

} // namespace app
