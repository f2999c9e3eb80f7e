// The window display on Win32 and WGL: the window class "duzivod", a real
// display-mode change for full screen, a pixel format and a WGL context on
// the window's own device context, and the window procedure, whose messages
// reach the application as DisplayEvents.

#include "platform/win32/Windows.h"

#include "platform/Display.h"
#include "platform/MessageBox.h"
#include "platform/PostedEvents.h"
#include "platform/ReadPixels.h"

#include <GL/gl.h>

#include <cstdint>

namespace platform {

namespace {

constexpr const char* windowClassName = "duzivod";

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

class Win32Display final : public Display {
public:
    Win32Display();
    ~Win32Display() override;

    bool openSession() override
    {
        if (classRegistered_)
            return true;
        WNDCLASSA windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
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
        return true;
    }

    void restoreMode() override
    {
        // Back to the mode in the registry.
        ChangeDisplaySettingsA(nullptr, 0);
        modeChanged_ = false;
    }

    void showCursor(bool visible) override { ShowCursor(visible ? TRUE : FALSE); }

    bool createWindow(const char* title, int width, int height, bool fullscreen) override
    {
        if (window_ != nullptr)
            return false;
        // Full screen: a bare popup over the changed mode. Windowed: a title
        // bar without system menu or sizing border.
        const DWORD extendedStyle = fullscreen ? WS_EX_APPWINDOW : WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        const DWORD style = fullscreen ? WS_POPUP : WS_CAPTION;
        RECT rectangle{0, 0, width, height};
        AdjustWindowRectEx(&rectangle, style, FALSE, extendedStyle);
        window_ = CreateWindowExA(extendedStyle, windowClassName, title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                  rectangle.right - rectangle.left, rectangle.bottom - rectangle.top, nullptr, nullptr,
                                  instance_, nullptr);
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
        if (!pixelFormatFilled_) {
            pixelFormat_ = pixelFormatRequest(colourBits_);
            pixelFormatFilled_ = true;
        }
        deviceContext_ = GetDC(window_);
        if (deviceContext_ == nullptr)
            return false;
        const int format = ChoosePixelFormat(deviceContext_, &pixelFormat_);
        if (format == 0 || !SetPixelFormat(deviceContext_, format, &pixelFormat_))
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
        return true;
    }

    bool destroyContext() override
    {
        if (context_ == nullptr)
            return true;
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
        if (deviceContext_ != nullptr)
            SwapBuffers(deviceContext_);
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

    void postEvent(const DisplayEvent& event) override
    {
        if (event.kind == DisplayEvent::Kind::Quit)
            PostQuitMessage(event.quitCode);
        else
            posted_.post(event);
    }

    void* procAddress(const char* name) override
    {
        void* address = reinterpret_cast<void*>(wglGetProcAddress(name));
        // Some drivers answer 1, 2, 3 or -1 instead of null; the OpenGL 1.1
        // names are exported by opengl32.dll itself and never come from it.
        const auto value = reinterpret_cast<std::intptr_t>(address);
        if (value >= -1 && value <= 3) {
            HMODULE openGl = GetModuleHandleA("opengl32.dll");
            address = openGl != nullptr ? reinterpret_cast<void*>(GetProcAddress(openGl, name)) : nullptr;
        }
        return address;
    }

    const char* windowSystemExtensions() override
    {
        using GetStringARB = const char*(WINAPI*)(HDC);
        using GetStringEXT = const char*(WINAPI*)();
        if (void* arb = procAddress("wglGetExtensionsStringARB"); arb != nullptr)
            return reinterpret_cast<GetStringARB>(arb)(wglGetCurrentDC());
        if (void* ext = procAddress("wglGetExtensionsStringEXT"); ext != nullptr)
            return reinterpret_cast<GetStringEXT>(ext)();
        return nullptr;
    }

    bool readPixels(std::uint8_t* rgb, int width, int height) override
    {
        if (context_ == nullptr)
            return false;
        glReadBuffer(GL_FRONT);
        const bool ok = readFramebufferRgb(rgb, width, height);
        glReadBuffer(GL_BACK);
        return ok;
    }

    // From the window procedure; a full queue drops the event.
    void queueWindowEvent(const DisplayEvent& event) { windowEvents_.post(event); }

private:
    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    HDC deviceContext_ = nullptr;
    HGLRC context_ = nullptr;
    bool classRegistered_ = false;
    bool modeChanged_ = false;
    int colourBits_ = 32; // the mode's depth once changed; the program always asks for 32
    PIXELFORMATDESCRIPTOR pixelFormat_{};
    bool pixelFormatFilled_ = false;
    PostedEvents windowEvents_; // translated by the window procedure
    PostedEvents posted_;       // the program's own, after the window system's
};

// The display the window procedure serves: the one most recently made.
Win32Display* servedDisplay = nullptr;

Win32Display::Win32Display() : instance_(GetModuleHandleA(nullptr)) { servedDisplay = this; }

Win32Display::~Win32Display()
{
    // Quietly releases what an owner that never called kill() left behind.
    if (modeChanged_)
        restoreMode();
    destroyContext();
    if (deviceContext_ != nullptr)
        ReleaseDC(window_, deviceContext_);
    if (window_ != nullptr)
        DestroyWindow(window_);
    if (classRegistered_)
        UnregisterClassA(windowClassName, instance_);
    if (servedDisplay == this)
        servedDisplay = nullptr;
}

DisplayEvent windowEvent(DisplayEvent::Kind kind)
{
    DisplayEvent event;
    event.kind = kind;
    return event;
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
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
        if (servedDisplay != nullptr) {
            DisplayEvent event = windowEvent(DisplayEvent::Kind::Size);
            event.width = LOWORD(lParam);
            event.height = HIWORD(lParam);
            servedDisplay->queueWindowEvent(event);
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (servedDisplay != nullptr) {
            DisplayEvent event = windowEvent(message == WM_KEYDOWN ? DisplayEvent::Kind::KeyDown : DisplayEvent::Kind::KeyUp);
            event.key = int(wParam); // already the virtual-key code
            servedDisplay->queueWindowEvent(event);
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

std::unique_ptr<Display> createWindowDisplay() { return std::make_unique<Win32Display>(); }

std::unique_ptr<Display> createDesktopFullscreenDisplay() { return createWindowDisplay(); }

} // namespace platform
