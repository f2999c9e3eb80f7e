#pragma once
// The player's whole state at points along a song, kept from one mix of it
// (renderSong), so that the song is heard again from any block by putting
// the player back to the nearest point before it and mixing on from there,
// rather than mixing from the song's start: the same samples, sooner.

#include "music/PlayerState.h"
#include "music/SongLoader.h"

#include <cstdint>
#include <vector>

namespace music {

class SongSnapshots {
public:
    // A point every second of song at the show's rate.
    static constexpr std::int64_t spacingBlocks = 50;

    // Forgets the points held; points of the blob, loaded in mode and
    // played at rate, follow.
    void begin(const void* blob, int rate, LoadMode mode);
    // The state of song before block (counted from the song's first) is
    // mixed, kept when a point falls due there. Blocks come in order from 0.
    void record(std::int64_t block, const XmSong& song);
    void clear();

    // True when points are held of this blob at this rate, loaded in mode.
    bool holds(const void* blob, int rate, LoadMode mode) const;
    std::size_t count() const { return states_.size(); }
    // Puts song (a load of the same blob, its voices bound) as it was
    // before the last point at or before block was mixed: that point's
    // block, or 0 with nothing changed when there is none.
    std::int64_t restore(std::int64_t block, XmSong& song) const;

private:
    std::vector<PlayerState> states_;
    const void* blob_ = nullptr;
    int rate_ = 0;
    LoadMode mode_ = LoadMode::strict;
};

} // namespace music
