#pragma once
// The application: start-up behind the loading bar, the main loop that picks
// a scene from the song position every frame, and the release of everything.

#include "app/FrameTimer.h"
#include "app/GLWindow.h"
#include "app/KeyPass.h"
#include "app/LeadIn.h"
#include "app/OutputRate.h"
#include "app/Overlay.h"
#include "app/PlayerBar.h"
#include "app/Scene.h"
#include "app/SceneSchedule.h"
#include "app/ShowControls.h"
#include "app/SongPlayer.h"
#include "app/StepDown.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace app {

// Everything the Demo owns, made by the caller: the real program passes the
// window display, the music player, the show's timeline and its scenes;
// tests pass a headless display, a scripted player and probe scenes on a
// timeline of their own.
struct DemoParts {
    std::unique_ptr<platform::Display> display;
    std::unique_ptr<SongPlayer> player;
    ShowTimeline timeline{};                    // must be wellFormed
    std::vector<std::unique_ptr<Scene>> scenes; // one per row of the timeline, in its order
    const std::uint8_t* songBlob = nullptr;
    std::unique_ptr<FrameTimer> timer; // null: the platform's counter
    // The clock of the viewer's hands (the bar's showing and fading, the
    // pointer's hiding); null: the platform's counter.
    std::unique_ptr<FrameTimer> handsClock;
};

class Demo {
public:
    // The rate the player's output is opened at.
    static constexpr int audioRate = outputRate;

    // Creates the display (title not null; width x height pixels, bits of
    // colour, full screen or not) and opens the player's output.
    Demo(const char* title, int width, int height, int bits, bool fullscreen, DemoParts parts);
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // Shows the loading bar while the scenes are built. False when the user
    // asked to leave meanwhile (Esc, or a quit message): the loading stops
    // there, and run() then returns at once without starting the music.
    bool startup();
    // A show that starts at a later moment: takes each lead-in frame's
    // scene through it unseen (the loading bar stays on screen), taking
    // messages between them as the loading does. Only the last is drawn (into
    // a one-pixel scissor), so that the GL state the next frame finds is
    // the one its scene leaves; the others only move the scene's state on
    // (Scene::advance). False when the user asked to leave meanwhile.
    bool leadIn(std::span<const ShowMoment> moments);
    // The main loop; its time starts at startTime seconds (the moment the
    // player's song starts at).
    int run(double startTime = 0.0);
    void releaseDisplay();

    // The same start-up and main loop for a driver that calls back once per
    // display frame and must return in between (the browser, where nothing
    // reaches the screen until the callback returns). startup() is every
    // loading step in order: step 0 clears and builds the first scene, then
    // each scene's piece of the bar and the next scene are steps of their
    // own, so the piece shows while the next scene builds; the last scene's
    // piece, the bar's tip, is the last step.
    int loadingStepCount() const { return 2 * timeline_.sceneCount(); }
    // False when the user asked to leave (as startup()).
    bool loadingStep(int step);
    // run() is beginRun(), runPass() until it returns endOfShow, endRun();
    // the scenes' time starts at startTime seconds, as run()'s.
    void beginRun(double startTime = 0.0);
    // One pass of the main loop: every window event waiting is taken, and
    // the presses and clicks acted on in order (Esc first of all: it ends
    // the show at once); then a frame is drawn. The scene index drawn (or,
    // held, on screen), or endOfShow once the loop is over (quit, or the
    // song's end) without drawing.
    int runPass();
    // Frames swapped onto the screen since beginRun.
    long framesDrawn() const { return framesDrawn_; }
    // Stops the player; the loop's result.
    int endRun();

    // The transport's hold on the loop (show::Transport). The keys' requests
    // go to controls from the next pass on (null: none; Esc, F12 and full
    // screen work either way).
    void setControls(ShowControls* controls) { controls_ = controls; }
    // What is drawn over the picture (the bar, the read-out), and the
    // pointer's part in it: clicks and drags on the bar seek (a click where
    // it lies hidden only brings it up), the wheel steps, a double click
    // elsewhere toggles full screen, and in full
    // screen the pointer hides when still. Null (the default, and the
    // tools): nothing over the picture, and the pointer does nothing.
    void setOverlay(Overlay* overlay) { overlay_ = overlay; }
    // While held the picture holds: a pass draws the moment last drawn again
    // only when something on screen changes (a seek, a key, the bar, an
    // expose or a resize), and otherwise sleeps until an event comes or
    // the bar next changes, so that a paused show rests (on a display that
    // keeps its picture; the page's canvas is drawn every pass). The clock stands
    // still; let go, it runs on from where it stood. The end of the show is
    // not looked for while held. The song's hold is the player's own
    // (SongPlayer::hold).
    void hold(bool held);
    bool held() const { return held_; }
    // Every scene back to before its first frame (Scene::rewind).
    void rewindScenes();
    // The loop goes on from moment: its clock from moment.time, and while
    // held, the moment drawn again is this one.
    void restartAt(const ShowMoment& moment);
    // Seconds into the show now: the held moment's time while held.
    double clockTime();
    // The total the read-out shows beside the time (F12), seconds.
    void setShowLength(double seconds);

    // The pieces of run(), for drivers with a clock of their own (the tools):
    // start the song; draw one frame at a time and song position with the
    // scene the schedule picks (choiceRow is the row read for that choice),
    // returning the scene index, or endOfShow without drawing.
    // False when the song does not start (the player's output is not open
    // or the blob is no song).
    [[nodiscard]] bool startMusic();
    int drawFrame(float time, int order, int row, int choiceRow)
    {
        return drawFrame(time, order, row, choiceRow, false);
    }

    // From now on a frame rate under 24 for two seconds draws a smaller
    // picture, never below floorHeight pixels high, and a rate that allows
    // it a larger one again (StepDown). Before run().
    void enableStepDown(int floorHeight);
    // The step-down's look at a frame just drawn, seconds on a clock that
    // runs forward (run() passes its timer's); nothing unless enabled.
    void stepDownAfterFrame(double seconds);

    // Null when the display could not be created (the user has been told).
    GLWindow* display() { return display_.get(); }
    SongPlayer& player() { return *player_; }

private:
    void initScene(int scene);
    bool takeMessage();
    void takeMessages();
    void actOnInput();
    void actOnKey(const platform::DisplayEvent& event);
    void actOnMouse(const platform::DisplayEvent& event);
    void followPointer();
    void toggleFullscreen();
    ShowPoint showPoint(int x, int y) const;
    int restHeld();
    int restMilliseconds(double now) const;
    void swapWithOverlay(double time, int scene);
    bool leaveWhileLoading();
    // again: draws the frame its scene was last advanced to (Scene::draw).
    int renderFrame(float time, int order, int row, int choiceRow, bool again, bool& drawn);
    int drawFrame(float time, int order, int row, int choiceRow, bool again);
    int drawHeld();
    void notePictureSize();
    void drawLoadingPiece(const LoadingPiece& piece);

    bool quit_ = false;
    Overlay* overlay_ = nullptr;
    OverlayState overlayState_; // what the overlay draws on the frame being swapped
    PlayerBar bar_;
    double drawnOpacity_ = 0.0; // the bar's on the frame on screen
    bool redraw_ = false;       // something on screen changed since the last frame
    bool dragging_ = false;     // the left button went down on the bar
    double dragPart_ = 0.0;     // where on it the last seek of the drag landed
    double lastPointerMove_ = 0.0;
    bool pointerHidden_ = false;
    int heldScene_ = 0; // the scene on screen while held
    long framesDrawn_ = 0;
    bool openedOutput_ = false;
    ShowControls* controls_ = nullptr;
    bool held_ = false;
    ShowMoment lastDrawn_;           // the moment the last pass drew (or a seek landed on)
    bool lastDrawnAdvanced_ = false; // its scene has been moved on to it
    double heldTime_ = 0.0;          // the clock while held
    double showLength_ = 0.0;
    std::unique_ptr<KeyPass> keyPass_; // from beginRun on
    int frameCount_ = 0;
    double startTime_ = 0.0; // from beginRun on
    int lastPosition_ = -1;  // order * 256 + row of the last pass
    int quitCode_ = 0;
    std::array<char, 256> title_{};
    std::unique_ptr<StepDown> stepDown_;
    std::unique_ptr<GLWindow> display_;
    std::unique_ptr<SongPlayer> player_;
    const std::uint8_t* songBlob_;
    std::unique_ptr<FrameTimer> timer_;
    std::unique_ptr<FrameTimer> handsClock_;
    ShowTimeline timeline_;
    std::vector<std::unique_ptr<Scene>> scenes_;
};

} // namespace app
