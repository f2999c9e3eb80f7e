#include "music/Output.h"

#include "music/FileCallbacks.h"
#include "music/Sequencer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace music {

namespace {

constexpr int blockMilliseconds = 20;
constexpr int ringMilliseconds = 1000; // the ring holds twice this
constexpr auto pollInterval = std::chrono::milliseconds(5);
constexpr auto exitPollInterval = std::chrono::milliseconds(50);
// A block the device will start reading within this share of a block is
// given up for lost rather than mixed in a race with the device.
constexpr std::uint64_t readGuardPercent = 25;

struct AlignedFloatsDeleter {
    void operator()(float* p) const { ::operator delete[](p, std::align_val_t(16)); }
};
using AlignedFloats = std::unique_ptr<float[], AlignedFloatsDeleter>;

AlignedFloats allocateAlignedFloats(std::size_t count)
{
    auto* p = static_cast<float*>(::operator new[](count * sizeof(float), std::align_val_t(16)));
    std::fill(p, p + count, 0.0f);
    return AlignedFloats(p);
}

std::uint16_t packPosition(int order, int row) { return std::uint16_t((order & 0xFF) | ((row & 0xFF) << 8)); }
BlockPosition unpackPosition(std::uint16_t packed)
{
    return BlockPosition{std::uint8_t(packed & 0xFF), std::uint8_t(packed >> 8)};
}

// The one player of the process. While a song plays, only the output
// thread touches the song, the voices, the rings and the write index; the
// thread of the caller reads only the atomics below, and the device reads
// the output ring block by block as fillBlock hands each over.
struct PlayerState {
    std::unique_ptr<platform::AudioDevice> device; // none when closed
    int rate = 0;
    RingLayout layout;
    RampSettings ramp;
    std::vector<std::int16_t> outputRing; // ringLength x 2, played by the device
    AlignedFloats mixRing;                // ringLength x 2, 16-byte aligned
    int soloVoice = -1;                   // the one voice heard, or -1: all
    AlignedFloats unheard;                // blockLength x 2: the other voices, with a solo
    std::unique_ptr<std::atomic<std::uint16_t>[]> positions; // per block: order | row << 8

    MixVoices voices{};
    XmSong* song = nullptr;
    // Blocks are counted from the prefill's first on, across laps, as the
    // device counts what it has played: block n lies in slot n % blockCount.
    std::int64_t writtenBlocks = 0; // the next block to mix
    std::uint16_t lastMixed = 0;    // position record of the block mixed last

    // Shared between the threads.
    std::atomic<std::uint16_t> reported{0}; // position record of the block audible now
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> busy{false};
    std::atomic<bool> exited{true};
    std::atomic<bool> playing{false}; // a song plays, as the caller's thread sees it
    std::thread thread;

    // A process that ends while a song plays (exit() after the display
    // server went away, say) ends the thread here rather than in
    // std::terminate, which would turn the exit into an abort.
    ~PlayerState()
    {
        if (thread.joinable()) {
            stopRequested = true;
            thread.join();
        }
    }
};

PlayerState& player()
{
    static PlayerState state;
    return state;
}

// Refills every block the device has finished with, by absolute counts: the
// device plays block `playing` now, so blocks up to playing + blockCount - 1
// may be mixed, each into a slot the device has left. A writer held up until
// the device started reading blocks not yet mixed has lost those blocks'
// slots: the device plays them cleared (silence), and the music goes on,
// unskipped, from the first block the device cannot reach while it is mixed.
void refillPlayedBlocks(PlayerState& p)
{
    const std::uint64_t blockLength = std::uint64_t(p.layout.blockLength);
    const std::int64_t playing = std::int64_t(p.device->playedBytes() / 4 / blockLength);
    const std::int64_t firstUnread =
        std::int64_t((p.device->readBytes() / 4 + blockLength * readGuardPercent / 100 + blockLength - 1) /
                     blockLength);
    if (p.writtenBlocks < firstUnread) {
        // What is audible there is the silence after the last music mixed.
        for (std::int64_t lost = std::max(p.writtenBlocks, firstUnread - p.layout.blockCount); lost < firstUnread;
             ++lost)
            p.positions[std::size_t(lost % p.layout.blockCount)] = p.lastMixed;
        p.writtenBlocks = firstUnread;
    }
    p.busy = true;
    while (p.writtenBlocks < playing + p.layout.blockCount)
        fillBlock();
    p.busy = false;
    p.reported = p.positions[std::size_t(playing % p.layout.blockCount)].load();
}

void outputThread()
{
    PlayerState& p = player();
    platform::raiseAudioThreadPriority();
    while (!p.stopRequested) {
        refillPlayedBlocks(p);
        std::this_thread::sleep_for(pollInterval);
    }
    p.exited = true;
}

} // namespace

RingLayout ringLayoutFor(int rate)
{
    RingLayout layout;
    layout.blockLength = (rate * blockMilliseconds / 1000 + 3) & ~3;
    layout.ringLength = layout.blockLength * (ringMilliseconds / blockMilliseconds) * 2;
    layout.blockCount = layout.blockLength == 0 ? 0 : layout.ringLength / layout.blockLength;
    return layout;
}

bool openOutput(int rate, std::unique_ptr<platform::AudioDevice> device)
{
    PlayerState& p = player();
    if (p.song)
        stopPlayback(p.song);
    closeOutput();
    if (!fileCallbacks().complete() || !device || rate <= 0)
        return false;
    if (!device->open(rate))
        return false;
    p.device = std::move(device);
    p.rate = rate;
    p.layout = ringLayoutFor(rate);
    p.ramp = rampSettingsFor(rate);
    const std::size_t values = std::size_t(p.layout.ringLength) * 2;
    p.outputRing.assign(values, 0);
    p.mixRing = allocateAlignedFloats(values);
    p.positions = std::make_unique<std::atomic<std::uint16_t>[]>(std::size_t(p.layout.blockCount));
    clearVoices(p.voices);
    return true;
}

void closeOutput()
{
    PlayerState& p = player();
    if (p.song)
        stopPlayback(p.song);
    if (p.device) {
        // The device lets go of the ring before the ring goes.
        p.device->reset();
        p.device->close();
        p.device.reset();
    }
    p.outputRing = {};
    p.mixRing.reset();
    p.unheard.reset();
    p.soloVoice = -1;
    p.positions.reset();
    p.layout = RingLayout{};
}

bool startPlayback(XmSong* song, std::int64_t skipBlocks)
{
    PlayerState& p = player();
    if (!song || !p.device)
        return false;
    if (p.song)
        stopPlayback(p.song);
    // A device still looping an earlier song would keep its position and go
    // on playing it: start it afresh.
    p.device->reset();
    // Voices may still point at the samples of a song released since.
    clearVoices(p.voices);
    resetPlayback(*song, p.voices, p.rate);
    p.song = song;
    std::fill(p.outputRing.begin(), p.outputRing.end(), std::int16_t(0));
    for (int i = 0; i < p.layout.blockCount; ++i)
        p.positions[std::size_t(i)] = 0;
    p.writtenBlocks = 0;
    p.lastMixed = 0;
    // The device is not playing yet: the skipped blocks all go through the
    // ring's first block, which the prefill then mixes again.
    for (std::int64_t i = 0; i < skipBlocks; ++i) {
        fillBlock();
        p.writtenBlocks = 0;
    }
    while (p.writtenBlocks < p.layout.blockCount)
        fillBlock();
    p.reported = p.positions[0].load();
    p.device->playLooping(p.outputRing.data(), std::size_t(p.layout.ringLength));
    p.stopRequested = false;
    p.playing = true;
    if (!p.device->drivenByCaller()) {
        p.exited = false;
        p.thread = std::thread(outputThread);
    }
    return true;
}

bool stopPlayback(XmSong* song)
{
    PlayerState& p = player();
    if (!song)
        return false;
    p.stopRequested = true;
    while (p.busy)
        std::this_thread::yield();
    if (p.thread.joinable()) {
        while (!p.exited)
            std::this_thread::sleep_for(exitPollInterval);
        p.thread.join();
    }
    p.playing = false;
    p.song = nullptr;
    return true;
}

bool serviceOutput()
{
    PlayerState& p = player();
    if (!p.song || !p.device || p.thread.joinable())
        return false;
    refillPlayedBlocks(p);
    return true;
}

void fillBlock()
{
    PlayerState& p = player();
    XmSong& song = *p.song;
    const int blockLength = p.layout.blockLength;
    const std::size_t slot = std::size_t(p.writtenBlocks % p.layout.blockCount);
    float* mix = p.mixRing.get() + slot * std::size_t(blockLength) * 2;
    std::fill(mix, mix + 2 * blockLength, 0.0f);
    std::int32_t remaining = song.play.samplesLeftInTick;
    int position = 0;
    while (position < blockLength) {
        if (remaining == 0) {
            tick(song);
            remaining = song.play.samplesPerTick;
        }
        const int chunk = std::min(remaining, blockLength - position);
        if (p.soloVoice >= 0)
            std::fill(p.unheard.get(), p.unheard.get() + 2 * chunk, 0.0f);
        mixChunk(p.voices, mix + 2 * position, chunk, p.ramp, p.soloVoice, p.unheard.get());
        position += chunk;
        remaining -= chunk;
    }
    song.play.samplesLeftInTick = remaining;
    p.lastMixed = packPosition(song.play.order, song.play.row);
    p.positions[slot] = p.lastMixed;
    convertBlock(mix, p.outputRing.data() + slot * std::size_t(blockLength) * 2, blockLength);
    p.device->handOver();
    ++p.writtenBlocks;
}

BlockPosition reportedPosition()
{
    PlayerState& p = player();
    if (!p.playing || !p.positions)
        return BlockPosition{};
    return unpackPosition(p.reported);
}

bool soloChannel(int channel)
{
    PlayerState& p = player();
    if (!p.device || channel < -1 || channel >= voiceCount)
        return false;
    if (channel >= 0 && !p.unheard)
        p.unheard = allocateAlignedFloats(std::size_t(p.layout.blockLength) * 2);
    p.soloVoice = channel;
    return true;
}

RingLayout currentRingLayout() { return player().layout; }

const std::int16_t* outputBlock(int block)
{
    PlayerState& p = player();
    return p.outputRing.data() + std::size_t(block) * std::size_t(p.layout.blockLength) * 2;
}

BlockPosition blockPosition(int block) { return unpackPosition(player().positions[std::size_t(block)]); }

} // namespace music
