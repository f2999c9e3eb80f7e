#pragma once
// The display: one window (or headless surface) with a double-buffered RGBA
// OpenGL context current on the main thread, the key table its window
// procedure fills, the title, and the perspective the window starts with and
// keeps on every resize. Every failure while creating or releasing it is told
// to the user in a message box.

#include "app/InputQueue.h"
#include "app/KeyState.h"
#include "app/Picture.h"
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
    // Presses and clicks not yet acted on, in order, and the pointer's place.
    InputQueue& input() { return input_; }
    // True once after the picture on screen was lost or resized (an expose,
    // a resize): a held picture must be drawn again.
    bool takeRedrawNeeded()
    {
        const bool needed = redrawNeeded_;
        redrawNeeded_ = false;
        return needed;
    }
    platform::Display& display() { return *display_; }
    const char* title() const { return title_.data(); }
    int width() const { return width_; }
    int height() const { return height_; }
    bool fullscreen() const { return fullscreen_; }
    void setCloseAction(CloseAction action) { closeAction_ = action; }

    // The picture the scenes draw into (also app::currentPicture()): the
    // largest 4:3 rectangle of the drawable, or the smaller size the
    // step-down asked for, drawn off-screen and scaled up at each swap.
    const Picture& picture() const { return picture_; }
    // The picture the drawable itself holds, whatever the step-down does.
    const Picture& nativePicture() const { return nativePicture_; }
    // True when the picture leaves black bars in what is drawn into.
    bool barsAround() const;
    // The picture's height for the step-down; 0 (or the native height or
    // more) draws natively.
    void setRenderHeight(int height);
    int renderHeight() const { return renderHeight_; }
    // Asks the display for its drawable's size again and places the
    // picture in it (after creation and every resize).
    void updatePicture();

private:
    void perspectiveView();
    bool initState();

    std::unique_ptr<platform::Display> display_;
    KeyState keys_;
    InputQueue input_;
    bool redrawNeeded_ = false;
    std::array<char, 256> title_{};
    bool fullscreen_ = false;
    bool hasWindow_ = false;
    bool hasContext_ = false;
    int width_ = 0;
    int height_ = 0;
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    int renderHeight_ = 0;
    Picture picture_;
    Picture nativePicture_;
    CloseAction closeAction_;
};

} // namespace app
