// The window display on Win32 and WGL: the window class "duzivod", full
// screen either as a borderless window over the monitor at the desktop's own
// mode (drawn at its resolution) or as a real display-mode change, a window
// of its own that can be resized, Alt+Enter between the two, a pixel format
// (multisampled through WGL_ARB_pixel_format where asked) and a WGL context
// on the window's own device context, and the window procedure, whose
// messages reach the application as DisplayEvents.

#include "platform/win32/Windows.h"

#include <windowsx.h>

#include "platform/Display.h"
#include "platform/Letterbox.h"
#include "platform/MessageBox.h"
#include "platform/PostedEvents.h"
#include "platform/Renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace platform {

namespace {

constexpr const char* windowClassName = "duzivod";
// The throwaway window whose context tells what the driver offers before
// the real window's pixel format, which can be set only once, is chosen.
constexpr const char* probeClassName = "duzivod probe";

// Messages and values of Windows 8.1 and 10 that older headers may lack.
constexpr UINT dpiChangedMessage = 0x02E0; // WM_DPICHANGED
const auto perMonitorAwareV2 =
    reinterpret_cast<HANDLE>(std::intptr_t(-4)); // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2

// The styles of the two ways to show: a bare popup over the monitor (or the
// changed mode), and a window with a title bar that can be resized.
constexpr DWORD fullscreenStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD windowedStyle = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The pixel format the program asks for: double-buffered RGBA on a window,
// colourBits deep, with a 16-bit depth buffer and nothing else.
PIXELFORMATDESCRIPTOR pixelFormatRequest(int colourBits)
{
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = BYTE(colourBits);
    request.cDepthBits = 16;
    request.iLayerType = PFD_MAIN_PLANE;
    return request;
}
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

// The current context's entry point, in the shape the shared framebuffer
// code takes. Some drivers answer 1, 2, 3 or -1 instead of null; the
// OpenGL 1.1 names are exported by opengl32.dll itself and never come from
// wglGetProcAddress.
void* entryPoint(const char* name)
{
    void* address = reinterpret_cast<void*>(wglGetProcAddress(name));
    const auto value = reinterpret_cast<std::intptr_t>(address);
    if (value >= -1 && value <= 3) {
        HMODULE openGl = GetModuleHandleA("opengl32.dll");
        address = openGl != nullptr ? reinterpret_cast<void*>(GetProcAddress(openGl, name)) : nullptr;
    }
    return address;
}

// The WGL extension string of the current context's driver, or null.
const char* wglExtensions()
{
    using GetStringARB = const char*(WINAPI*)(HDC);
    using GetStringEXT = const char*(WINAPI*)();
    if (void* arb = entryPoint("wglGetExtensionsStringARB"); arb != nullptr)
        return reinterpret_cast<GetStringARB>(arb)(wglGetCurrentDC());
    if (void* ext = entryPoint("wglGetExtensionsStringEXT"); ext != nullptr)
        return reinterpret_cast<GetStringEXT>(ext)();
    return nullptr;
}

// A whole name in a space-separated list (a prefix of a longer one is not it).
bool listNames(const char* list, std::string_view name)
{
    if (list == nullptr)
        return false;
    std::string_view rest = list;
    while (!rest.empty()) {
        const std::size_t end = rest.find(' ');
        if (rest.substr(0, end) == name)
            return true;
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// Per-monitor DPI awareness, which the manifest also asks for: a desktop
// scaled to 150 % then gives the show its real pixels rather than a
// stretched 640 x 480. Asked in code too for a program started without its
// manifest; once the manifest has decided, the call is refused, harmlessly.
void becomeDpiAware()
{
    HMODULE user = GetModuleHandleA("user32.dll");
    if (user == nullptr)
        return;
    using SetContext = BOOL(WINAPI*)(HANDLE);
    using SetAware = BOOL(WINAPI*)();
    if (auto setContext = reinterpret_cast<SetContext>(
            reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
        setContext != nullptr) {
        setContext(perMonitorAwareV2);
        return;
    }
    if (auto setAware = reinterpret_cast<SetAware>(reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDPIAware")));
        setAware != nullptr)
        setAware();
}

// The rectangle of a monitor in device pixels; the primary screen's when
// Windows cannot tell.
RECT monitorRect(HMONITOR monitor)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor != nullptr && GetMonitorInfoA(monitor, &info))
        return info.rcMonitor;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The monitor the program starts on: the one under the mouse, where the
// show was double-clicked or its command typed.
HMONITOR startingMonitor()
{
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    return MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY);
}

enum class FullscreenKind { ChangeMode, Desktop };

class Win32Display final : public Display {
public:
    explicit Win32Display(FullscreenKind fullscreenKind);
    ~Win32Display() override;

    bool openSession() override
    {
        if (classRegistered_)
            return true;
        becomeDpiAware();
        WNDCLASSA windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC | CS_DBLCLKS;
        windowClass.lpfnWndProc = &windowProcedure;
        windowClass.hInstance = instance_;
        // The program's own icon is its icon resource 1; a program built
        // without one gets Windows' generic icon.
        windowClass.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(1));
        if (windowClass.hIcon == nullptr)
            windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.lpszClassName = windowClassName;
        classRegistered_ = RegisterClassA(&windowClass) != 0;
        return classRegistered_;
    }

    bool closeSession() override
    {
        // Asked even when the class was never registered: the refusal is then
        // the failure the caller reports.
        if (!UnregisterClassA(windowClassName, instance_))
            return false;
        classRegistered_ = false;
        return true;
    }

    bool changeMode(int width, int height, int bits) override
    {
        if (fullscreenKind_ == FullscreenKind::Desktop) {
            // Nothing to change: the window covers the monitor at its mode.
            return true;
        }
        DEVMODEA mode{};
        mode.dmSize = sizeof(DEVMODEA);
        mode.dmPelsWidth = DWORD(width);
        mode.dmPelsHeight = DWORD(height);
        mode.dmBitsPerPel = DWORD(bits);
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL)
            return false;
        modeChanged_ = true;
        colourBits_ = bits;
        mode_ = {width, height, bits};
        return true;
    }

    void restoreMode() override
    {
        // Back to the mode in the registry.
        if (modeChanged_)
            ChangeDisplaySettingsA(nullptr, 0);
        modeChanged_ = false;
    }

    void showCursor(bool visible) override
    {
        // ShowCursor counts: only a change of mind is passed on, so that
        // Alt+Enter and the release can each ask without upsetting the count.
        if (visible == !cursorHidden_)
            return;
        ShowCursor(visible ? TRUE : FALSE);
        cursorHidden_ = !visible;
    }

    bool createWindow(const char* title, int width, int height, bool fullscreen) override
    {
        if (window_ != nullptr)
            return false;
        fullscreen_ = fullscreen;
        windowedWidth_ = width;
        windowedHeight_ = height;
        RECT rectangle{0, 0, width, height};
        DWORD style = windowedStyle;
        DWORD extendedStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        if (fullscreen) {
            style = fullscreenStyle;
            extendedStyle = WS_EX_APPWINDOW;
            if (!modeChanged_)
                rectangle = monitorRect(startingMonitor());
        } else {
            AdjustWindowRectEx(&rectangle, style, FALSE, extendedStyle);
            // The title bar stays on the screen.
            rectangle.right -= rectangle.left;
            rectangle.bottom -= rectangle.top;
            rectangle.left = rectangle.top = 0;
        }
        window_ = CreateWindowExA(extendedStyle, windowClassName, title, style, rectangle.left, rectangle.top,
                                  rectangle.right - rectangle.left, rectangle.bottom - rectangle.top, nullptr, nullptr,
                                  instance_, this);
        return window_ != nullptr;
    }

    bool destroyWindow() override
    {
        // The device context goes with the window: the interface has no step
        // of its own for it, so its failure is told here, between the render
        // context's and the window's.
        if (deviceContext_ != nullptr) {
            if (!ReleaseDC(window_, deviceContext_))
                showMessageBox("when releasing win32 device context", "qvlDUZivod Error", BoxIcon::Information);
            deviceContext_ = nullptr;
        }
        if (window_ == nullptr)
            return true;
        const bool destroyed = DestroyWindow(window_) != 0;
        window_ = nullptr;
        return destroyed;
    }

    bool createContext() override
    {
        // Without a window GetDC would hand out the whole screen's context.
        if (window_ == nullptr || context_ != nullptr)
            return false;
        deviceContext_ = GetDC(window_);
        if (deviceContext_ == nullptr)
            return false;
        PIXELFORMATDESCRIPTOR pixelFormat = pixelFormatRequest(colourBits_);
        int format = chooseMultisampledFormat();
        if (format != 0)
            DescribePixelFormat(deviceContext_, format, sizeof pixelFormat, &pixelFormat);
        else
            format = ChoosePixelFormat(deviceContext_, &pixelFormat);
        if (format == 0 || !SetPixelFormat(deviceContext_, format, &pixelFormat))
            return false;
        context_ = wglCreateContext(deviceContext_);
        if (context_ == nullptr)
            return false;
        if (!wglMakeCurrent(deviceContext_, context_)) {
            // The caller releases only a context that became current.
            wglDeleteContext(context_);
            context_ = nullptr;
            return false;
        }
        // What the format holds, whatever was asked.
        GLint buffers = 0;
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
        glGetIntegerv(GL_SAMPLES, &samples);
        samples_ = buffers > 0 ? samples : 0;
        if (samples_ == 0 && format == multisampledFormat_)
            std::snprintf(samplesNote_.data(), samplesNote_.size(), "the pixel format chosen has no samples");
        return true;
    }

    bool destroyContext() override
    {
        if (context_ == nullptr)
            return true;
        letterbox_.destroy();
        const bool released = wglMakeCurrent(nullptr, nullptr) && wglDeleteContext(context_);
        context_ = nullptr;
        return released;
    }

    void show() override
    {
        if (window_ == nullptr)
            return;
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        SetFocus(window_);
    }

    void swap() override
    {
        if (deviceContext_ == nullptr)
            return;
        int width = 0;
        int height = 0;
        drawableSize(width, height);
        letterbox_.swap(width, height, [this] { SwapBuffers(deviceContext_); });
    }

    void swapWith(AfterFrame after, void* user) override
    {
        if (deviceContext_ == nullptr)
            return;
        int width = 0;
        int height = 0;
        drawableSize(width, height);
        letterbox_.swap(width, height, [this, after, user] {
            after(user);
            SwapBuffers(deviceContext_);
        });
    }

    void setTitle(const char* title) override
    {
        if (window_ != nullptr)
            SetWindowTextA(window_, title);
    }

    bool takeEvent(DisplayEvent& event) override
    {
        // Messages sent straight to the window procedure (WM_SIZE while the
        // window is created or shown) come first.
        if (windowEvents_.take(event))
            return true;
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                event = DisplayEvent{};
                event.kind = DisplayEvent::Kind::Quit;
                event.quitCode = int(message.wParam);
                return true;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
            if (!windowEvents_.take(event)) {
                event = DisplayEvent{};
                event.kind = DisplayEvent::Kind::Other;
            }
            return true;
        }
        return posted_.take(event);
    }

    bool waitEvent(int milliseconds) override
    {
        if (windowEvents_.waiting() || posted_.waiting())
            return true;
        const DWORD woken =
            MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(milliseconds), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        return woken == WAIT_OBJECT_0;
    }

    void postEvent(const DisplayEvent& event) override
    {
        if (event.kind == DisplayEvent::Kind::Quit)
            PostQuitMessage(event.quitCode);
        else
            posted_.post(event);
    }

    bool drawableSize(int& width, int& height) override
    {
        RECT client{};
        if (window_ == nullptr || !GetClientRect(window_, &client))
            return false;
        width = client.right - client.left;
        height = client.bottom - client.top;
        return width > 0 && height > 0;
    }

    bool setRenderSize(int width, int height) override
    {
        if (context_ == nullptr)
            return false;
        return letterbox_.resize(width, height, samples_, &entryPoint);
    }

    void requestSamples(int samples) override { requestedSamples_ = samples; }
    int samples() const override { return samples_; }
    const char* samplesNote() const override { return samplesNote_.data(); }

    void* procAddress(const char* name) override { return entryPoint(name); }

    const char* windowSystemExtensions() override { return wglExtensions(); }

    bool readPixels(std::uint8_t* rgb, int width, int height) override
    {
        if (context_ == nullptr)
            return false;
        return letterbox_.readFrame(rgb, width, height);
    }

    // From the window procedure; a full queue drops the event.
    void queueWindowEvent(const DisplayEvent& event) { windowEvents_.post(event); }

    // Full screen becomes the window it was last (or a window of the size
    // first asked for, centred on the monitor), and the window full screen
    // again: over its monitor, or at the changed mode where the show began
    // with one. The WM_SIZE that follows resizes the picture.
    bool toggleFullscreen() override;
    bool isFullscreen() const override { return fullscreen_; }

    // WM_DPICHANGED: a window dragged to a monitor of another scale takes
    // the size Windows suggests there; full screen covers its monitor again.
    void followDpiChange(const RECT& suggested);

private:
    // The multisampled pixel format for the window's device context, or 0
    // for the plain one (samplesNote_ then says why, where samples were
    // asked for). Made through a throwaway window and context, which are
    // released before it returns.
    int chooseMultisampledFormat();
    int chooseWithProbeContext(int wanted);

    struct Mode {
        int width = 0;
        int height = 0;
        int bits = 0;
    };

    FullscreenKind fullscreenKind_;
    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    HDC deviceContext_ = nullptr;
    HGLRC context_ = nullptr;
    bool classRegistered_ = false;
    bool modeChanged_ = false;
    bool fullscreen_ = false; // as the window is now
    bool cursorHidden_ = false;
    Mode mode_;               // the mode changed to, for Alt+Enter back into it
    int colourBits_ = 32;     // the mode's depth once changed; the program always asks for 32
    int windowedWidth_ = 640; // the client area of a window that never was one yet
    int windowedHeight_ = 480;
    WINDOWPLACEMENT windowed_{}; // the window as it was before Alt+Enter made it full screen
    bool windowedKept_ = false;
    Letterbox letterbox_; // the step-down's smaller picture, while one is asked for
    int requestedSamples_ = 0;
    int samples_ = 0;
    int multisampledFormat_ = 0;
    std::array<char, 96> samplesNote_{};
    PostedEvents windowEvents_; // translated by the window procedure
    PostedEvents posted_;       // the program's own, after the window system's
};

Win32Display::Win32Display(FullscreenKind fullscreenKind)
    : fullscreenKind_(fullscreenKind), instance_(GetModuleHandleA(nullptr))
{
}

Win32Display::~Win32Display()
{
    // Quietly releases what an owner that never called kill() left behind.
    if (modeChanged_)
        restoreMode();
    showCursor(true);
    destroyContext();
    if (deviceContext_ != nullptr)
        ReleaseDC(window_, deviceContext_);
    if (window_ != nullptr)
        DestroyWindow(window_);
    if (classRegistered_)
        UnregisterClassA(windowClassName, instance_);
}

int Win32Display::chooseMultisampledFormat()
{
    samplesNote_[0] = '\0';
    samples_ = 0;
    multisampledFormat_ = 0;
    if (requestedSamples_ == 0)
        return 0;
    WNDCLASSA probeClass{};
    probeClass.style = CS_OWNDC;
    probeClass.lpfnWndProc = &DefWindowProcA;
    probeClass.hInstance = instance_;
    probeClass.lpszClassName = probeClassName;
    const bool registered = RegisterClassA(&probeClass) != 0;
    HWND probe = CreateWindowExA(0, probeClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance_, nullptr);
    HDC probeContext = probe != nullptr ? GetDC(probe) : nullptr;
    HGLRC context = nullptr;
    if (probeContext != nullptr) {
        PIXELFORMATDESCRIPTOR request = pixelFormatRequest(colourBits_);
        const int format = ChoosePixelFormat(probeContext, &request);
        if (format != 0 && SetPixelFormat(probeContext, format, &request))
            context = wglCreateContext(probeContext);
    }
    if (context != nullptr && wglMakeCurrent(probeContext, context)) {
        int wanted = requestedSamples_;
        if (wanted == automaticSamples)
            wanted = isSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) ? 0 : 4;
        multisampledFormat_ = wanted > 0 ? chooseWithProbeContext(wanted) : 0;
        wglMakeCurrent(nullptr, nullptr);
    } else {
        std::snprintf(samplesNote_.data(), samplesNote_.size(), "no context to ask the driver for samples");
    }
    if (context != nullptr)
        wglDeleteContext(context);
    if (probeContext != nullptr)
        ReleaseDC(probe, probeContext);
    if (probe != nullptr)
        DestroyWindow(probe);
    if (registered)
        UnregisterClassA(probeClassName, instance_);
    return multisampledFormat_;
}

int Win32Display::chooseWithProbeContext(int wanted)
{
    const char* extensions = wglExtensions();
    const char* missing = !listNames(extensions, "WGL_ARB_pixel_format")  ? "WGL_ARB_pixel_format"
                          : !listNames(extensions, "WGL_ARB_multisample") ? "WGL_ARB_multisample"
                                                                          : nullptr;
    auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(entryPoint("wglChoosePixelFormatARB"));
    if (missing == nullptr && choose == nullptr)
        missing = "wglChoosePixelFormatARB";
    if (missing != nullptr) {
        std::snprintf(samplesNote_.data(), samplesNote_.size(), "the driver lacks %s", missing);
        return 0;
    }
    const std::array<int, 19> attributes = {
        WGL_DRAW_TO_WINDOW_ARB,
        GL_TRUE,
        WGL_SUPPORT_OPENGL_ARB,
        GL_TRUE,
        WGL_DOUBLE_BUFFER_ARB,
        GL_TRUE,
        WGL_PIXEL_TYPE_ARB,
        WGL_TYPE_RGBA_ARB,
        WGL_COLOR_BITS_ARB,
        colourBits_ > 24 ? 24 : colourBits_,
        WGL_DEPTH_BITS_ARB,
        16,
        WGL_SAMPLE_BUFFERS_ARB,
        1,
        WGL_SAMPLES_ARB,
        wanted,
        0,
        0,
        0,
    };
    // The samples asked for are a least: the driver's best match may have
    // more. The first format of exactly the count wins, if one is offered.
    std::array<int, 32> formats{};
    UINT count = 0;
    if (!choose(deviceContext_, attributes.data(), nullptr, UINT(formats.size()), formats.data(), &count) ||
        count == 0) {
        std::snprintf(samplesNote_.data(), samplesNote_.size(), "the driver has no pixel format of %d samples", wanted);
        return 0;
    }
    auto describe = reinterpret_cast<PFNWGLGETPIXELFORMATATTRIBIVARBPROC>(entryPoint("wglGetPixelFormatAttribivARB"));
    if (describe != nullptr) {
        const int samplesAttribute = WGL_SAMPLES_ARB;
        for (UINT i = 0; i < count && i < formats.size(); ++i) {
            int samples = 0;
            if (describe(deviceContext_, formats[i], 0, 1, &samplesAttribute, &samples) && samples == wanted)
                return formats[i];
        }
    }
    return formats[0];
}

bool Win32Display::toggleFullscreen()
{
    if (window_ == nullptr)
        return false;
    if (fullscreen_) {
        restoreMode();
        SetWindowLongPtrA(window_, GWL_STYLE, LONG_PTR(windowedStyle | WS_VISIBLE));
        SetWindowLongPtrA(window_, GWL_EXSTYLE, LONG_PTR(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE));
        if (windowedKept_) {
            SetWindowPlacement(window_, &windowed_);
        } else {
            const RECT monitor = monitorRect(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY));
            RECT rectangle{0, 0, windowedWidth_, windowedHeight_};
            AdjustWindowRectEx(&rectangle, windowedStyle, FALSE, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
            const int width = rectangle.right - rectangle.left;
            const int height = rectangle.bottom - rectangle.top;
            const int left = monitor.left + (monitor.right - monitor.left - width) / 2;
            const int top = monitor.top + (monitor.bottom - monitor.top - height) / 2;
            SetWindowPos(window_, HWND_NOTOPMOST, left, top > monitor.top ? top : monitor.top, width, height,
                         SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        }
        fullscreen_ = false;
        showCursor(true);
        return true;
    }
    windowed_.length = sizeof windowed_;
    windowedKept_ = GetWindowPlacement(window_, &windowed_) != 0;
    RECT rectangle = monitorRect(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY));
    // A show that began with a mode change goes back into it; where the
    // screen no longer takes it, over the monitor at its own mode.
    if (mode_.width > 0 && changeMode(mode_.width, mode_.height, mode_.bits))
        rectangle = RECT{0, 0, mode_.width, mode_.height};
    SetWindowLongPtrA(window_, GWL_STYLE, LONG_PTR(fullscreenStyle | WS_VISIBLE));
    SetWindowLongPtrA(window_, GWL_EXSTYLE, LONG_PTR(WS_EX_APPWINDOW));
    SetWindowPos(window_, HWND_TOP, rectangle.left, rectangle.top, rectangle.right - rectangle.left,
                 rectangle.bottom - rectangle.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    fullscreen_ = true;
    showCursor(false);
    return true;
}

void Win32Display::followDpiChange(const RECT& suggested)
{
    if (window_ == nullptr)
        return;
    if (fullscreen_) {
        if (modeChanged_)
            return;
        const RECT monitor = monitorRect(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY));
        SetWindowPos(window_, nullptr, monitor.left, monitor.top, monitor.right - monitor.left,
                     monitor.bottom - monitor.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

DisplayEvent windowEvent(DisplayEvent::Kind kind)
{
    DisplayEvent event;
    event.kind = kind;
    return event;
}

// Bit 29 of a key message's lParam: Alt was held; bit 30: the key was down
// already (an auto-repeat).
constexpr LPARAM altHeld = LPARAM(1) << 29;
constexpr LPARAM keyWasDown = LPARAM(1) << 30;

DisplayEvent::Kind mouseKind(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return DisplayEvent::Kind::MouseDown;
    case WM_LBUTTONUP: return DisplayEvent::Kind::MouseUp;
    default: return DisplayEvent::Kind::MouseMove;
    }
}

// A key message as a DisplayEvent (the virtual-key code is wParam already),
// queued on the window's display.
void queueKey(Win32Display* servedDisplay, UINT message, WPARAM wParam, LPARAM lParam, bool alt)
{
    if (servedDisplay == nullptr)
        return;
    DisplayEvent event = windowEvent(message == WM_KEYDOWN ? DisplayEvent::Kind::KeyDown : DisplayEvent::Kind::KeyUp);
    event.key = int(wParam);
    event.alt = alt;
    event.repeat = message == WM_KEYDOWN && (lParam & keyWasDown) != 0;
    servedDisplay->queueWindowEvent(event);
}

// The mouse's moves, left button and wheel as DisplayEvents.
void queuePointer(Win32Display* servedDisplay, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (servedDisplay == nullptr)
        return;
    if (message == WM_MOUSEWHEEL) {
        DisplayEvent event = windowEvent(DisplayEvent::Kind::Wheel);
        event.wheel = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        if (event.wheel != 0)
            servedDisplay->queueWindowEvent(event);
        return;
    }
    DisplayEvent event = windowEvent(mouseKind(message));
    event.x = GET_X_LPARAM(lParam);
    event.y = GET_Y_LPARAM(lParam);
    event.clicks = message == WM_LBUTTONDBLCLK ? 2 : 1;
    servedDisplay->queueWindowEvent(event);
    // A drag along the bar goes on outside the window.
    if (message == WM_LBUTTONDOWN)
        SetCapture(window);
    else if (message == WM_LBUTTONUP)
        ReleaseCapture();
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The display that made the window comes with its creation and stays
    // with the window; the messages before (none of them handled here) have
    // none.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    Win32Display* const servedDisplay = reinterpret_cast<Win32Display*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_SYSCOMMAND:
        // Neither the screen saver nor monitor power-saving starts during the
        // show; the comparison is on the whole wParam.
        if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER)
            return 0;
        break;
    case WM_CLOSE:
    case WM_QUIT:
        // The application releases the display and ends the process; the
        // default handling would destroy the window under it.
        if (servedDisplay != nullptr)
            servedDisplay->queueWindowEvent(windowEvent(DisplayEvent::Kind::Close));
        return 0;
    case WM_SIZE:
        // A minimised window keeps the picture it had.
        if (servedDisplay != nullptr && wParam != SIZE_MINIMIZED) {
            DisplayEvent event = windowEvent(DisplayEvent::Kind::Size);
            event.width = LOWORD(lParam);
            event.height = HIWORD(lParam);
            servedDisplay->queueWindowEvent(event);
        }
        break;
    case WM_SYSKEYDOWN:
        // Alt+Enter is one of the show's keys (the key table's); every other
        // Alt combination is left to Windows.
        if (wParam == VK_RETURN && (lParam & altHeld) != 0) {
            queueKey(servedDisplay, WM_KEYDOWN, wParam, lParam, true);
            return 0;
        }
        break;
    case WM_SYSCHAR:
        // The character of Alt+Enter would only make the default handling beep.
        if (wParam == VK_RETURN)
            return 0;
        break;
    case WM_KEYDOWN:
    case WM_KEYUP: queueKey(servedDisplay, message, wParam, lParam, false); break;
    case WM_PAINT:
        // The default handling validates the window; the picture is drawn
        // again by the main loop (a paused show draws only when asked).
        if (servedDisplay != nullptr)
            servedDisplay->queueWindowEvent(windowEvent(DisplayEvent::Kind::Expose));
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEWHEEL: queuePointer(servedDisplay, window, message, wParam, lParam); return 0;
    default:
        if (message == dpiChangedMessage && servedDisplay != nullptr) {
            servedDisplay->followDpiChange(*reinterpret_cast<const RECT*>(lParam));
            return 0;
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

std::unique_ptr<Display> createWindowDisplay() { return std::make_unique<Win32Display>(FullscreenKind::ChangeMode); }

std::unique_ptr<Display> createDesktopFullscreenDisplay()
{
    return std::make_unique<Win32Display>(FullscreenKind::Desktop);
}

} // namespace platform
