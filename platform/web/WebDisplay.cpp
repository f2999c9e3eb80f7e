// The display in the browser: the page's canvas (#canvas, its backing store
// sized to its box on the screen, the box scaled by the page to fit its
// window at 4:3) with a WebGL context through EGL and
// emscripten's OpenGL emulation; keys from the DOM. There is no mode to
// change and no window to create: the page is the window.

#include "platform/Display.h"
#include "platform/Page.h"
#include "platform/PostedEvents.h"
#include "platform/VirtualKeys.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <emscripten/html5.h>

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

extern "C" {
void dunes_keepDrawingBuffer(void);
void dunes_glInstallCompat(void);
void dunes_setTitle(const char* text);
void dunes_canvasSize(int* width, int* height);
int dunes_canvasResized(int* width, int* height);
void dunes_canvasRenderSize(int width, int height);
}

namespace platform {

namespace {

// DOM key codes (KeyboardEvent.code) and the virtual keys they stand for:
// the keys themselves, whatever the show does with them (app/KeyTable.h
// says that, for every front end). Letters and digits follow from their
// codes ("KeyA", "Digit0"). Esc and F11 stay the browser's: they leave (or
// enter) its full screen, and the show plays on.
struct KeyName {
    const char* code;
    int key;
};

constexpr auto namedKeys = std::to_array<KeyName>({
    {"Space", VK_SPACE},
    {"Enter", VK_RETURN},
    {"NumpadEnter", VK_RETURN},
    {"ArrowLeft", VK_LEFT},
    {"ArrowRight", VK_RIGHT},
    {"ArrowUp", VK_UP},
    {"ArrowDown", VK_DOWN},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"Home", VK_HOME},
    {"End", VK_END},
    {"Comma", VK_OEM_COMMA},
    {"Period", VK_OEM_PERIOD},
    {"Equal", VK_OEM_PLUS},
    {"Minus", VK_OEM_MINUS},
    {"NumpadAdd", VK_ADD},
    {"NumpadSubtract", VK_SUBTRACT},
    {"F12", VK_F12},
});

// The virtual key of a DOM key code, or 0 when it is none of the above.
int virtualKeyFromCode(std::string_view code)
{
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return code[3];
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
        return code[5];
    for (const KeyName& name : namedKeys) {
        if (code == name.code)
            return name.key;
    }
    return 0;
}

class WebDisplay final : public Display {
public:
    ~WebDisplay() override
    {
        destroyContext();
        closeSession();
    }

    bool openSession() override
    {
        if (!sessionOpen_) {
            emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebDisplay::keyEvent);
            emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebDisplay::keyEvent);
            sessionOpen_ = true;
        }
        return true;
    }

    bool closeSession() override
    {
        if (sessionOpen_) {
            emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
            emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
            sessionOpen_ = false;
        }
        return true;
    }

    bool keepsPicture() const override { return false; }

    // Full screen is the page's document's: the show's key asks the page
    // (its button and a double click are the page's own).
    bool changeMode(int, int, int) override { return false; }
    void restoreMode() override {}
    void showCursor(bool) override {}
    bool toggleFullscreen() override { return togglePageFullscreen(); }
    bool isFullscreen() const override { return pageFullscreen(); }

    bool createWindow(const char* title, int, int, bool) override
    {
        dunes_setTitle(title);
        return true;
    }
    bool destroyWindow() override { return true; }

    bool createContext() override
    {
        if (context_ != EGL_NO_CONTEXT)
            return false;
        display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr))
            return false;
        const EGLint configAttributes[] = {EGL_RED_SIZE,       8, EGL_GREEN_SIZE, 8,  EGL_BLUE_SIZE,    8,
                                           EGL_ALPHA_SIZE,     0, EGL_DEPTH_SIZE, 16, EGL_STENCIL_SIZE, 0,
                                           EGL_SAMPLE_BUFFERS, 0, EGL_NONE};
        EGLConfig config;
        EGLint configs = 0;
        if (!eglChooseConfig(display_, configAttributes, &config, 1, &configs) || configs < 1)
            return false;
        surface_ = eglCreateWindowSurface(display_, config, 0, nullptr);
        if (surface_ == EGL_NO_SURFACE)
            return false;
        // The loading bar is drawn piece by piece over what was there, and
        // a held frame must stay readable: the canvas keeps its pixels.
        dunes_keepDrawingBuffer();
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttributes);
        if (context_ == EGL_NO_CONTEXT)
            return false;
        if (!eglMakeCurrent(display_, surface_, surface_, context_))
            return false;
        dunes_glInstallCompat();
        return true;
    }

    bool destroyContext() override
    {
        if (context_ == EGL_NO_CONTEXT)
            return true;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        eglDestroySurface(display_, surface_);
        context_ = EGL_NO_CONTEXT;
        surface_ = EGL_NO_SURFACE;
        return true;
    }

    void show() override {}
    // The page presents the canvas when the frame's callback returns.
    void swap() override {}
    void setTitle(const char* title) override { dunes_setTitle(title); }

    // Each pass of the show's loop looks here once before it draws: first
    // for a new size, which also gives the canvas the step-down's size
    // asked for after the last frame.
    bool takeEvent(DisplayEvent& event) override
    {
        int width = 0, height = 0;
        if (dunes_canvasResized(&width, &height) != 0) {
            event = DisplayEvent{};
            event.kind = DisplayEvent::Kind::Size;
            event.width = width;
            event.height = height;
            return true;
        }
        if (keys_.take(event))
            return true;
        return posted_.take(event);
    }

    // The canvas's backing store is its CSS box times the pixel ratio (at
    // most 2560 x 1920); the page sizes it from the first time this is
    // asked, and a change of either comes as a Size event.
    bool drawableSize(int& width, int& height) override
    {
        dunes_canvasSize(&width, &height);
        return true;
    }

    // The step-down draws at a smaller backing store, which the browser
    // scales to the canvas's box.
    bool setRenderSize(int width, int height) override
    {
        dunes_canvasRenderSize(width, height);
        return true;
    }

    void postEvent(const DisplayEvent& event) override { posted_.post(event); }

    void* procAddress(const char* name) override
    {
        // The emulation offers these under other names, or not at all.
        if (std::strcmp(name, "glActiveTextureARB") == 0)
            return reinterpret_cast<void*>(&dunes_glActiveTextureARB);
        if (std::strcmp(name, "glMultiTexCoord2fARB") == 0)
            return reinterpret_cast<void*>(&dunes_glMultiTexCoord2fARB);
        if (std::strcmp(name, "glClientActiveTextureARB") == 0)
            return reinterpret_cast<void*>(&dunes_glClientActiveTextureARB);
        if (std::strcmp(name, "glBindBufferARB") == 0)
            return reinterpret_cast<void*>(&dunes_glBindBufferARB);
        return reinterpret_cast<void*>(eglGetProcAddress(name));
    }

    const char* windowSystemExtensions() override { return nullptr; }

    // WebGL reads RGBA only; the alpha is dropped on the way.
    bool readPixels(std::uint8_t* rgb, int width, int height) override
    {
        if (context_ == EGL_NO_CONTEXT || rgb == nullptr || width <= 0 || height <= 0)
            return false;
        rgba_.resize(std::size_t(width) * std::size_t(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
        if (glGetError() != GL_NO_ERROR)
            return false;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* from = rgba_.data() + std::size_t(height - 1 - y) * std::size_t(width) * 4;
            std::uint8_t* to = rgb + std::size_t(y) * std::size_t(width) * 3;
            for (int x = 0; x < width; ++x)
                std::memcpy(to + 3 * x, from + 4 * x, 3);
        }
        return true;
    }

private:
    static EM_BOOL keyEvent(int type, const EmscriptenKeyboardEvent* e, void* user)
    {
        auto* self = static_cast<WebDisplay*>(user);
        const int key = virtualKeyFromCode(e->code);
        // With Ctrl or the system's key held, the browser's own (reload,
        // find, a new tab, ...).
        if (key == 0 || e->ctrlKey || e->metaKey)
            return false;
        DisplayEvent event;
        event.kind = type == EMSCRIPTEN_EVENT_KEYDOWN ? DisplayEvent::Kind::KeyDown : DisplayEvent::Kind::KeyUp;
        event.key = key;
        event.alt = e->altKey;
        event.repeat = e->repeat;
        self->keys_.post(event);
        return true;
    }

    bool sessionOpen_ = false;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    PostedEvents keys_;
    PostedEvents posted_;
    std::vector<std::uint8_t> rgba_;
};

} // namespace

std::unique_ptr<Display> createWindowDisplay() { return std::make_unique<WebDisplay>(); }
std::unique_ptr<Display> createHeadlessDisplay(int, int) { return std::make_unique<WebDisplay>(); }

} // namespace platform
