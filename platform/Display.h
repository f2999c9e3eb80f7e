#pragma once
// The display services the application needs from the window system: a
// window (or an off-screen surface), its OpenGL context, events and buffer
// swaps. On Linux, SDL2 for the real window and EGL for headless rendering
// in tests and capture; on Windows, Win32 and WGL for the window only.
// Only platform/ knows which is which.

#include "platform/MessageBox.h"

#include <cstdint>
#include <memory>

namespace platform {

// One message taken from the display's queue, in the terms the application's
// window procedure understands (Win32 virtual-key codes for keys). Pointer
// positions are in the drawable's pixels from its top-left corner.
struct DisplayEvent {
    enum class Kind {
        None,
        KeyDown,   // key = virtual-key code, alt, repeat (an auto-repeat sends one more)
        KeyUp,     // key = virtual-key code
        Size,      // width, height of the new client area
        Expose,    // what was on screen must be drawn again
        MouseMove, // x, y
        MouseDown, // x, y, clicks (2 for the second of a double click); the left button only
        MouseUp,   // x, y
        Wheel,     // wheel: notches turned, away from the user positive
        Close,     // the user closed the window
        Quit,      // the quit message posted by postQuit; quitCode is its code
        Other,     // anything else; goes to the default handling
    };
    Kind kind = Kind::None;
    int key = 0;
    bool alt = false;    // Alt was held with the key
    bool repeat = false; // the key-down is an auto-repeat
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    int clicks = 0;
    int wheel = 0;
    int quitCode = 0;
};

class Display {
public:
    virtual ~Display() = default;

    // Window-system session, the counterpart of registering a window class.
    // False when the window system refuses it (or, see below, is missing):
    // no window can follow. Closing is false when there was none open.
    [[nodiscard]] virtual bool openSession() = 0;
    virtual bool closeSession() = 0;
    // True when openSession failed because there is no window system to ask
    // at all (no display server): the display has said so in one line, and
    // no window, mode or context could follow.
    virtual bool lacksWindowSystem() const { return false; }

    // A real display-mode change to width x height at bits per pixel. False
    // when the screen has no such mode: it stays as it was.
    [[nodiscard]] virtual bool changeMode(int width, int height, int bits) = 0;
    virtual void restoreMode() = 0;
    virtual void showCursor(bool visible) = 0;
    // Full screen becomes a window and a window full screen (over the
    // monitor, or at the changed mode where the show began with one); a
    // Size event follows. False when the display cannot.
    virtual bool toggleFullscreen() { return false; }
    // Whether the window covers the screen now.
    virtual bool isFullscreen() const { return false; }

    // Fullscreen: borderless over the changed mode (the desktop display:
    // over the whole monitor at its own mode). Windowed: captioned,
    // resizable, client area width x height, at the screen's top left.
    // The window stays hidden until show(). False when the window system
    // refuses the window: there is none. Destroying is false when there was
    // none to destroy.
    [[nodiscard]] virtual bool createWindow(const char* title, int width, int height, bool fullscreen) = 0;
    virtual bool destroyWindow() = 0;

    // Double-buffered RGBA context with a 16-bit depth buffer, OpenGL
    // compatibility (immediate mode), made current on the calling thread.
    // False when the driver offers no such context: nothing can be drawn.
    // Destroying is false when there was none.
    [[nodiscard]] virtual bool createContext() = 0;
    virtual bool destroyContext() = 0;

    virtual void show() = 0;
    virtual void swap() = 0;
    virtual void setTitle(const char* title) = 0;

    // Takes at most one event; false when none was waiting.
    virtual bool takeEvent(DisplayEvent& event) = 0;
    // Sleeps until an event is waiting or milliseconds have passed, taking
    // none; true when one is waiting. A display whose events never come
    // from a user (headless, the page's canvas) returns at once.
    virtual bool waitEvent(int milliseconds)
    {
        (void)milliseconds;
        return false;
    }
    // Queues an event of the program's own (the quit message carrying its
    // code, or an injected key); taken by a later takeEvent once the window
    // system has nothing waiting.
    virtual void postEvent(const DisplayEvent& event) = 0;
    void postQuit(int code)
    {
        DisplayEvent quit;
        quit.kind = DisplayEvent::Kind::Quit;
        quit.quitCode = code;
        postEvent(quit);
    }

    // The size in pixels of what the context draws into (a window's client
    // area in device pixels). False when the display cannot tell: it is then
    // the size it was created at.
    virtual bool drawableSize(int& width, int& height)
    {
        (void)width;
        (void)height;
        return false;
    }
    // Draws at width x height off-screen, the picture scaled into the
    // drawable's largest 4:3 rectangle between black bars at each swap (the
    // step-down of a slow renderer); 0 x 0 draws into the drawable again.
    // False when the display cannot (it then draws into the drawable).
    virtual bool setRenderSize(int width, int height) { return width == 0 && height == 0; }

    // Multisampling for the window and context created next: 0, 2, 4 or 8
    // samples per pixel, or automaticSamples: 4 where hardware draws, none
    // on a software renderer. A count the driver refuses falls back to none.
    static constexpr int automaticSamples = -1;
    virtual void requestSamples(int samples) { (void)samples; }
    // The samples per pixel of the context made (0: not multisampled).
    virtual int samples() const { return 0; }
    // Why samples() is 0 although samples were asked for (the driver lacks
    // what they need, or refused the count); empty otherwise.
    virtual const char* samplesNote() const { return ""; }

    // The question box: Yes, No, or NoBox when no box could be shown (the
    // desktop has none to offer), which is nobody's answer.
    enum class Answer { Yes, No, NoBox };
    virtual Answer ask(const char* text, const char* title) { return askYesNo(text, title) ? Answer::Yes : Answer::No; }

    // Entry point of the current context's driver; null when not offered.
    virtual void* procAddress(const char* name) = 0;
    // The window-system extension string (WGL's counterpart); null when the
    // window system has none, as with SDL2 and EGL.
    virtual const char* windowSystemExtensions() = 0;

    // Reads the frame last drawn (width x height x 3 bytes, RGB, top row
    // first) into rgb, which must hold width * height * 3 bytes. False when
    // the frame cannot be read back: rgb then holds nothing of use.
    [[nodiscard]] virtual bool readPixels(std::uint8_t* rgb, int width, int height) = 0;
};

// A window on the desktop through SDL2 (Win32 and WGL on Windows; the page's
// canvas and WebGL in the browser).
std::unique_ptr<Display> createWindowDisplay();
// The same, except that full screen keeps the desktop's own mode: the window
// covers the screen and the show is drawn at its resolution. changeMode
// changes nothing.
std::unique_ptr<Display> createDesktopFullscreenDisplay();
// An off-screen 640 x 480 surface through EGL on Mesa; needs no display
// server. Not in the Windows build; in the browser, the page's canvas, the
// only surface there is.
std::unique_ptr<Display> createHeadlessDisplay(int width = 640, int height = 480);

} // namespace platform
