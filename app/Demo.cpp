#include "app/Demo.h"

#include "platform/VirtualKeys.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace app {

namespace {

// Every piece of the loading bar starts at its left edge.
constexpr int loadingBarLeft = 64;

} // namespace

Demo::Demo(const char* title, int width, int height, int bits, bool fullscreen, DemoParts parts)
    : display_(std::make_unique<GLWindow>(std::move(parts.display))),
      player_(std::move(parts.player)),
      songBlob_(parts.songBlob),
      timer_(parts.timer ? std::move(parts.timer) : std::make_unique<FrameTimer>()),
      handsClock_(parts.handsClock ? std::move(parts.handsClock) : std::make_unique<FrameTimer>()),
      timeline_(parts.timeline),
      scenes_(std::move(parts.scenes))
{
    std::strncpy(title_.data(), title, title_.size() - 1);
    handsClock_->start();
    if (!display_->create(title_.data(), width, height, bits, fullscreen))
        display_.reset();
    // Without an output the song cannot start: beginRun says so and ends.
    openedOutput_ = player_->open(audioRate);
}

Demo::~Demo() = default;

bool Demo::startup()
{
    for (int step = 0; step < loadingStepCount(); ++step) {
        if (!loadingStep(step))
            return false;
    }
    return true;
}

bool Demo::loadingStep(int step)
{
    if (step == 0) {
        display_->show();

        // The bar stands in the show's 640 x 480 coordinates on the picture;
        // the clears below black the bars beside it too.
        const Picture& picture = display_->picture();
        glViewport(picture.x, picture.y, picture.width, picture.height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, showWidth, showHeight, 0, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();

        for (int i = 0; i < 4; ++i) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glColor3f(0.8f, 0.8f, 0.8f);
            display_->swap();
        }
        initScene(0);
        return true;
    }

    // Odd steps draw the piece of the scene just built, even steps build the
    // next scene. Nothing is cleared between pieces: each is drawn into both
    // buffers.
    if (step % 2 == 0) {
        initScene(step / 2);
        return true;
    }
    if (leaveWhileLoading())
        return false;
    for (int copy = 0; copy < 2; ++copy) {
        drawLoadingPiece(timeline_.scenes[std::size_t(step / 2)].piece);
        display_->swap();
    }
    return true;
}

// A scene whose texture program is refused plays with that texture black,
// as any refused program leaves it: the show goes on, and says why once.
void Demo::initScene(int scene)
{
    if (!scenes_[std::size_t(scene)]->init(0, 0.0f))
        std::fprintf(stderr,
                     "overthedunes: scene %d (%s): a texture program was refused; it plays with that texture black\n",
                     scene + 1, timeline_.scenes[std::size_t(scene)].name);
}

// Between two scenes of the loading: takes every message waiting, so that
// keys pressed meanwhile reach the key table (a tap's key-up is held back
// until this poll, as in the main loop), and true when Esc or a quit
// message asks to leave.
bool Demo::leaveWhileLoading()
{
    while (!quit_ && takeMessage()) {
    }
    KeyState& keys = display_->keys();
    if (keys.isDown(platform::VK_ESCAPE))
        quit_ = true; // as the quit message Esc posts in the main loop, code 0
    keys.polled();
    return quit_;
}

void Demo::drawLoadingPiece(const LoadingPiece& piece)
{
    glBegin(GL_QUADS);
    glVertex2i(loadingBarLeft, piece.bottom);
    glVertex2i(piece.right, piece.bottom);
    glVertex2i(piece.right - 4, piece.top);
    glVertex2i(loadingBarLeft, piece.top);
    glEnd();
}

// Takes at most one message. True when one was taken; a quit message sets
// the quit flag, anything else goes to the window procedure.
bool Demo::takeMessage()
{
    platform::DisplayEvent event;
    if (!display_->display().takeEvent(event))
        return false;
    if (event.kind == platform::DisplayEvent::Kind::Quit) {
        quit_ = true;
        quitCode_ = event.quitCode;
    } else {
        display_->handleEvent(event);
    }
    return true;
}

bool Demo::startMusic() { return player_->start(songBlob_); }

// A frame a scene could not draw is not swapped in: the last one stays on
// screen, and the schedule goes on all the same.
int Demo::renderFrame(float time, int order, int row, int choiceRow, bool again, bool& drawn)
{
    drawn = false;
    const int scene = timeline_.chooseScene(order, choiceRow);
    if (scene == endOfShow)
        return scene;
    Scene& shown = *scenes_[std::size_t(scene)];
    drawn = again ? shown.draw(songPosition(order, row), time) : shown.render(songPosition(order, row), time);
    return scene;
}

int Demo::drawFrame(float time, int order, int row, int choiceRow, bool again)
{
    bool drawn = false;
    if (!display_->barsAround()) {
        const int scene = renderFrame(time, order, row, choiceRow, again, drawn);
        if (drawn)
            swapWithOverlay(time, scene);
        return scene;
    }
    // The scenes clear what they draw into: the scissor keeps their clears
    // (and anything else) inside the picture, and the bars are blacked
    // beforehand, in every buffer the swaps go through.
    std::array<GLfloat, 4> clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    const Picture& picture = display_->picture();
    glScissor(picture.x, picture.y, picture.width, picture.height);
    glEnable(GL_SCISSOR_TEST);
    const int scene = renderFrame(time, order, row, choiceRow, again, drawn);
    glDisable(GL_SCISSOR_TEST);
    if (drawn)
        swapWithOverlay(time, scene);
    return scene;
}

// Only while there is something to show: a frame without the bar and the
// read-out is the scene's own. They are drawn onto the screen's own
// picture, after a smaller one the step-down draws has been scaled up into
// it, so that they stay sharp.
void Demo::swapWithOverlay(double time, int scene)
{
    ++framesDrawn_;
    drawnOpacity_ = 0.0;
    if (overlay_ == nullptr || scene == endOfShow) {
        display_->swap();
        return;
    }
    overlayState_.barOpacity = bar_.opacity(handsClock_->elapsed());
    overlayState_.readout = keyPass_ != nullptr && keyPass_->fpsShown() ? keyPass_->screenText() : nullptr;
    if (overlayState_.barOpacity <= 0.0 && overlayState_.readout == nullptr) {
        display_->swap();
        return;
    }
    overlayState_.time = showLength_ > 0.0 ? std::min(time, showLength_) : time;
    overlayState_.scene = scene;
    overlayState_.paused = held_;
    display_->swapWith(
        [](void* user) {
            Demo& demo = *static_cast<Demo*>(user);
            demo.overlay_->draw(demo.overlayState_);
        },
        this);
    drawnOpacity_ = overlayState_.barOpacity;
}

bool Demo::leadIn(std::span<const ShowMoment> moments)
{
    // Never shown: what they leave behind is the scenes' own state, not
    // pixels, and moving it on costs next to nothing. The messages are
    // looked at every so many frames all the same, as a leaving viewer
    // would expect of a long lead-in.
    constexpr std::size_t framesBetweenLooks = 64;
    for (std::size_t k = 0; k + 1 < moments.size(); ++k) {
        if (k % framesBetweenLooks == 0 && leaveWhileLoading())
            return false;
        const ShowMoment& moment = moments[k];
        const int scene = timeline_.chooseScene(moment.order, moment.row);
        if (scene != endOfShow)
            scenes_[std::size_t(scene)]->advance(songPosition(moment.order, moment.row),
                                                 static_cast<float>(moment.time));
    }
    if (moments.empty())
        return !leaveWhileLoading();
    if (leaveWhileLoading())
        return false;
    // The last is drawn, so that the GL state the next frame finds is its
    // scene's own. A one-pixel scissor spares the rasteriser nearly all of
    // its work (in software, most of a frame's time).
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    const ShowMoment& last = moments.back();
    bool drawn = false; // unseen either way
    renderFrame(static_cast<float>(last.time), last.order, last.row, last.row, false, drawn);
    glDisable(GL_SCISSOR_TEST);
    return !leaveWhileLoading();
}

int Demo::run(double startTime)
{
    beginRun(startTime);
    while (runPass() != endOfShow) {
    }
    return endRun();
}

void Demo::beginRun(double startTime)
{
    startTime_ = startTime;
    if (quit_) // left while loading: the music never starts
        return;
    // The scenes follow the song's position: without the song nothing would
    // ever move on, so the show ends at once.
    if (!startMusic()) {
        std::fprintf(stderr, "overthedunes: the song could not be started%s; the show ends\n",
                     openedOutput_ ? "" : " (no sound output, not even a silent one, opened)");
        quit_ = true;
        return;
    }
    keyPass_ = std::make_unique<KeyPass>(display_->title());
    keyPass_->setSamplesNote(display_->display().samplesNote());
    timer_->start();
    frameCount_ = 0;
    lastPosition_ = -1;
    held_ = false;
    lastDrawn_ = {startTime, 0, 0};
    lastDrawnAdvanced_ = false;
    framesDrawn_ = 0;
    // A window made full screen hid the pointer from the start.
    pointerHidden_ = display_->fullscreen();
    lastPointerMove_ = handsClock_->elapsed();
}

void Demo::hold(bool held)
{
    if (held == held_)
        return;
    if (held) {
        heldTime_ = clockTime();
    } else {
        startTime_ = heldTime_;
        timer_->start();
        frameCount_ = 0;
    }
    held_ = held;
    redraw_ = true; // the pause mark changes
}

void Demo::rewindScenes()
{
    for (const std::unique_ptr<Scene>& scene : scenes_)
        scene->rewind();
}

void Demo::restartAt(const ShowMoment& moment)
{
    startTime_ = moment.time;
    heldTime_ = moment.time;
    timer_->start();
    frameCount_ = 0;
    lastPosition_ = -1;
    lastDrawn_ = moment;
    lastDrawnAdvanced_ = false; // the next pass, held or not, renders it
}

double Demo::clockTime() { return held_ ? heldTime_ : startTime_ + timer_->elapsed(); }

void Demo::setShowLength(double seconds) { showLength_ = seconds; }

int Demo::runPass()
{
    if (quit_)
        return endOfShow;
    takeMessages();
    // Esc, however many presses came before it, ends the show at once.
    KeyState& keys = display_->keys();
    if (!quit_ && keys.isDown(platform::VK_ESCAPE)) {
        quit_ = true;
        quitCode_ = 0;
    }
    keys.polled();
    if (quit_)
        return endOfShow;
    actOnInput();
    if (quit_)
        return endOfShow;

    if (held_)
        return restHeld();

    // The timer counts from the loop's start (the frame rate read-out
    // divides by it); the scenes' time from the moment the song began.
    const float time = static_cast<float>(startTime_ + timer_->elapsed());
    const int order = player_->currentOrder();
    const int row = player_->currentRow();
    // From the end's order on the row is read again: the show may have
    // reached its end since the position was taken.
    const int choiceRow = order >= timeline_.endOrder ? player_->currentRow() : row;
    // The song's position only moves on until it starts over after its
    // last row. A frame slower than the rows between the show's end and
    // the song's (about 2 s) sees the song's start instead: the show has
    // ended all the same.
    const int position = order * 256 + choiceRow;
    if (position < lastPosition_)
        return endOfShow;
    lastPosition_ = position;
    const int scene = drawFrame(time, order, row, choiceRow, false);
    if (scene == endOfShow)
        return endOfShow;
    lastDrawn_ = {time, order, row};
    lastDrawnAdvanced_ = true;
    heldScene_ = scene;
    keyPass_->setShowTime(time, showLength_);
    ++frameCount_;
    stepDownAfterFrame(timer_->elapsed());
    notePictureSize();
    return scene;
}

// Every message waiting: a moving mouse sends them faster than a slow
// renderer draws, and one a pass would leave the keys behind them waiting.
void Demo::takeMessages()
{
    while (!quit_ && takeMessage()) {
    }
}

void Demo::actOnInput()
{
    InputQueue& input = display_->input();
    platform::DisplayEvent event;
    while (!quit_ && input.take(event)) {
        if (event.kind == platform::DisplayEvent::Kind::KeyDown)
            actOnKey(event);
        else
            actOnMouse(event);
    }
    if (quit_)
        return;
    followPointer();
    if (controls_)
        controls_->settle();
    // The title is set again and again through every fourth second; the
    // screen is drawn again only when its read-out says something new.
    std::array<char, 192> shown{};
    std::snprintf(shown.data(), shown.size(), "%s", keyPass_->screenText());
    if (keyPass_->readout(*timer_, frameCount_) == KeyPassAction::SetTitle) {
        display_->setTitle(keyPass_->title());
        if (std::strcmp(shown.data(), keyPass_->screenText()) != 0)
            redraw_ = true;
    }
}

void Demo::actOnKey(const platform::DisplayEvent& event)
{
    bar_.wake(handsClock_->elapsed());
    redraw_ = true;
    switch (keyPass_->press(event.key, event.alt, event.repeat)) {
    case KeyPassAction::Quit: quit_ = true; break;
    case KeyPassAction::SetTitle: display_->setTitle(keyPass_->title()); break;
    case KeyPassAction::FullScreen: toggleFullscreen(); break;
    case KeyPassAction::Control:
        if (controls_)
            controls_->control(keyPass_->control(), keyPass_->amount());
        break;
    case KeyPassAction::None: break;
    }
}

ShowPoint Demo::showPoint(int x, int y) const
{
    int width = 0;
    int height = 0;
    if (!display_->display().drawableSize(width, height))
        height = display_->height();
    return showPointAt(display_->nativePicture(), height, x, y);
}

void Demo::actOnMouse(const platform::DisplayEvent& event)
{
    using Kind = platform::DisplayEvent::Kind;
    if (overlay_ == nullptr)
        return;
    const double now = handsClock_->elapsed();
    // A click where the bar lies while it is hidden only brings it up, as a
    // video player's does: the viewer saw no bar to click on.
    const bool barShown = bar_.opacity(now) > 0.0;
    bar_.wake(now);
    redraw_ = true;
    switch (event.kind) {
    case Kind::MouseDown: {
        const ShowPoint point = showPoint(event.x, event.y);
        if (PlayerBar::onBar(point)) {
            if (!barShown)
                break;
            dragging_ = true;
            dragPart_ = PlayerBar::partAt(point);
            if (controls_)
                controls_->control(ShowControl::JumpTo, dragPart_);
        } else if (event.clicks == 2) {
            toggleFullscreen();
        }
        break;
    }
    case Kind::MouseUp: dragging_ = false; break;
    case Kind::Wheel:
        for (int notch = 0; controls_ && notch < (event.wheel < 0 ? -event.wheel : event.wheel); ++notch)
            controls_->control(event.wheel > 0 ? ShowControl::Forward : ShowControl::Back);
        break;
    default: break;
    }
}

// The pointer brings the bar up, drags along it seek (once a pass, to where
// it is), and in full screen it hides once it has been still for as long as
// the bar stays up.
void Demo::followPointer()
{
    if (overlay_ == nullptr)
        return;
    const double now = handsClock_->elapsed();
    int x = 0;
    int y = 0;
    if (display_->input().takePointerMove(x, y)) {
        bar_.wake(now);
        redraw_ = true;
        lastPointerMove_ = now;
        if (pointerHidden_) {
            display_->display().showCursor(true);
            pointerHidden_ = false;
        }
        // A seek costs a frame or more: none for a move that points where
        // the last one landed (the click's own move).
        const double part = PlayerBar::partAt(showPoint(x, y));
        if (dragging_ && controls_ && part != dragPart_) {
            dragPart_ = part;
            controls_->control(ShowControl::JumpTo, part);
        }
    } else if (!pointerHidden_ && display_->display().isFullscreen() &&
               now - lastPointerMove_ >= PlayerBar::shownSeconds) {
        display_->display().showCursor(false);
        pointerHidden_ = true;
    }
}

void Demo::toggleFullscreen()
{
    if (!display_->display().toggleFullscreen())
        return;
    // Each way the display shows or hides the pointer as it goes; the
    // pointer's own hiding starts afresh.
    pointerHidden_ = display_->display().isFullscreen();
    lastPointerMove_ = handsClock_->elapsed();
    redraw_ = true;
}

// A held show draws only when what is on screen changes, and otherwise
// sleeps until an event comes or the bar next changes by itself.
int Demo::restHeld()
{
    const double now = handsClock_->elapsed();
    const double opacity = overlay_ != nullptr ? bar_.opacity(now) : 0.0;
    const bool exposed = display_->takeRedrawNeeded();
    if (redraw_ || exposed || !lastDrawnAdvanced_ || opacity != drawnOpacity_ || !display_->display().keepsPicture()) {
        redraw_ = false;
        return drawHeld();
    }
    display_->display().waitEvent(restMilliseconds(now));
    return heldScene_;
}

int Demo::restMilliseconds(double now) const
{
    // Long enough to cost nothing, short enough for the read-out's every
    // fourth second and a pointer to hide.
    double seconds = 0.25;
    if (overlay_ != nullptr) {
        seconds = std::min(seconds, bar_.secondsToChange(now));
        if (!pointerHidden_ && display_->display().isFullscreen())
            seconds = std::min(seconds, std::max(0.0, lastPointerMove_ + PlayerBar::shownSeconds - now));
    }
    return int(seconds * 1000.0) + 1;
}

// The read-out names the size drawn at, unless the show is at its own size
// on its own size of screen; held or playing, a resize changes it.
void Demo::notePictureSize()
{
    const Picture& picture = display_->picture();
    const bool ownSize = picture == Picture{} && display_->nativePicture() == Picture{};
    keyPass_->setPictureSize(ownSize ? 0 : picture.width, ownSize ? 0 : picture.height);
}

// While held the picture holds: the moment drawn last is drawn again as it
// was, its scene's state untouched (after a seek, the first pass moves the
// scene on to its moment once).
int Demo::drawHeld()
{
    const ShowMoment& moment = lastDrawn_;
    const int scene =
        drawFrame(static_cast<float>(moment.time), moment.order, moment.row, moment.row, lastDrawnAdvanced_);
    if (scene == endOfShow)
        return endOfShow;
    lastDrawnAdvanced_ = true;
    heldScene_ = scene;
    // Counted as any frame: the read-out's rate shows how little a resting
    // show draws.
    ++frameCount_;
    keyPass_->setShowTime(moment.time, showLength_);
    notePictureSize();
    return scene;
}

int Demo::endRun()
{
    player_->stop();
    return quitCode_;
}

void Demo::enableStepDown(int floorHeight) { stepDown_ = std::make_unique<StepDown>(floorHeight); }

void Demo::stepDownAfterFrame(double seconds)
{
    if (!stepDown_ || !display_)
        return;
    const int native = display_->nativePicture().height;
    const int height = stepDown_->frame(seconds, native);
    if (height != (display_->renderHeight() > 0 ? display_->renderHeight() : native))
        display_->setRenderHeight(height >= native ? 0 : height);
}

void Demo::releaseDisplay()
{
    if (display_) {
        display_->kill();
        display_.reset();
    }
}

} // namespace app
