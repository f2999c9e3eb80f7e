/*
 * Keeps a PlayerState every spacingBlocks blocks for one blob, rate and mode, and puts a song back
 * to the last point at or before a block.
 */
#include "music/SongSnapshots.h"

#include <algorithm>

namespace music {

void SongSnapshots::begin(const void* blob, int rate, LoadMode mode)
{
    clear();
    blob_ = blob;
    rate_ = rate;
    mode_ = mode;
}

void SongSnapshots::clear()
{
    states_.clear();
    blob_ = nullptr;
    rate_ = 0;
}

void SongSnapshots::record(std::int64_t block, const XmSong& song)
{
    // Only the next due point is kept: with two points held, only block 100 records, and a skipped
    // block stops any further points.
    if (blob_ == nullptr || song.voices == nullptr || block != std::int64_t(states_.size()) * spacingBlocks)
        return;
    captureState(song, states_.emplace_back());
}

bool SongSnapshots::holds(const void* blob, int rate, LoadMode mode) const
{
    return !states_.empty() && blob != nullptr && blob == blob_ && rate == rate_ && mode == mode_;
}

std::int64_t SongSnapshots::restore(std::int64_t block, XmSong& song) const
{
    if (states_.empty() || block < 0 || song.voices == nullptr)
        return 0;
    // Clamped to the last point held: block 120 picks point 2 and returns 100. A failed restore
    // returns 0.
    const std::size_t point = std::min(std::size_t(block / spacingBlocks), states_.size() - 1);
    return restoreState(states_[point], song) ? std::int64_t(point) * spacingBlocks : 0;
}

} // namespace music
