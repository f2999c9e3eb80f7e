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
    std::unique_ptr<std::atomic<std::uint16_t>[]> positions; // per block: order | row << 8

    MixVoices voices{};
    XmSong* song = nullptr;
    int writeBlock = 0;

    // Shared between the threads.
    std::atomic<int> reportedBlock{0};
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

// Refills every block the device has finished with. Blocks are written in
// order behind the play position; after falling behind across the ring's
// end the writer waits until the position wraps.
void refillPlayedBlocks(PlayerState& p)
{
    const std::uint64_t playedFrames = p.device->playedBytes() / 4;
    const int playing = int((playedFrames % std::uint64_t(p.layout.ringLength)) / std::uint64_t(p.layout.blockLength));
    while (p.writeBlock != playing && (p.writeBlock < playing || playing == 0 || playing == 1)) {
        p.busy = true;
        fillBlock();
        p.reportedBlock = (p.reportedBlock + 1) % p.layout.blockCount;
        p.busy = false;
    }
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
    p.writeBlock = 0;
    p.reportedBlock = 0;
    // The device is not playing yet: the skipped blocks all go through the
    // ring's first block, which the prefill then mixes again.
    for (std::int64_t i = 0; i < skipBlocks; ++i) {
        fillBlock();
        p.writeBlock = 0;
    }
    do {
        fillBlock();
    } while (p.writeBlock != 0);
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
    float* mix = p.mixRing.get() + std::size_t(p.writeBlock) * std::size_t(blockLength) * 2;
    std::fill(mix, mix + 2 * blockLength, 0.0f);
    std::int32_t remaining = song.play.samplesLeftInTick;
    int position = 0;
    while (position < blockLength) {
        if (remaining == 0) {
            tick(song);
            remaining = song.play.samplesPerTick;
        }
        const int chunk = std::min(remaining, blockLength - position);
        mixChunk(p.voices, mix + 2 * position, chunk, p.ramp);
        position += chunk;
        remaining -= chunk;
    }
    song.play.samplesLeftInTick = remaining;
    p.positions[std::size_t(p.writeBlock)] = packPosition(song.play.order, song.play.row);
    convertBlock(mix, p.outputRing.data() + std::size_t(p.writeBlock) * std::size_t(blockLength) * 2, blockLength);
    p.device->handOver();
    p.writeBlock = (p.writeBlock + 1) % p.layout.blockCount;
}

BlockPosition reportedPosition()
{
    PlayerState& p = player();
    if (!p.playing || !p.positions)
        return BlockPosition{};
    return unpackPosition(p.positions[std::size_t(p.reportedBlock)]);
}

RingLayout currentRingLayout() { return player().layout; }

const std::int16_t* outputBlock(int block)
{
    PlayerState& p = player();
    return p.outputRing.data() + std::size_t(block) * std::size_t(p.layout.blockLength) * 2;
}

BlockPosition blockPosition(int block) { return unpackPosition(player().positions[std::size_t(block)]); }

} // namespace music
