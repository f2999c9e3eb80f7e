#pragma once
// The show on the headless display with a simulated clock: the same start-up
// as the demo, then frames drawn at times the caller chooses, with the song
// position a listener would hear at that time (the offline audio device's
// play position is set to time x app::outputRate frames before each frame).

#include "app/Demo.h"
#include "app/OutputRate.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {
class OfflineAudioDevice;
}

namespace show {

class FrameReadback;
class MusicSongPlayer;

class OfflineShow {
public:
    // The show's own size, where its frames are pinned byte for byte.
    static constexpr int width = 640;
    static constexpr int height = 480;
    static constexpr int audioRate = app::outputRate;

    // Frames of frameWidth x frameHeight pixels, the show drawn at that
    // resolution in the largest 4:3 picture they hold (black bars beside
    // it); samples per pixel for multisampling (0: none).
    explicit OfflineShow(int frameWidth = width, int frameHeight = height, int samples = 0);
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }
    // The samples per pixel the headless display gave (after open).
    int samples();
    ~OfflineShow();

    // Builds every scene behind the (unseen) loading bar and starts the
    // embedded song at time 0. False with a reason when no headless display
    // or song is to be had.
    bool open(std::string& error);

    // Moves the audible position forward to time seconds; earlier times
    // are ignored (the song does not run backwards).
    void seek(double seconds);
    int order();
    int row();

    // Draws the scheduled scene at time with the current position (or the
    // given one); returns the scene index, or endOfShow without drawing.
    int drawFrame(double seconds);
    int drawFrameAt(double seconds, int order, int row);
    // The lead-in of a show started at a later moment, drawn unseen as the
    // program draws it.
    bool leadIn(std::span<const app::ShowMoment> moments) { return demo_->leadIn(moments); }
    // Every scene back to before its first frame, as a seek does.
    void rewindScenes() { demo_->rewindScenes(); }

    // The frame just drawn: frameWidth x frameHeight x 3 bytes, RGB, top row first.
    bool readFrame(std::uint8_t* rgb);

    // The same one frame behind (FrameReadback): startReadFrame after
    // drawing a frame starts its transfer; takeFrame gives the oldest frame
    // started and not yet taken. At most two are in flight.
    bool startReadFrame();
    bool takeFrame(std::uint8_t* rgb);
    // Whether those transfers go through pixel-pack buffers.
    bool readsThroughPixelBuffers() const;

    // The live show's step-down (app::StepDown) for what the caller draws
    // from now on, fed with the caller's own clock after each frame; the
    // size the picture is drawn at.
    void enableStepDown(int floorHeight) { demo_->enableStepDown(floorHeight); }
    void stepDownAfterFrame(double seconds) { demo_->stepDownAfterFrame(seconds); }
    const app::Picture& picture() { return demo_->display()->picture(); }

    // The player's output: the ring of 16-bit stereo frames and its layout.
    MusicSongPlayer& player() { return *player_; }

private:
    std::unique_ptr<app::Demo> demo_;
    std::unique_ptr<FrameReadback> readback_; // made on the first startReadFrame
    MusicSongPlayer* player_ = nullptr;
    platform::OfflineAudioDevice* device_ = nullptr;
    std::uint64_t playedFrames_ = 0;
    int frameWidth_;
    int frameHeight_;
    int requestedSamples_;
};

} // namespace show
