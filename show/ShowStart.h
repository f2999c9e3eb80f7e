#pragma once
// Where the live show starts when asked to begin at a moment other than 0,
// or lands when a viewer seeks to one: the song is heard from that moment
// on, and the scene of that moment has first gone, unseen, through the
// frames that lead up to it, as `dunes frame` draws them (from the scene's
// own first frame, at a steady frame rate, with the song position a
// listener would have heard at each).

#include "app/LeadIn.h"
#include "music/SongSnapshots.h"

#include <cstdint>
#include <string>
#include <vector>

namespace show {

struct ShowStart {
    double time = 0.0;                   // seconds into the show
    std::int64_t songFrame = 0;          // the frame of the song heard at time
    app::ShowMoment moment;              // time with the song position heard then
    std::vector<app::ShowMoment> leadIn; // the frames before time, oldest first
};

// The song position heard at every 20 ms block of the show, from the song
// mixed once, unheard, up to a little past the show's end (some 60 ms of
// processor time for the whole song).
class HeardPositions {
public:
    // False with a reason when the embedded song does not play, or plays
    // to its end without the show's end. With snapshots, the player's state
    // along the song is kept there by the same mix, for the live player's
    // restarts (music::MusicPlayer::snapshots).
    bool find(std::string& error, music::SongSnapshots* snapshots = nullptr);
    bool found() const { return !positions_.empty(); }

    // The position heard at a frame of the song: the one recorded at the
    // end of the block that holds it. Past the blocks found (the show has
    // ended by then), the last one found.
    app::ShowMoment at(double time) const;
    // The row playing at a frame of the song itself: the last to have
    // started by then (rows start on ticks, mostly inside a block). The
    // picture that follows the sound as it is heard shows a row from here
    // on: at() shows it from its block's start, up to a block early.
    app::ShowMoment playingAt(double time) const;
    // The first moment the show has ended at (a block's start), and the
    // first at which scene (0 ... sceneCount - 1) plays; 0 before find.
    double showEnd() const { return showEnd_; }
    double sceneStart(int scene) const;

private:
    std::vector<std::uint16_t> positions_; // per block: order * 256 + row
    std::vector<double> sceneStarts_;
    double showEnd_ = 0.0;
};

// The frame of the song heard at time (seconds, negative counts as 0).
std::int64_t songFrameAt(double time);

// Why a moment past the show's end is refused: "the show has ended by then
// (at 116.500 s, order 16, row 48)", the end as the timeline and the song
// place it, whatever moment was asked for.
std::string showEndedReason();

// False with a reason when the show has ended by then.
bool planShowStart(const HeardPositions& positions, double time, ShowStart& start, std::string& error);
// The same, finding the positions first.
bool planShowStart(double time, ShowStart& start, std::string& error);

} // namespace show
