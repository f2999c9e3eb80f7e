#pragma once
// What a viewer's keys ask of the show while it plays: the same requests on
// every front end, whoever carries them out (show::Transport).

namespace app {

enum class ShowControl {
    TogglePause,   // Space
    Back,          // Left: 5 s earlier
    Forward,       // Right: 5 s later
    PreviousScene, // Page Up: the previous scene's start
    NextScene,     // Page Down: the next scene's start
    Start,         // Home: the show's start
    ToggleMute,    // M
    Louder,        // +
    Softer,        // -
};

class ShowControls {
public:
    virtual ~ShowControls() = default;
    // Called by the main loop between frames, on the thread that draws.
    virtual void control(ShowControl request) = 0;
};

} // namespace app
