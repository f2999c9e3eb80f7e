#pragma once
// What a viewer asks of the show while it plays: the same requests on every
// front end, whoever carries them out (show::Transport). Which keys ask for
// which is the key table's business (app/KeyTable.h).

namespace app {

enum class ShowControl {
    TogglePause,   // pause, or play on
    Back,          // 5 s earlier
    Forward,       // 5 s later
    LongBack,      // 10 s earlier
    LongForward,   // 10 s later
    FrameBack,     // while paused, one lead-in frame earlier
    FrameForward,  // while paused, one lead-in frame later
    PreviousScene, // the scene's start, or the previous scene's within its first 2 s
    NextScene,     // the next scene's start; in the last scene, the last moment
    Start,         // the show's start
    End,           // the show's last moment
    JumpTo,        // a part of the show's length (the request's amount, 0 to 1)
    ToggleMute,
    Louder,
    Softer,
    count, // not a request: how many there are
};

class ShowControls {
public:
    virtual ~ShowControls() = default;
    // Called by the main loop between frames, on the thread that draws;
    // amount is JumpTo's part of the length, 0 for the others.
    virtual void control(ShowControl request, double amount) = 0;
    void control(ShowControl request) { control(request, 0.0); }
    // Called by the main loop once a pass's requests have all been made, so
    // that what they ask for together can be done once (a burst of seeks
    // lands once, where the last of them goes).
    virtual void settle() {}
};

} // namespace app
