/*
 * Wraps a platform display as the show's GL window. create opens a session, may change the screen
 * mode (asking to play in a window when it cannot), makes the window and context, then loads the
 * extensions and fits the picture. show sets the perspective view and GL state, and kill undoes
 * the mode, context, window and session in turn, each failure reported in a box. handleEvent turns
 * resizes into a new viewport and picture, keys and clicks into the key table and input queue, and
 * a close or quit into kill followed by the close action. updatePicture keeps the native picture
 * and the one drawn into, possibly smaller, in step with the drawable.
 */
#include "app/GLWindow.h"

#include "app/Extensions.h"
#include "platform/MessageBox.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace app {

namespace {

// std::_Exit skips atexit handlers and stream flushing, so every open C stream is flushed first to
// keep pending output.
void endProcess()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

// By default a close or quit message ends the process at once.
GLWindow::GLWindow(std::unique_ptr<platform::Display> display) : display_(std::move(display)), closeAction_(&endProcess)
{
}

bool GLWindow::create(const char* title, int width, int height, int bits, bool fullscreen)
{
    bool ok = true;
    width_ = width;
    height_ = height;
    fullscreen_ = fullscreen;

    if (!display_->openSession()) {
        // Without a window system no later step can succeed, and their boxes
        // would bury the one line the display has written about it.
        if (display_->lacksWindowSystem())
            return false;
        platform::showMessageBox("Failed To Register The Window Class.", "ERROR", platform::BoxIcon::Exclamation);
        ok = false;
    }

    // When the mode cannot be set, Yes or no box at all plays in a window, and No returns false at
    // once.
    if (fullscreen_ && !display_->changeMode(width, height, bits)) {
        switch (display_->ask("Fullscreen mode not supported\nGo windowed?", "ERROR")) {
        case platform::Display::Answer::Yes: break;
        case platform::Display::Answer::No: return false;
        case platform::Display::Answer::NoBox:
            // Nobody declined: a show that ends unseen helps no one.
            std::fprintf(stderr,
                         "overthedunes: the screen has no %d x %d mode and no box can ask about it; "
                         "the show plays in a window\n",
                         width, height);
            break;
        }
        // Cleared so that kill neither restores a mode that was never set nor shows the pointer
        // again.
        fullscreen_ = false;
    }

    if (fullscreen_)
        display_->showCursor(false);

    // The window is tried only when the session opened.
    if (ok) {
        hasWindow_ = display_->createWindow(title, width, height, fullscreen_);
        if (!hasWindow_)
            ok = false;
    }

    // Tried even after an earlier failure, as each step reports on its own.
    hasContext_ = display_->createContext();
    if (!hasContext_)
        ok = false;

    if (ok) {
        std::strncpy(title_.data(), title, title_.size() - 1);
        initializeExtensions(*display_);
        updatePicture();
        return true;
    }
    // hasWindow_ and hasContext_ let kill release only what was actually made.
    kill();
    errorBox("when init'ing display area");
    return false;
}

bool GLWindow::show()
{
    display_->show();
    perspectiveView();
    if (!initState()) {
        kill();
        errorBox("GL initialization failed");
        return false;
    }
    return true;
}

void GLWindow::kill()
{
    if (fullscreen_) {
        display_->restoreMode();
        display_->showCursor(true);
    }
    if (hasContext_ && !display_->destroyContext())
        errorBox("when releasing render context");
    hasContext_ = false;
    if (hasWindow_ && !display_->destroyWindow())
        errorBox("when releasing win32 window handle");
    hasWindow_ = false;
    if (!display_->closeSession())
        errorBox("when unregistering window class");
}

void GLWindow::perspectiveView()
{
    // A zero height would divide by zero in the aspect ratio below, so it is raised to 1.
    if (height_ == 0)
        height_ = 1;
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, double(width_) / double(height_), double(0.1f), 90.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void GLWindow::swap() { display_->swap(); }

void GLWindow::setRenderHeight(int height)
{
    renderHeight_ = height;
    updatePicture();
}

// The drawable's size falls back to the window's when the display cannot report it. With
// renderHeight_ below the native height, a smaller picture at the show's aspect is asked for: 240
// gives 240 * showWidth / showHeight wide, fitted by pictureIn; if the display refuses, the native
// picture stays. Any other height resets the render size to 0, 0.
void GLWindow::updatePicture()
{
    if (!display_->drawableSize(drawableWidth_, drawableHeight_)) {
        drawableWidth_ = width_;
        drawableHeight_ = height_;
    }
    nativePicture_ = pictureIn(drawableWidth_, drawableHeight_);
    Picture picture = nativePicture_;
    if (renderHeight_ > 0 && renderHeight_ < nativePicture_.height) {
        const Picture smaller = pictureIn(renderHeight_ * showWidth / showHeight, renderHeight_);
        if (display_->setRenderSize(smaller.width, smaller.height))
            picture = smaller;
    } else {
        display_->setRenderSize(0, 0);
    }
    picture_ = picture;
    setCurrentPicture(picture_);
}

bool GLWindow::barsAround() const
{
    // True when the picture leaves part of the drawable uncovered, so Demo must black the bars and
    // scissor the scenes.
    return picture_.x != 0 || picture_.y != 0 || picture_.width != drawableWidth_ || picture_.height != drawableHeight_;
}

bool GLWindow::initState()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    return true;
}

void GLWindow::setTitle(const char* text)
{
    // Copying title_ onto itself would overlap, so that case skips the copy; the last byte is
    // always forced to end the string.
    if (text != title_.data()) {
        std::strncpy(title_.data(), text, title_.size() - 1);
        title_.back() = '\0';
    }
    display_->setTitle(title_.data());
}

void GLWindow::errorBox(const char* text)
{
    platform::showMessageBox(text, "qvlDUZivod Error", platform::BoxIcon::Information);
}

void GLWindow::handleEvent(const platform::DisplayEvent& event)
{
    using Kind = platform::DisplayEvent::Kind;
    switch (event.kind) {
    // A resize refits the viewport, projection and picture and flags a redraw, which a held show
    // picks up through its redraw check.
    case Kind::Size:
        width_ = event.width & 0xFFFF;
        height_ = event.height & 0xFFFF;
        perspectiveView();
        updatePicture();
        redrawNeeded_ = true;
        break;
    case Kind::Expose: redrawNeeded_ = true; break;
    // A key down is both marked in the table for polling and queued so presses are acted on in
    // order.
    case Kind::KeyDown:
        keys_.setKey(event.key, 1);
        input_.push(event);
        break;
    case Kind::KeyUp: keys_.releaseKey(event.key); break;
    // Pointer moves go to the queue's pointer rather than being queued, and are read back through
    // takePointerMove.
    case Kind::MouseMove: input_.movePointer(event.x, event.y); break;
    case Kind::MouseDown:
    case Kind::MouseUp:
    case Kind::Wheel: input_.push(event); break;
    case Kind::Close:
    // Either message releases the display before running the close action.
    case Kind::Quit:
        kill();
        closeAction_();
        break;
    case Kind::None:
    case Kind::Other: break;
    }
}

} // namespace app
