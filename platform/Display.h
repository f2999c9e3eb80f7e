#pragma once
// The display services the application needs from the window system: a
// window (or an off-screen surface), its OpenGL context, events and buffer
// swaps. On Linux, SDL2 for the real window and EGL for headless rendering
// in tests and capture; on Windows, Win32 and WGL for the window only.
// Only platform/ knows which is which.

#include <cstdint>
#include <memory>

namespace platform {

// One message taken from the display's queue, in the terms the application's
// window procedure understands (Win32 virtual-key codes for keys).
struct DisplayEvent {
    enum class Kind {
        None,
        KeyDown,   // key = virtual-key code; auto-repeat sends more KeyDowns
        KeyUp,     // key = virtual-key code
        Size,      // width, height of the new client area
        Close,     // the user closed the window
        Quit,      // the quit message posted by postQuit; quitCode is its code
        Other,     // anything else; goes to the default handling
    };
    Kind kind = Kind::None;
    int key = 0;
    int width = 0;
    int height = 0;
    int quitCode = 0;
};

class Display {
public:
    virtual ~Display() = default;

    // Window-system session, the counterpart of registering a window class.
    virtual bool openSession() = 0;
    virtual bool closeSession() = 0;
    // True when openSession failed because there is no window system to ask
    // at all (no display server): the display has said so in one line, and
    // no window, mode or context could follow.
    virtual bool lacksWindowSystem() const { return false; }

    // A real display-mode change to width x height at bits per pixel.
    virtual bool changeMode(int width, int height, int bits) = 0;
    virtual void restoreMode() = 0;
    virtual void showCursor(bool visible) = 0;

    // Fullscreen: borderless over the changed mode. Windowed: captioned,
    // not resizable, client area width x height, at the screen's top left.
    // The window stays hidden until show().
    virtual bool createWindow(const char* title, int width, int height, bool fullscreen) = 0;
    virtual bool destroyWindow() = 0;

    // Double-buffered RGBA context with a 16-bit depth buffer, OpenGL
    // compatibility (immediate mode), made current on the calling thread.
    virtual bool createContext() = 0;
    virtual bool destroyContext() = 0;

    virtual void show() = 0;
    virtual void swap() = 0;
    virtual void setTitle(const char* title) = 0;

    // Takes at most one event; false when none was waiting.
    virtual bool takeEvent(DisplayEvent& event) = 0;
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

    // Entry point of the current context's driver; null when not offered.
    virtual void* procAddress(const char* name) = 0;
    // The window-system extension string (WGL's counterpart); null when the
    // window system has none, as with SDL2 and EGL.
    virtual const char* windowSystemExtensions() = 0;

    // Reads the frame last drawn (width x height x 3 bytes, RGB, top row
    // first) into rgb, which must hold width * height * 3 bytes.
    virtual bool readPixels(std::uint8_t* rgb, int width, int height) = 0;
};

// A window on the desktop through SDL2 (Win32 and WGL on Windows; the page's
// canvas and WebGL in the browser).
std::unique_ptr<Display> createWindowDisplay();
// The same, except that full screen keeps the desktop's own mode: the window
// covers the screen and the width x height picture drawn into it is scaled
// to fit, centred between black bars, its aspect kept. changeMode changes
// nothing; the application sees a width x height display throughout. On
// Windows, where nothing asks for it (the show reads no options there), the
// window display.
std::unique_ptr<Display> createDesktopFullscreenDisplay();
// An off-screen 640 x 480 surface through EGL on Mesa; needs no display
// server. Not in the Windows build; in the browser, the page's canvas, the
// only surface there is.
std::unique_ptr<Display> createHeadlessDisplay(int width = 640, int height = 480);

} // namespace platform
