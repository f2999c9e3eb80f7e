// The browser's sound module: the player's own loader, sequencer and mixer
// with the embedded song, built a second time as a small WebAssembly module
// without emscripten's runtime (dunes-sound.wasm), which the page's audio
// worklet (platform/web/page/dunes-audio.js) instantiates on the browser's
// audio thread. The worklet asks for one 20 ms block after another and
// plays them; nothing the page's own thread does can keep it from mixing.
//
// The blocks come out of the player's ring exactly as `dunes song` renders
// them (music/SongRenderer.cpp): the block is taken, then marked played,
// and the writer refills behind it. So the browser hears the desktop's
// samples, and a start at a later frame mixes the song up to there unheard,
// as the desktop's --from does.

#include "data/SongBlob.h"
#include "music/MusicPlayer.h"
#include "music/Output.h"
#include "platform/AudioDevice.h"

#include <cstdint>
#include <memory>

namespace {

struct Sound {
    music::MusicPlayer player;
    platform::OfflineAudioDevice* device = nullptr;
    music::RingLayout layout;
    std::int64_t nextBlock = 0; // blocks handed to the worklet so far
    std::int32_t position = 0;  // order * 256 + row at the end of the last block handed over
};

} // namespace

extern "C" {

// The song's player for one worklet, which keeps it (the worklet's
// instance of the module lasts as long as the page's song node).
Sound* dunes_soundCreate() { return new Sound; }

// Starts the embedded song at rate, heard from fromFrame on (rounded down to
// its block). Returns the frames of a block, or 0 when the song does not start.
std::int32_t dunes_soundStart(Sound* sound, std::int32_t rate, double fromFrame)
{
    auto device = std::make_unique<platform::OfflineAudioDevice>();
    sound->device = device.get();
    if (!sound->player.open(rate, std::move(device)))
        return 0;
    if (!sound->player.start(data::embeddedSongBlob, nullptr, music::LoadMode::strict,
                             fromFrame > 0.0 ? std::int64_t(fromFrame) : 0))
        return 0;
    sound->layout = sound->player.output().layout();
    sound->nextBlock = 0;
    sound->position = 0;
    return sound->layout.blockLength;
}

// Starts the song again, heard from fromFrame on (rounded down to its block),
// as dunes_soundStart does; the blocks handed over before are gone.
// Returns the frames of a block, or 0 when no song was started or it does
// not start again.
std::int32_t dunes_soundSeek(Sound* sound, double fromFrame)
{
    if (sound->layout.blockCount == 0)
        return 0;
    sound->nextBlock = 0;
    sound->position = 0;
    if (!sound->player.start(data::embeddedSongBlob, nullptr, music::LoadMode::strict,
                             fromFrame > 0.0 ? std::int64_t(fromFrame) : 0)) {
        sound->layout = {};
        return 0;
    }
    return sound->layout.blockLength;
}

// The next block: blockLength frames of 16-bit stereo, valid until the next
// call. Null when no song plays.
const std::int16_t* dunes_soundNextBlock(Sound* sound)
{
    if (sound->layout.blockCount == 0)
        return nullptr;
    if (sound->nextBlock > 0) {
        // The block handed over last has been taken: the writer may mix into it.
        sound->device->setPlayedBytes(std::uint64_t(sound->nextBlock) * std::uint64_t(sound->layout.blockLength) * 4);
        sound->player.service();
    }
    const int slot = int(sound->nextBlock % sound->layout.blockCount);
    const music::BlockPosition at = sound->player.output().blockPosition(slot);
    sound->position = at.order * 256 + at.row;
    ++sound->nextBlock;
    return sound->player.output().outputBlock(slot);
}

// The song position at the end of the block handed over last.
std::int32_t dunes_soundPosition(const Sound* sound) { return sound->position; }

} // extern "C"
