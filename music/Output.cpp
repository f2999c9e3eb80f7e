#include "music/Output.h"

#include "music/BlockMix.h"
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

constexpr auto exitPollInterval = std::chrono::milliseconds(50);
// A block the device will start reading within this share of a block is
// given up for lost rather than mixed in a race with the device.
constexpr std::uint64_t readGuardPercent = 25;

float* allocateAlignedFloats(std::size_t count)
{
    auto* p = static_cast<float*>(::operator new[](count * sizeof(float), std::align_val_t(16)));
    std::fill(p, p + count, 0.0f);
    return p;
}

std::uint16_t packPosition(int order, int row) { return std::uint16_t((order & 0xFF) | ((row & 0xFF) << 8)); }
BlockPosition unpackPosition(std::uint16_t packed)
{
    return BlockPosition{std::uint8_t(packed & 0xFF), std::uint8_t(packed >> 8)};
}

} // namespace

// Refills every block the device has finished with, by absolute counts: the
// device plays block `playing` now, so blocks up to playing + blockCount - 1
// may be mixed, each into a slot the device has left. A writer held up until
// the device started reading blocks not yet mixed has lost those blocks'
// slots: the device plays them cleared (silence), and the music goes on,
// unskipped, from the first block the device cannot reach while it is mixed.
void Output::refillPlayedBlocks()
{
    const std::uint64_t blockLength = std::uint64_t(layout_.blockLength);
    const std::int64_t playing = std::int64_t(device_->playedBytes() / 4 / blockLength);
    const std::int64_t firstUnread =
        std::int64_t((device_->readBytes() / 4 + blockLength * readGuardPercent / 100 + blockLength - 1) / blockLength);
    if (writtenBlocks_ < firstUnread) {
        // What is audible there is the silence after the last music mixed.
        for (std::int64_t lost = std::max(writtenBlocks_, firstUnread - layout_.blockCount); lost < firstUnread; ++lost)
            positions_[std::size_t(lost % layout_.blockCount)] = lastMixed_;
        writtenBlocks_ = firstUnread;
    }
    busy_ = true;
    takeRestart(playing, firstUnread);
    if (const int order = jumpRequest_.exchange(-1); order >= 0) {
        // The blocks mixed ahead of the device are mixed again from the jump.
        jumpToOrder(*song_, order);
        writtenBlocks_ = firstUnread;
    }
    while (writtenBlocks_ < playing + layout_.blockCount)
        fillBlock();
    busy_ = false;
    mixedBlocks_ = writtenBlocks_;
    finishRestart();
}

// Sleeps between refills until the device has played a quarter of the ring
// (half a second) since the last, or a request comes: a few wake-ups a
// second, with a second and a half of music always ahead of the device.
void Output::runThread()
{
    platform::raiseAudioThreadPriority();
    const std::int64_t refillBlocks = std::max(1, layout_.blockCount / 4);
    const auto longestSleep = std::chrono::milliseconds(refillBlocks * blockMilliseconds);
    const std::uint64_t blockBytes = std::uint64_t(layout_.blockLength) * 4;
    while (!stopRequested_) {
        refillPlayedBlocks();
        const std::int64_t due = writtenBlocks_ - layout_.blockCount + refillBlocks;
        device_->waitForRead(std::uint64_t(due) * blockBytes, longestSleep);
    }
    exited_ = true;
}

std::int64_t Output::audibleBlock() const
{
    const std::int64_t playing = std::int64_t(device_->playedBytes() / 4 / std::uint64_t(layout_.blockLength));
    // Past the last block mixed the device plays silence after that block's music.
    return std::max<std::int64_t>(0, std::min(playing, mixedBlocks_.load() - 1));
}

void Output::AlignedFloatsDeleter::operator()(float* p) const { ::operator delete[](p, std::align_val_t(16)); }

Output::~Output()
{
    // A process that ends while a song plays (exit() after the display
    // server went away, say) ends the thread here rather than in
    // std::terminate, which would turn the exit into an abort.
    close();
}

bool Output::open(int rate, std::unique_ptr<platform::AudioDevice> device)
{
    if (song_)
        stopPlayback(song_);
    close();
    if (!device || rate <= 0)
        return false;
    if (!device->open(rate))
        return false;
    device_ = std::move(device);
    rate_ = rate;
    layout_ = ringLayoutFor(rate);
    ramp_ = rampSettingsFor(rate);
    const std::size_t values = std::size_t(layout_.ringLength) * 2;
    outputRing_.assign(values, 0);
    mixRing_.reset(allocateAlignedFloats(values));
    unheard_.reset(allocateAlignedFloats(std::size_t(layout_.blockLength) * 2));
    spareMix_.reset(allocateAlignedFloats(std::size_t(layout_.blockLength) * 2));
    spareUnheard_.reset(allocateAlignedFloats(std::size_t(layout_.blockLength) * 2));
    positions_ = std::make_unique<std::atomic<std::uint16_t>[]>(std::size_t(layout_.blockCount));
    levels_ = std::make_unique<std::atomic<std::uint8_t>[]>(std::size_t(layout_.blockCount) * voiceCount);
    tempos_ = std::make_unique<std::atomic<std::uint32_t>[]>(std::size_t(layout_.blockCount));
    clearVoices(voices_);
    return true;
}

void Output::close()
{
    if (song_)
        stopPlayback(song_);
    if (device_) {
        // The device lets go of the ring before the ring goes.
        device_->reset();
        device_->close();
        device_.reset();
    }
    outputRing_ = {};
    mixRing_.reset();
    spareMix_.reset();
    spareUnheard_.reset();
    unheard_.reset();
    heardVoices_.store(allVoicesHeard, std::memory_order_relaxed);
    positions_.reset();
    levels_.reset();
    tempos_.reset();
    layout_ = RingLayout{};
    rate_ = 0;
}

bool Output::startPlayback(XmSong* song, std::int64_t skipBlocks, const SongSnapshots* snapshots, XmSong* spare)
{
    if (!song || !device_)
        return false;
    if (song_)
        stopPlayback(song_);
    // A device still looping an earlier song would keep its position and go
    // on playing it: start it afresh.
    device_->reset();
    // Voices may still point at the samples of a song released since.
    clearVoices(voices_);
    resetPlayback(*song, voices_, rate_);
    song_ = song;
    snapshots_ = snapshots;
    spare_ = spare;
    // Points are counted from the song's first block.
    if (skipBlocks > 0)
        recording_ = nullptr;
    if (spare) {
        // Sized here, once per song.
        clearVoices(spareVoices_);
        resetPlayback(*spare, spareVoices_, rate_);
        captureState(*spare, restart_);
    }
    std::fill(outputRing_.begin(), outputRing_.end(), std::int16_t(0));
    for (int i = 0; i < layout_.blockCount; ++i)
        positions_[std::size_t(i)] = 0;
    jumpRequest_ = -1;
    writtenBlocks_ = 0;
    lastMixed_ = 0;
    // The device is not playing yet: the skipped blocks all go through the
    // ring's first block, which the prefill then mixes again.
    const std::int64_t restored = snapshots ? snapshots->restore(skipBlocks, *song) : 0;
    for (std::int64_t i = restored; i < skipBlocks; ++i) {
        fillBlock();
        writtenBlocks_ = 0;
    }
    while (writtenBlocks_ < layout_.blockCount)
        fillBlock();
    mixedBlocks_ = writtenBlocks_;
    device_->playLooping(outputRing_.data(), std::size_t(layout_.ringLength));
    stopRequested_ = false;
    playing_ = true;
    if (!device_->drivenByCaller()) {
        exited_ = false;
        thread_ = std::thread(&Output::runThread, this);
    }
    return true;
}

bool Output::stopPlayback(XmSong* song)
{
    if (!song)
        return false;
    stopRequested_ = true;
    if (device_)
        device_->wake();
    while (busy_)
        std::this_thread::yield();
    if (thread_.joinable()) {
        while (!exited_)
            std::this_thread::sleep_for(exitPollInterval);
        thread_.join();
    }
    playing_ = false;
    // A restart the thread never took goes with the song.
    restartState_ = restartIdle;
    song_ = nullptr;
    spare_ = nullptr;
    snapshots_ = nullptr;
    return true;
}

bool Output::service()
{
    if (!song_ || !device_ || thread_.joinable())
        return false;
    refillPlayedBlocks();
    return true;
}

void Output::fillBlock()
{
    if (recording_)
        recording_->record(writtenBlocks_, *song_);
    const int blockLength = layout_.blockLength;
    const std::size_t slot = std::size_t(writtenBlocks_ % layout_.blockCount);
    float* mix = mixRing_.get() + slot * std::size_t(blockLength) * 2;
    mixSongBlock(*song_, mix, blockLength, ramp_, heardVoices_.load(std::memory_order_relaxed), unheard_.get());
    publishBlock(mix);
}

void Output::publishBlock(const float* mix)
{
    const int blockLength = layout_.blockLength;
    const std::size_t slot = std::size_t(writtenBlocks_ % layout_.blockCount);
    const SongPlayState& play = song_->play;
    lastMixed_ = packPosition(play.order, play.row);
    positions_[slot] = lastMixed_;
    tempos_[slot].store(std::uint32_t(play.speed & 0xFFFF) | std::uint32_t(play.bpm & 0xFFFF) << 16,
                        std::memory_order_relaxed);
    for (int v = 0; v < voiceCount; ++v) {
        const MixVoice& voice = voices_[std::size_t(v)];
        const bool sounding = voice.sample != nullptr && voice.sample->length > 0;
        levels_[slot * voiceCount + std::size_t(v)]
            .store(std::uint8_t(sounding ? std::clamp(voice.leftTarget + voice.rightTarget, 0, 255) : 0),
                   std::memory_order_relaxed);
    }
    convertBlock(mix, outputRing_.data() + slot * std::size_t(blockLength) * 2, blockLength);
    device_->handOver();
    ++writtenBlocks_;
}

BlockPosition Output::reportedPosition() const
{
    if (!playing_ || !positions_)
        return BlockPosition{};
    // A restart not yet taken (or being taken) is what will be heard.
    if (restartState_ != restartIdle)
        return unpackPosition(restartPosition_);
    return unpackPosition(positions_[std::size_t(audibleBlock() % layout_.blockCount)]);
}

bool Output::requestJump(int order)
{
    if (!playing_ || order < 0)
        return false;
    jumpRequest_ = order;
    device_->wake();
    return true;
}

void Output::audibleVoiceLevels(std::uint8_t* levels) const
{
    const bool known = playing_ && levels_ && layout_.blockCount > 0;
    const std::size_t slot = known ? std::size_t(audibleBlock() % layout_.blockCount) : 0;
    for (int v = 0; v < voiceCount; ++v)
        levels[v] = known ? levels_[slot * voiceCount + std::size_t(v)].load(std::memory_order_relaxed) : 0;
}

std::uint64_t Output::playedFrames() { return device_ ? device_->playedBytes() / 4 : 0; }

bool Output::soloChannel(int channel)
{
    if (channel < -1 || channel >= voiceCount)
        return false;
    return setHeardChannels(channel < 0 ? allVoicesHeard : 1u << channel);
}

bool Output::setHeardChannels(std::uint32_t heardChannels)
{
    if (!device_)
        return false;
    heardVoices_.store(heardChannels, std::memory_order_relaxed);
    return true;
}

BlockTempo Output::audibleTempo() const
{
    if (!playing_ || !tempos_)
        return BlockTempo{};
    const std::uint32_t packed =
        tempos_[std::size_t(audibleBlock() % layout_.blockCount)].load(std::memory_order_relaxed);
    return BlockTempo{std::int32_t(packed & 0xFFFF), std::int32_t(packed >> 16)};
}

const std::int16_t* Output::outputBlock(int block) const
{
    return outputRing_.data() + std::size_t(block) * std::size_t(layout_.blockLength) * 2;
}

BlockPosition Output::blockPosition(int block) const { return unpackPosition(positions_[std::size_t(block)]); }

} // namespace music
