// The headless display on EGL: Mesa's surfaceless platform with a pbuffer,
// so tests and the capture tool render without any display server (and
// without a GPU: llvmpipe rasterises in software).

#include "platform/Display.h"
#include "platform/Letterbox.h"
#include "platform/MultisampledFramebuffer.h"
#include "platform/PostedEvents.h"
#include "platform/ReadPixels.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <GL/gl.h>

#include <cstdio>

namespace platform {

namespace {

// Returns an initialised EGL display, or EGL_NO_DISPLAY. The default display is the fallback when
// the extension entry point is missing or the surfaceless display will not initialise.
EGLDisplay openEglDisplay()
{
    // Surfaceless first: it never touches X11 or Wayland even when a
    // DISPLAY is set.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay != nullptr) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
            return display;
    }
    // The fallback is EGL's default display, on whichever platform the library picks for it.
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
        return display;
    return EGL_NO_DISPLAY;
}

// Adapts eglGetProcAddress to Framebuffer::ProcAddress, which Letterbox and
// MultisampledFramebuffer take for their framebuffer entry points.
void* eglProcAddress(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// A Display without a window: a pbuffer takes the window's place, events come only from postEvent,
// and mode, cursor, title and show do nothing.
class HeadlessDisplay final : public Display {
public:
    HeadlessDisplay(int width, int height) : width_(width), height_(height) {}

    // Teardown runs in the reverse order of creation (context, surface, display). Each step
    // returns at once when its object does not exist.
    ~HeadlessDisplay() override
    {
        destroyContext();
        destroyWindow();
        closeSession();
    }

    bool openSession() override
    {
        // A session that is already open is kept, so a second call succeeds without reopening.
        if (display_ != EGL_NO_DISPLAY)
            return true;
        display_ = openEglDisplay();
        if (display_ == EGL_NO_DISPLAY) {
            std::fprintf(stderr, "headless display: no EGL display (error 0x%x)\n", unsigned(eglGetError()));
            return false;
        }
        return true;
    }

    bool closeSession() override
    {
        if (display_ == EGL_NO_DISPLAY)
            return true;
        // The handle is cleared even when termination fails, so a later call does nothing.
        const bool ok = eglTerminate(display_) == EGL_TRUE;
        display_ = EGL_NO_DISPLAY;
        return ok;
    }

    // There is no mode to change, so this succeeds whenever a session is open.
    bool changeMode(int, int, int) override { return display_ != EGL_NO_DISPLAY; }
    void restoreMode() override {}
    void showCursor(bool) override {}

    bool createWindow(const char*, int width, int height, bool) override
    {
        // A surface needs an open session, and only one surface may exist at a time.
        if (display_ == EGL_NO_DISPLAY || surface_ != EGL_NO_SURFACE)
            return false;
        // The config asks for no sample count; samples come from a framebuffer object made in
        // createContext instead.
        const EGLint configAttributes[] = {
            EGL_SURFACE_TYPE,
            EGL_PBUFFER_BIT,
            EGL_RENDERABLE_TYPE,
            EGL_OPENGL_BIT,
            EGL_RED_SIZE,
            8,
            EGL_GREEN_SIZE,
            8,
            EGL_BLUE_SIZE,
            8,
            EGL_DEPTH_SIZE,
            16,
            EGL_NONE,
        };
        EGLint configCount = 0;
        // Only the first matching config is taken; config_ is kept for the context as well.
        if (!eglChooseConfig(display_, configAttributes, &config_, 1, &configCount) || configCount < 1) {
            std::fprintf(stderr, "headless display: no RGB8 + depth16 pbuffer config\n");
            return false;
        }
        // The pbuffer has the requested size, and width_ and height_ record it for drawableSize,
        // swap and readPixels.
        const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config_, surfaceAttributes);
        if (surface_ == EGL_NO_SURFACE) {
            std::fprintf(stderr, "headless display: pbuffer refused (error 0x%x)\n", unsigned(eglGetError()));
            return false;
        }
        width_ = width;
        height_ = height;
        return true;
    }

    bool destroyWindow() override
    {
        if (surface_ == EGL_NO_SURFACE)
            return true;
        const bool ok = eglDestroySurface(display_, surface_) == EGL_TRUE;
        surface_ = EGL_NO_SURFACE;
        return ok;
    }

    bool createContext() override
    {
        // createWindow must come first, because the context is made current on its surface; a
        // second context is refused.
        if (surface_ == EGL_NO_SURFACE || context_ != EGL_NO_CONTEXT)
            return false;
        if (!eglBindAPI(EGL_OPENGL_API))
            return false;
        // No attributes: a compatibility context, so immediate mode works.
        context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
        if (context_ == EGL_NO_CONTEXT) {
            std::fprintf(stderr, "headless display: no OpenGL context (error 0x%x)\n", unsigned(eglGetError()));
            return false;
        }
        // The pbuffer serves for both drawing and reading.
        if (eglMakeCurrent(display_, surface_, surface_, context_) != EGL_TRUE)
            return false;
        // Software rendering throughout: automatic multisampling means none.
        // A multisampled pbuffer configuration draws single samples all the
        // same, so the samples are a framebuffer of their own.
        samples_ = 0;
        // Only a requestSamples made before this call counts; samples_ records what this call
        // achieved.
        if (requestedSamples_ > 0) {
            // The framebuffer has the surface's size and is left bound for drawing, so everything
            // drawn afterwards lands in its samples.
            if (!multisampled_.create(width_, height_, requestedSamples_, &eglProcAddress)) {
                std::fprintf(stderr, "headless display: no framebuffer with %d samples per pixel\n", requestedSamples_);
                return false;
            }
            samples_ = requestedSamples_;
        }
        return true;
    }

    bool destroyContext() override
    {
        if (context_ == EGL_NO_CONTEXT)
            return true;
        // The framebuffers are deleted while the context is still current, before it is released.
        multisampled_.destroy();
        smaller_.destroy();
        const bool released = eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
        // The context is destroyed only once it has been released; context_ is cleared in either
        // case.
        const bool deleted = released && eglDestroyContext(display_, context_) == EGL_TRUE;
        context_ = EGL_NO_CONTEXT;
        return deleted;
    }

    bool drawableSize(int& width, int& height) override
    {
        if (surface_ == EGL_NO_SURFACE)
            return false;
        width = width_;
        height = height_;
        return true;
    }

    // Only the next createContext reads this value.
    void requestSamples(int samples) override { requestedSamples_ = samples; }
    int samples() const override { return samples_; }

    void show() override {}

    // A pbuffer has one buffer: what was drawn is what is read back.
    void swap() override
    {
        if (context_ == EGL_NO_CONTEXT)
            return;
        // At most one of the two is active: setRenderSize refuses while samples are in use, and
        // each of these calls does nothing when its own object is inactive.
        multisampled_.resolve();
        // The pbuffer has nothing to swap, so glFlush only sends the drawing on. The letterbox
        // presents into the surface first and sends drawing back to the smaller picture
        // afterwards.
        smaller_.swap(width_, height_, [] { glFlush(); });
    }

    // The step-down's smaller picture, scaled into the surface at each swap
    // (not with multisampling: its blit cannot draw into samples).
    bool setRenderSize(int width, int height) override
    {
        if (context_ == EGL_NO_CONTEXT)
            return false;
        // A size of zero or less drops the smaller picture, and the program then draws straight
        // into the surface again.
        if (width <= 0 || height <= 0) {
            smaller_.destroy();
            return true;
        }
        // The step-down is refused on a multisampled display, which keeps drawing at full size.
        if (multisampled_.active())
            return false;
        return smaller_.create(width, height, &eglProcAddress);
    }

    void setTitle(const char*) override {}

    // Only posted events come back; when the queue of 64 is full, posting drops the new event.
    bool takeEvent(DisplayEvent& event) override { return posted_.take(event); }
    void postEvent(const DisplayEvent& event) override { posted_.post(event); }

    // Gives the same entry points that the framebuffers receive through eglProcAddress.
    void* procAddress(const char* name) override { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

    const char* windowSystemExtensions() override { return nullptr; }

    bool readPixels(std::uint8_t* rgb, int width, int height) override
    {
        // A request no larger than the surface reads its bottom-left part, flipped so that the top
        // row comes first.
        if (context_ == EGL_NO_CONTEXT || width > width_ || height > height_)
            return false;
        // Reads come from the surface, where swap put the presented frame, not from the smaller
        // picture; rebind afterwards points the program's drawing at the picture again.
        smaller_.bindWindowForReading();
        const bool ok = readFramebufferRgb(rgb, width, height);
        smaller_.rebind();
        return ok;
    }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    // Set by the constructor and again by createWindow. Multisampling, swap, setRenderSize and
    // readPixels all use it as the surface size.
    int width_;
    int height_;
    int requestedSamples_ = 0;
    // Samples actually in use: 0 unless createContext built the multisampled framebuffer.
    int samples_ = 0;
    MultisampledFramebuffer multisampled_;
    // The step-down's smaller picture; it is never active together with multisampled_.
    Letterbox smaller_;
    PostedEvents posted_;
};

} // namespace

// Nothing is opened here: openSession, createWindow and createContext must follow, in that order.
std::unique_ptr<Display> createHeadlessDisplay(int width, int height)
{
    return std::make_unique<HeadlessDisplay>(width, height);
}

} // namespace platform
