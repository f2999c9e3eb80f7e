#pragma once
// The live show in the browser: the same show, driven by the page's frame
// loop instead of a loop of its own, with its sound through Web Audio (the
// page's audio worklet mixes the song itself, show/web_sound.cpp) and the
// picture following the position it hears.
//
// Its course: built and led in as the page opens, behind the loading bar,
// then a still of its starting moment until the page's click asks for the
// song (PageRequest::Go); the song starting, the show running (its
// transport takes the page's requests: pause, seek, scene steps, the end),
// and the end, after which "watch it again" (PageRequest::Again) begins it
// once more from what is built. One console line tells when each scene
// starts, and one when the show ends.

#include "app/Demo.h"
#include "show/PageSongPlayer.h"
#include "show/ShowStart.h"
#include "show/Transport.h"

#include <cstddef>
#include <memory>

namespace show {

class PageShow final : public app::ShowControls {
public:
    // Opens the display and plans the start at from seconds; the page's
    // code (refused on the page) when the show cannot start there or the
    // browser cannot draw it, else 0. fixedScale: no step-down.
    int open(double from, bool fixedScale);

    // One display frame; false once the show can go no further.
    bool frame();
    // A page request (show::PageRequest) with its value; 1 when done.
    int request(int request, double value);

    // The viewer's requests, the keys' (through the main loop and the
    // desktop's key table) and the page's: the page hears each ("control",
    // its number), and the transport carries it out.
    using app::ShowControls::control;
    void control(app::ShowControl request, double amount) override;
    void settle() override;

private:
    enum class Phase { Building, Waiting, Starting, Running, Ended };
    enum class Step { Wait, Run, Stop }; // what a display frame does

    bool buildFrame();
    void drawStill();
    Step prepare();
    void tellScene(int scene, double heard, int order, int row);
    bool running() const { return phase_ == Phase::Running && transport_ != nullptr; }
    int again();
    double heardSeconds() const;
    void tellChanges();

    std::unique_ptr<app::Demo> demo_;
    std::unique_ptr<Transport> transport_; // once the scenes are built
    HeardPositions heard_;                 // the song's positions, found then
    PageSongPlayer* player_ = nullptr;
    ShowStart start_; // where ?t=T begins; at 0 without it
    std::size_t leadInNext_ = 0;
    int step_ = 0;
    Phase phase_ = Phase::Building;
    bool go_ = false;  // the page's click asked for the song
    bool end_ = false; // the page's control bar ended the show
    int scene_ = -1;
    // What the page was last told of the transport, to tell it what changed
    // (a key's pause, seek or volume as well as its own requests').
    struct Told {
        bool paused = false;
        bool muted = false;
        float volume = -1.0f;
        long landings = 0;
    } told_;
};

} // namespace show
