/*
 * Runs the show on a headless display while the offline audio device stands in for the sound card.
 * open builds the demo, whose player owns that device, and keeps raw pointers to both. seek moves
 * the device's play position forward and services the player, so order and row give the song
 * position heard at that time. drawFrame seeks and then draws, and readback_ is built on the first
 * startReadFrame.
 */
#include "show/OfflineShow.h"

#include "data/SongBlob.h"
#include "platform/AudioDevice.h"
#include "show/FrameReadback.h"
#include "show/MusicSongPlayer.h"
#include "show/ShowScenes.h"
#include "show/ShowTimeline.h"

#include <algorithm>
#include <cmath>

namespace show {

namespace {

// The output ring holds two seconds; moving further than that in one step
// would let the device pass blocks that were never refilled.
constexpr std::uint64_t longestStepFrames = OfflineShow::audioRate / 2;

} // namespace

OfflineShow::OfflineShow(int frameWidth, int frameHeight, int samples)
    : frameWidth_(frameWidth), frameHeight_(frameHeight), requestedSamples_(samples)
{
}

int OfflineShow::samples() { return demo_ && demo_->display() ? demo_->display()->display().samples() : 0; }

OfflineShow::~OfflineShow()
{
    // It also goes before the song is stopped and the display released.
    readback_.reset(); // its buffers go while the context is there
    if (demo_) {
        demo_->player().stop();
        demo_->releaseDisplay();
    }
}

bool OfflineShow::open(std::string& error)
{
    // The raw pointers are taken before ownership moves, into the player and then into the demo,
    // which keeps both alive while demo_ does.
    auto device = std::make_unique<platform::OfflineAudioDevice>();
    device_ = device.get();
    auto player = std::make_unique<MusicSongPlayer>(std::move(device));
    player_ = player.get();

    app::DemoParts parts;
    parts.display = platform::createHeadlessDisplay(frameWidth_, frameHeight_);
    parts.display->requestSamples(requestedSamples_);
    parts.player = std::move(player);
    parts.timeline = show::timeline;
    parts.scenes = createShowScenes();
    parts.songBlob = data::embeddedSongBlob;
    demo_ = std::make_unique<app::Demo>("Over the dunes", frameWidth_, frameHeight_, 32, false, std::move(parts));
    if (demo_->display() == nullptr) {
        error = "no headless OpenGL display (EGL with Mesa) could be opened";
        // Reset so that samples() and the destructor see no demo.
        demo_.reset();
        return false;
    }
    demo_->startup();
    if (!demo_->startMusic()) {
        error = "the embedded song did not start";
        return false;
    }
    return true;
}

void OfflineShow::seek(double seconds)
{
    // The position is counted in audio frames, rounded, with negative times clamped to 0. A target
    // at or before playedFrames_ skips the loop, so the song never goes back.
    const std::uint64_t target = std::uint64_t(std::llround(std::max(0.0, seconds) * audioRate));
    // Each step moves at most half a second of frames: a two-second seek at that limit takes four
    // steps, with the player serviced after each one.
    while (playedFrames_ < target) {
        playedFrames_ = std::min(target, playedFrames_ + longestStepFrames);
        // Four bytes per frame, since each frame is 16-bit stereo.
        device_->setPlayedBytes(playedFrames_ * 4);
        player_->player().service();
    }
}

int OfflineShow::order() { return player_->currentOrder(); }
int OfflineShow::row() { return player_->currentRow(); }

int OfflineShow::drawFrame(double seconds)
{
    seek(seconds);
    // Order and row are read only after the seek, so the scene is chosen from the position heard
    // at that time.
    return drawFrameAt(seconds, order(), row());
}

int OfflineShow::drawFrameAt(double seconds, int order, int row)
{
    return demo_->drawFrame(static_cast<float>(seconds), order, row, row);
}

bool OfflineShow::readFrame(std::uint8_t* rgb)
{
    return demo_->display()->display().readPixels(rgb, frameWidth_, frameHeight_);
}

bool OfflineShow::startReadFrame()
{
    if (!demo_ || demo_->display() == nullptr)
        return false;
    // The readback is built once and then reused for every later frame.
    if (!readback_)
        readback_ = std::make_unique<FrameReadback>(frameWidth_, frameHeight_);
    return readback_->start();
}

// False before any transfer has been started.
bool OfflineShow::takeFrame(std::uint8_t* rgb) { return readback_ && readback_->take(rgb); }

bool OfflineShow::readsThroughPixelBuffers() const { return readback_ && readback_->buffered(); }

} // namespace show
