// A restart while the song plays, without a gap: the owner's thread makes
// the new sound ready in the spare song (the nearest snapshot, the blocks up
// to the restart mixed unheard, then its first block mixed) and posts the
// spare's state and that block; the output thread, at its next refill, puts
// its own song in that state and hands the block to the device at the first
// block the device has not read. The blocks before it are the old sound,
// read or about to be: nothing is silent. A restart asked for while one is
// posted takes it back and makes it again.

#include "music/BlockMix.h"
#include "music/Output.h"
#include "music/Sequencer.h"

#include <algorithm>
#include <thread>

namespace music {

bool Output::restartPlayback(std::int64_t skipBlocks)
{
    if (!song_ || !device_ || !playing_)
        return false;
    skipBlocks = std::max<std::int64_t>(skipBlocks, 0);
    if (held_ || !snapshots_ || !spare_)
        return startPlayback(song_, skipBlocks, snapshots_, spare_);
    int posted = restartPosted;
    restartState_.compare_exchange_strong(posted, restartIdle);
    while (restartState_.load() == restartTaking)
        std::this_thread::yield();
    XmSong& spare = *spare_;
    clearVoices(spareVoices_);
    resetPlayback(spare, spareVoices_, rate_);
    for (std::int64_t block = snapshots_->restore(skipBlocks, spare); block <= skipBlocks; ++block)
        mixSongBlock(spare, spareMix_.get(), layout_.blockLength, ramp_, heardVoices_.load(std::memory_order_relaxed),
                     spareUnheard_.get());
    captureState(spare, restart_);
    restartPosition_ = std::uint16_t((spare.play.order & 0xFF) | ((spare.play.row & 0xFF) << 8));
    restartState_ = restartPosted;
    // The output thread takes it at once, not at its next refill.
    device_->wake();
    return true;
}

void Output::takeRestart(std::int64_t playing, std::int64_t firstUnread)
{
    int posted = restartPosted;
    if (!restartState_.compare_exchange_strong(posted, restartTaking))
        return;
    restoreState(restart_, *song_);
    // Until the new sound is heard, the position reported is its first
    // block's, as it was while the restart waited.
    const std::uint16_t first = restartPosition_;
    for (std::int64_t block = std::max(playing, firstUnread - layout_.blockCount); block < firstUnread; ++block)
        positions_[std::size_t(block % layout_.blockCount)] = first;
    writtenBlocks_ = firstUnread;
    publishBlock(spareMix_.get());
}

void Output::finishRestart()
{
    int taking = restartTaking;
    restartState_.compare_exchange_strong(taking, restartIdle);
}

} // namespace music
