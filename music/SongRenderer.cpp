/*
 * Renders a song blob offline. songLengthFrames ticks a private load of the blob until its wrap
 * count changes. renderSong drives a MusicPlayer on an offline device: it hands each ring slot to
 * the sink, then reports that block as played so that service mixes the slot again.
 */
#include "music/SongRenderer.h"

#include "music/MemoryFile.h"
#include "music/MusicPlayer.h"
#include "music/Sequencer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace music {

std::int64_t songLengthFrames(const void* blob, int rate, std::int64_t maxFrames, LoadError* error, LoadMode mode)
{
    // A copy of its own: playing changes a song (E5x rewrites finetunes).
    XmSong* song = loadSong(memoryFileCallbacks(), blob, nullptr, error, mode);
    if (!song)
        return -1;
    MixVoices scratch{};
    // The voices are cleared, then bound by the reset, before the first tick reads them.
    clearVoices(scratch);
    resetPlayback(*song, scratch, rate);
    std::int64_t frames = 0;
    while (frames < maxFrames) {
        const std::uint32_t wraps = song->play.wrapCount;
        tick(*song);
        // The tick that goes back is not counted, so the length ends at the last tick before the
        // wrap.
        if (song->play.wrapCount != wraps)
            break;
        frames += song->play.samplesPerTick;
    }
    freeSong(song);
    // The last tick may overshoot: with 882 samples a tick and maxFrames 1000, the loop ends at
    // 1764, which is returned as 1000.
    return std::min(frames, maxFrames);
}

bool renderSong(const void* blob, int rate, std::int64_t blockCount, BlockSink& sink, LoadError* error, LoadMode mode,
                int soloChannel, SongSnapshots* snapshots)
{
    auto device = std::make_unique<platform::OfflineAudioDevice>();
    // Kept before ownership moves into the player, so the loop can still move the device's play
    // position.
    platform::OfflineAudioDevice& offline = *device;
    MusicPlayer player;
    if (!player.open(rate, std::move(device))) {
        if (error)
            std::snprintf(error->reason, sizeof error->reason, "the offline output does not open at %d Hz", rate);
        return false;
    }
    if (!player.output().soloChannel(soloChannel)) {
        if (error)
            std::snprintf(error->reason, sizeof error->reason, "no channel %d to render alone", soloChannel);
        return false;
    }
    player.recordSnapshots(snapshots);
    if (!player.start(blob, error, mode)) {
        player.stop();
        // Cleared so that holds reports no points for a start that failed.
        if (snapshots)
            snapshots->clear();
        return false;
    }
    const Output& output = player.output();
    const RingLayout layout = output.layout();
    bool completed = true;
    for (std::int64_t block = 0; block < blockCount; ++block) {
        // The ring slot of this block was mixed one lap ago (or by the prefill).
        const int slot = int(block % layout.blockCount);
        if (!sink.take(block, output.outputBlock(slot), layout.blockLength, output.blockPosition(slot))) {
            completed = false;
            break;
        }
        // A 16-bit stereo frame takes four bytes. Marking blocks 0 through block as played lets
        // service refill the slot just taken.
        offline.setPlayedBytes(std::uint64_t(block + 1) * std::uint64_t(layout.blockLength) * 4);
        player.service();
    }
    player.stop();
    if (!completed && error)
        std::snprintf(error->reason, sizeof error->reason, "the rendering was stopped");
    return completed;
}

} // namespace music
