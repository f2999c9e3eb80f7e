#include "music/SongRenderer.h"

#include "music/MemoryFile.h"
#include "music/MusicPlayer.h"
#include "music/Sequencer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

namespace music {

using ChannelFlow = std::vector<std::int32_t>;

namespace {

// What decides where the song goes from a row on: the break row the tracker
// carries over and every loop running (a loop row outside a loop counts for
// nothing: the next loop start sets it before any loop end reads it).
ChannelFlow loopState(const XmSong& song)
{
    ChannelFlow state{song.play.breakRow};
    for (int i = 0; i < song.channelCount; ++i) {
        const ChannelState& channel = song.channels[std::size_t(i)];
        if (channel.patternLoopCount != 0)
            state.insert(state.end(), {i, channel.patternLoopRow, channel.patternLoopCount});
    }
    return state;
}

} // namespace

std::int64_t songLengthFrames(const void* blob, int rate, std::int64_t maxFrames, LoadError* error, LoadMode mode,
                              bool* playsForEver)
{
    if (playsForEver)
        *playsForEver = false;
    // A copy of its own: playing changes a song (E5x rewrites finetunes).
    XmSong* song = loadSong(memoryFileCallbacks(), blob, nullptr, error, mode);
    if (!song)
        return -1;
    MixVoices scratch{};
    clearVoices(scratch);
    resetPlayback(*song, scratch, rate);
    // The first pass ends where a row starts again in a state seen before:
    // from there on the song repeats itself. At most so many rows are kept
    // (more than 20 minutes of rows at any usual tempo); past them the song
    // plays to maxFrames.
    constexpr std::size_t rowsKept = 200000;
    std::set<ChannelFlow> rowsStarted;
    std::int64_t frames = 0;
    while (frames < maxFrames) {
        const bool rowStarts = song->play.tick == 0;
        ChannelFlow state = rowStarts ? loopState(*song) : ChannelFlow{};
        const std::uint32_t wraps = song->play.wrapCount;
        tick(*song);
        const SongPlayState& play = song->play;
        if (rowStarts && rowsStarted.size() < rowsKept) {
            state.insert(state.begin(), {play.order, play.row});
            if (!rowsStarted.insert(std::move(state)).second) {
                // Back at its start by the order list or a jump: the song
                // ends as songs do. Anywhere else it goes round for ever.
                if (playsForEver)
                    *playsForEver = play.wrapCount == wraps;
                break;
            }
        }
        frames += play.samplesPerTick;
    }
    freeSong(song);
    return std::min(frames, maxFrames);
}

bool renderSong(const void* blob, int rate, std::int64_t blockCount, BlockSink& sink, LoadError* error, LoadMode mode,
                int soloChannel, SongSnapshots* snapshots)
{
    auto device = std::make_unique<platform::OfflineAudioDevice>();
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
        offline.setPlayedBytes(std::uint64_t(block + 1) * std::uint64_t(layout.blockLength) * 4);
        player.service();
    }
    player.stop();
    if (!completed && error)
        std::snprintf(error->reason, sizeof error->reason, "the rendering was stopped");
    return completed;
}

} // namespace music
