/*
 * Drives one song through the output. Each start releases the song held before, loads the blob
 * anew and hands it to the output with the number of blocks to skip. A second load of the same
 * blob is kept as spare only when the snapshots hold it, and restartFrom reuses it to restart in
 * place; otherwise it starts from scratch. releaseSong stops playback before freeing either load,
 * so the output never mixes a freed song.
 */
#include "music/MusicPlayer.h"

#include "music/MemoryFile.h"

#include <algorithm>
#include <cstdio>

namespace music {

MusicPlayer::~MusicPlayer()
{
    if (song_)
        stop();
}

void MusicPlayer::releaseSong()
{
    if (!song_)
        return;
    // The output thread lets go of the song before it goes.
    output_.stopPlayback(song_);
    freeSong(song_);
    song_ = nullptr;
    if (spare_)
        freeSong(spare_);
    spare_ = nullptr;
}

// Tries the system device first; the clock device is opened only when that fails, and silent_
// records that it stands in.
bool MusicPlayer::open(int rate)
{
    // Where the output has no thread of its own (the page), the player is
    // asked to refill as that thread would.
    auto refill = [](void* player) { static_cast<MusicPlayer*>(player)->service(); };
    if (open(rate, platform::createSystemAudioDevice(refill, this)))
        return true;
    const bool opened = open(rate, platform::createClockAudioDevice());
    silent_ = opened;
    return opened;
}

bool MusicPlayer::open(int rate, std::unique_ptr<platform::AudioDevice> device)
{
    releaseSong();
    silent_ = false;
    return output_.open(rate, std::move(device));
}

bool MusicPlayer::start(const void* blob, LoadError* error, LoadMode mode, std::int64_t fromFrame)
{
    releaseSong();
    song_ = loadSong(memoryFileCallbacks(), blob, nullptr, error, mode);
    if (!song_)
        return false;
    blob_ = blob;
    mode_ = mode;
    const bool quick = snapshots_.holds(blob, output_.rate(), mode);
    if (quick)
        spare_ = loadSong(memoryFileCallbacks(), blob, nullptr, nullptr, mode);
    if (recording_)
        recording_->begin(blob, output_.rate(), mode);
    output_.recordSnapshots(recording_);
    // On failure the song loaded above is released again, so song_ is null and a later restartFrom
    // loads the blob afresh.
    if (!output_.startPlayback(song_, skipBlocksTo(fromFrame), quick ? &snapshots_ : nullptr, spare_)) {
        if (error)
            std::snprintf(error->reason, sizeof error->reason, "no audio output is open");
        releaseSong();
        return false;
    }
    return true;
}

bool MusicPlayer::restartFrom(std::int64_t fromFrame)
{
    if (!blob_)
        return false;
    if (song_ && spare_ && output_.restartPlayback(skipBlocksTo(fromFrame)))
        return true;
    return start(blob_, nullptr, mode_, fromFrame);
}

std::int64_t MusicPlayer::skipBlocksTo(std::int64_t frame) const
{
    const std::int32_t blockLength = output_.layout().blockLength;
    // Counts whole blocks, rounded down, and a negative frame counts as 0: frame 2500 with a block
    // length of 960 gives block 2.
    return blockLength > 0 ? std::max<std::int64_t>(frame, 0) / blockLength : 0;
}

std::int32_t MusicPlayer::currentOrder() const { return song_ ? output_.reportedPosition().order : 0; }
std::int32_t MusicPlayer::currentRow() const { return song_ ? output_.reportedPosition().row : 0; }

void MusicPlayer::stop()
{
    releaseSong();
    output_.close();
}

bool MusicPlayer::service() { return song_ && output_.service(); }

} // namespace music
