/*
 * Plays sound through the page: each method of the device forwards to a function the page
 * supplies, and playLooping hands the page the ring of 16-bit samples along with the refill
 * callback and user pointer given at construction. A playing flag, set by playLooping and cleared
 * by reset, close or destruction, keeps the played count at 0 while nothing plays. In the browser,
 * the system device is this page device.
 */
#include "platform/AudioDevice.h"

extern "C" {
int dunes_audioOpen(int rate);
void dunes_audioPlay(const std::int16_t* ring, int frames, void (*refill)(void*), void* user);
double dunes_audioPlayedFrames(void);
void dunes_audioPump(void);
void dunes_audioHold(int held);
void dunes_audioStop(void);
}

namespace platform {

namespace {

class WebAudioDevice final : public PageAudioDevice {
public:
    WebAudioDevice(void (*refill)(void*), void* user) : refill_(refill), user_(user) {}
    ~WebAudioDevice() override { close(); }

    bool open(int rate) override { return dunes_audioOpen(rate) != 0; }

    bool playLooping(std::int16_t* ring, std::size_t frames) override
    {
        // A null ring or zero frames starts nothing and leaves the playing flag as it was.
        if (ring == nullptr || frames == 0)
            return false;
        dunes_audioPlay(ring, int(frames), refill_, user_);
        playing_ = true;
        return true;
    }

    // Counts 4 bytes a frame: 1000 frames played report 4000 bytes.
    std::uint64_t playedBytes() override { return playing_ ? std::uint64_t(dunes_audioPlayedFrames()) * 4 : 0; }

    void pump() override { dunes_audioPump(); }

    // The page's clock stands still while held: the position waits.
    bool hold(bool held) override
    {
        dunes_audioHold(held ? 1 : 0);
        return true;
    }

    void reset() override
    {
        dunes_audioStop();
        playing_ = false;
    }

    void close() override { reset(); }

private:
    void (*refill_)(void*);
    void* user_;
    bool playing_ = false;
};

} // namespace

std::unique_ptr<PageAudioDevice> createPageAudioDevice(void (*refill)(void* user), void* user)
{
    return std::make_unique<WebAudioDevice>(refill, user);
}

std::unique_ptr<AudioDevice> createSystemAudioDevice(void (*refill)(void* user), void* user)
{
    return createPageAudioDevice(refill, user);
}

} // namespace platform
