// The window display on SDL2: a real window with a GL context, a real
// display-mode change for full screen (or, as the desktop display, a window
// covering the screen at its own mode, drawn at its resolution), events as
// virtual-key codes. A window of its own can be resized; the show is drawn
// at whatever size it has.

#include "platform/Display.h"
#include "platform/Letterbox.h"
#include "platform/PostedEvents.h"
#include "platform/Renderer.h"
#include "platform/sdl/KeyMap.h"

#include <SDL.h>

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

enum class FullscreenKind { ChangeMode, Desktop };

class SdlDisplay final : public Display {
public:
    explicit SdlDisplay(FullscreenKind fullscreenKind) : fullscreenKind_(fullscreenKind) {}

    ~SdlDisplay() override
    {
        destroyContext();
        destroyWindow();
        closeSession();
    }

    bool openSession() override
    {
        if (sessionOpen_)
            return true;
        lacksWindowSystem_ = false;
        // Asked of SDL, a missing display server is found by each of its
        // drivers in turn, some of which say so on stderr in words of their
        // own; the environment tells the same at once. A driver the user
        // names is left to SDL.
        const bool driverNamed = isSet("SDL_VIDEODRIVER");
        const bool wayland = isSet("WAYLAND_DISPLAY") || isSet("WAYLAND_SOCKET");
        if (!driverNamed && !wayland && !isSet("DISPLAY")) {
            std::fprintf(stderr, "overthedunes: needs a display (an X11 or Wayland session); DISPLAY and "
                                 "WAYLAND_DISPLAY are not set\n");
            lacksWindowSystem_ = true;
            return false;
        }
        if (!driverNamed && !wayland)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            const char* named = driverNamed ? "SDL_VIDEODRIVER" : wayland ? "WAYLAND_DISPLAY" : "DISPLAY";
            const char* value = std::getenv(named);
            std::fprintf(stderr,
                         "overthedunes: needs a display (an X11 or Wayland session); none answered at %s=%s (%s)\n",
                         named, value != nullptr ? value : "", SDL_GetError());
            lacksWindowSystem_ = true;
            return false;
        }
        // Drivers that show nothing (a user may name them): a show nobody
        // can see is no show.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            std::fprintf(stderr,
                         "overthedunes: needs a display (an X11 or Wayland session); the video driver "
                         "\"%s\" shows nothing\n",
                         driver);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            lacksWindowSystem_ = true;
            return false;
        }
        sessionOpen_ = true;
        return true;
    }

    bool lacksWindowSystem() const override { return lacksWindowSystem_; }

    bool closeSession() override
    {
        if (!sessionOpen_)
            return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sessionOpen_ = false;
        return true;
    }

    bool changeMode(int width, int height, int bits) override
    {
        if (!sessionOpen_)
            return false;
        if (fullscreenKind_ == FullscreenKind::Desktop) {
            // Nothing to change: the window covers the desktop at its mode.
            modeChanged_ = true;
            return true;
        }
        // The mode must exist exactly: a 32-bit request is met by a mode of
        // 24 colour bits stored in 32 (SDL reports those as 24 bits).
        const int modeCount = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < modeCount; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0)
                continue;
            const int modeBits = int(SDL_BITSPERPIXEL(mode.format));
            const bool bitsMatch = modeBits == bits || (bits == 32 && modeBits == 24);
            if (mode.w == width && mode.h == height && bitsMatch) {
                fullscreenMode_ = mode;
                modeChanged_ = true;
                return true;
            }
        }
        return false;
    }

    void restoreMode() override
    {
        // SDL restores the desktop mode when the full-screen window leaves
        // full screen or is destroyed; leave full screen now so the order of
        // release matches the mode change's.
        if (window_ != nullptr && modeChanged_)
            SDL_SetWindowFullscreen(window_, 0);
        modeChanged_ = false;
    }

    void showCursor(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

    bool createWindow(const char* title, int width, int height, bool fullscreen) override
    {
        if (!sessionOpen_ || window_ != nullptr)
            return false;
        // Kept for a second try without multisampling (createContext).
        std::strncpy(windowTitle_, title, sizeof windowTitle_ - 1);
        windowFullscreen_ = fullscreen;
        samples_ = requestedSamples_ == automaticSamples ? 4 : requestedSamples_;
        samplesNote_[0] = '\0';
        return openWindow(width, height);
    }

    bool openWindow(int width, int height)
    {
        const char* title = windowTitle_;
        const bool fullscreen = windowFullscreen_;
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples_ > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples_);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
        const bool desktop = fullscreen && modeChanged_ && fullscreenKind_ == FullscreenKind::Desktop;
        if (desktop)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        else if (fullscreen && modeChanged_)
            flags |= SDL_WINDOW_FULLSCREEN;
        else
            flags |= SDL_WINDOW_RESIZABLE;
        // Made at the desktop's size from the start: a window manager then
        // has nothing to resize, and without one (a bare X server) the
        // window covers the screen all the same.
        int windowWidth = width;
        int windowHeight = height;
        SDL_DisplayMode desktopMode;
        if (desktop && SDL_GetDesktopDisplayMode(0, &desktopMode) == 0) {
            flags |= SDL_WINDOW_BORDERLESS;
            windowWidth = desktopMode.w;
            windowHeight = desktopMode.h;
        }
        window_ = SDL_CreateWindow(title, 0, 0, windowWidth, windowHeight, flags);
        if (window_ == nullptr && samples_ > 0) { // no multisampled visual: none then
            std::snprintf(samplesNote_, sizeof samplesNote_, "the driver has no visual of %d samples", samples_);
            samples_ = 0;
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
            window_ = SDL_CreateWindow(title, 0, 0, windowWidth, windowHeight, flags);
        }
        if (window_ == nullptr) {
            std::fprintf(stderr, "overthedunes: no window: %s\n", SDL_GetError());
            return false;
        }
        if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN)
            SDL_SetWindowDisplayMode(window_, &fullscreenMode_);
        width_ = width;
        height_ = height;
        return true;
    }

    bool destroyWindow() override
    {
        if (window_ == nullptr)
            return true;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return true;
    }

    bool createContext() override
    {
        if (window_ == nullptr || context_ != nullptr)
            return false;
        context_ = SDL_GL_CreateContext(window_);
        if (context_ == nullptr) {
            std::fprintf(stderr, "overthedunes: no OpenGL context: %s\n", SDL_GetError());
            return false;
        }
        if (SDL_GL_MakeCurrent(window_, context_) != 0)
            return false;
        // Only now is the renderer known: a software one gets no automatic
        // multisampling, which would cost it several times the fill. The
        // window is still hidden, so making it again shows nothing.
        if (requestedSamples_ == automaticSamples && samples_ > 0 &&
            isSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))) {
            destroyContext();
            destroyWindow();
            samples_ = 0;
            if (!openWindow(width_, height_))
                return false;
            return createContext();
        }
        int buffers = 0;
        int samples = 0;
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
        samples_ = buffers > 0 ? samples : 0;
        return true;
    }

    bool drawableSize(int& width, int& height) override
    {
        if (window_ == nullptr)
            return false;
        SDL_GL_GetDrawableSize(window_, &width, &height);
        return width > 0 && height > 0;
    }

    bool setRenderSize(int width, int height) override
    {
        if (context_ == nullptr)
            return false;
        return letterbox_.resize(width, height, samples_, &SDL_GL_GetProcAddress);
    }

    void requestSamples(int samples) override { requestedSamples_ = samples; }
    int samples() const override { return samples_; }
    const char* samplesNote() const override { return samplesNote_; }

    Answer ask(const char* text, const char* title) override
    {
        switch (askYesNoOrNoBox(text, title)) {
        case BoxAnswer::Yes: return Answer::Yes;
        case BoxAnswer::No: return Answer::No;
        case BoxAnswer::NoBox: break;
        }
        return Answer::NoBox;
    }

    bool destroyContext() override
    {
        if (context_ == nullptr)
            return true;
        letterbox_.destroy();
        const bool released = SDL_GL_MakeCurrent(window_, nullptr) == 0;
        if (released)
            SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        return released;
    }

    void show() override
    {
        if (window_ == nullptr)
            return;
        SDL_DisableScreenSaver();
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
    }

    void swap() override
    {
        if (window_ == nullptr)
            return;
        int drawableWidth = 0;
        int drawableHeight = 0;
        SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
        letterbox_.swap(drawableWidth, drawableHeight, [this] { SDL_GL_SwapWindow(window_); });
    }

    void setTitle(const char* title) override
    {
        if (window_ != nullptr)
            SDL_SetWindowTitle(window_, title);
    }

    bool takeEvent(DisplayEvent& event) override
    {
        SDL_Event e;
        if (sessionOpen_ && SDL_PollEvent(&e)) {
            event = translate(e);
            return true;
        }
        return posted_.take(event);
    }

    bool waitEvent(int milliseconds) override
    {
        if (posted_.waiting())
            return true;
        if (!sessionOpen_)
            return false;
        return SDL_WaitEventTimeout(nullptr, milliseconds) == 1;
    }

    bool toggleFullscreen() override;
    bool isFullscreen() const override
    {
        return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    }

    void postEvent(const DisplayEvent& event) override { posted_.post(event); }

    void* procAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }

    const char* windowSystemExtensions() override { return nullptr; }

    bool readPixels(std::uint8_t* rgb, int width, int height) override
    {
        if (context_ == nullptr)
            return false;
        return letterbox_.readFrame(rgb, width, height);
    }

private:
    // Pointer positions come in the window's points; the drawable may hold
    // more pixels than that (a high-DPI screen).
    void toDrawable(int x, int y, DisplayEvent& event) const
    {
        int windowWidth = 0;
        int windowHeight = 0;
        int drawableWidth = 0;
        int drawableHeight = 0;
        SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
        SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
        event.x = windowWidth > 0 ? int(std::int64_t(x) * drawableWidth / windowWidth) : x;
        event.y = windowHeight > 0 ? int(std::int64_t(y) * drawableHeight / windowHeight) : y;
    }

    DisplayEvent translate(const SDL_Event& e) const
    {
        DisplayEvent event;
        event.kind = DisplayEvent::Kind::Other;
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            event.key = virtualKeyFromScancode(e.key.keysym.scancode);
            event.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            event.repeat = e.key.repeat != 0;
            if (event.key != 0)
                event.kind = e.type == SDL_KEYDOWN ? DisplayEvent::Kind::KeyDown : DisplayEvent::Kind::KeyUp;
            break;
        case SDL_MOUSEMOTION:
            event.kind = DisplayEvent::Kind::MouseMove;
            toDrawable(e.motion.x, e.motion.y, event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT)
                break;
            event.kind = e.type == SDL_MOUSEBUTTONDOWN ? DisplayEvent::Kind::MouseDown : DisplayEvent::Kind::MouseUp;
            event.clicks = e.button.clicks;
            toDrawable(e.button.x, e.button.y, event);
            break;
        case SDL_MOUSEWHEEL:
            event.kind = DisplayEvent::Kind::Wheel;
            event.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            break;
        case SDL_QUIT: event.kind = DisplayEvent::Kind::Close; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                event.kind = DisplayEvent::Kind::Size;
                event.width = e.window.data1;
                event.height = e.window.data2;
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                event.kind = DisplayEvent::Kind::Expose;
            } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                event.kind = DisplayEvent::Kind::Close;
            }
            break;
        default: break;
        }
        return event;
    }

    FullscreenKind fullscreenKind_;
    bool sessionOpen_ = false;
    bool lacksWindowSystem_ = false;
    bool modeChanged_ = false;
    Letterbox letterbox_; // the step-down's smaller picture, while one is asked for
    int requestedSamples_ = 0;
    int samples_ = 0;
    char windowTitle_[256] = {};
    char samplesNote_[64] = {}; // why samples_ is 0 where some were asked for
    bool windowFullscreen_ = false;
    SDL_DisplayMode fullscreenMode_{};
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int windowedWidth_ = 0; // the window's size before it last became full screen
    int windowedHeight_ = 0;
    PostedEvents posted_;
};

// Leaving full screen, a window made full screen from the start (borderless
// at the desktop's size, or at a changed mode) gets a frame, a size of its
// own (the size first asked for) and a place in the middle of the screen.
// Entering it, full screen at the desktop's own mode (or at the changed mode
// where the show began with one); without a window manager SDL cannot ask
// for it, so the window also covers the screen by itself.
bool SdlDisplay::toggleFullscreen()
{
    if (window_ == nullptr)
        return false;
    if (isFullscreen()) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowResizable(window_, SDL_TRUE);
        const int width = windowedWidth_ > 0 ? windowedWidth_ : width_;
        const int height = windowedHeight_ > 0 ? windowedHeight_ : height_;
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        showCursor(true);
        return true;
    }
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    const bool changeMode = modeChanged_ && fullscreenKind_ == FullscreenKind::ChangeMode;
    SDL_DisplayMode desktopMode;
    if (!changeMode && SDL_GetDesktopDisplayMode(0, &desktopMode) == 0) {
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, 0, 0);
        SDL_SetWindowSize(window_, desktopMode.w, desktopMode.h);
    }
    if (SDL_SetWindowFullscreen(window_, changeMode ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return false;
    showCursor(false);
    return true;
}

} // namespace

std::unique_ptr<Display> createWindowDisplay() { return std::make_unique<SdlDisplay>(FullscreenKind::ChangeMode); }

std::unique_ptr<Display> createDesktopFullscreenDisplay()
{
    return std::make_unique<SdlDisplay>(FullscreenKind::Desktop);
}

} // namespace platform
