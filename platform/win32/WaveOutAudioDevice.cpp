// The default wave device through waveOut: the ring is handed over as one
// header that loops for ever, and the position is asked for in bytes.

#include "platform/AudioDevice.h"

#include "platform/win32/Windows.h"

#include <mmsystem.h>

#include <mutex>

namespace platform {

namespace {

class WaveOutAudioDevice final : public AudioDevice {
public:
    ~WaveOutAudioDevice() override { close(); }

    bool open(int rate) override
    {
        close();
        if (rate <= 0)
            return false;
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = DWORD(rate);
        format.nAvgBytesPerSec = DWORD(rate) * 4;
        format.nBlockAlign = 4;
        format.wBitsPerSample = 16;
        format.cbSize = 0;
        HWAVEOUT device = nullptr;
        if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            return false;
        device_ = device;
        return true;
    }

    bool playLooping(std::int16_t* ring, std::size_t frames) override
    {
        if (device_ == nullptr || ring == nullptr || frames == 0 || frames > maxRingFrames)
            return false;
        reset();
        header_ = WAVEHDR{};
        // One looping header: the driver reads the ring itself, and nothing
        // of ours runs behind it to clear what it has played. A writer held
        // up for a whole lap lets the lap before be heard again.
        header_.lpData = reinterpret_cast<LPSTR>(ring);
        header_.dwBufferLength = DWORD(frames * 4);
        header_.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
        header_.dwLoops = 0xFFFFFFFF;
        if (waveOutPrepareHeader(device_, &header_, sizeof header_) != MMSYSERR_NOERROR)
            return false;
        prepared_ = true;
        return waveOutWrite(device_, &header_, sizeof header_) == MMSYSERR_NOERROR;
    }

    std::uint64_t playedBytes() override
    {
        std::lock_guard<std::mutex> lock(positionLock_);
        if (device_ == nullptr)
            return 0;
        MMTIME time{};
        time.wType = TIME_BYTES;
        if (waveOutGetPosition(device_, &time, sizeof time) != MMSYSERR_NOERROR)
            return playedBytes_;
        // A driver may answer in another unit than the one asked for.
        std::uint32_t bytes = 0;
        if (time.wType == TIME_BYTES)
            bytes = time.u.cb;
        else if (time.wType == TIME_SAMPLES)
            bytes = time.u.sample * 4;
        else
            return playedBytes_;
        // The device counts in 32 bits; the interface counts on past 4 GiB.
        playedBytes_ += std::uint32_t(bytes - lastDeviceBytes_);
        lastDeviceBytes_ = bytes;
        return playedBytes_;
    }

    void reset() override
    {
        if (device_ == nullptr)
            return;
        // The device gives the header back before it may be unprepared.
        waveOutReset(device_);
        if (prepared_) {
            waveOutUnprepareHeader(device_, &header_, sizeof header_);
            prepared_ = false;
        }
        std::lock_guard<std::mutex> lock(positionLock_);
        playedBytes_ = 0;
        lastDeviceBytes_ = 0;
    }

    void close() override
    {
        if (device_ == nullptr)
            return;
        reset();
        waveOutClose(device_);
        device_ = nullptr;
    }

private:
    // One header describes the ring: its length must fit the 32-bit field.
    static constexpr std::size_t maxRingFrames = 0xFFFFFFFFu / 4;

    HWAVEOUT device_ = nullptr;
    WAVEHDR header_{};
    bool prepared_ = false;
    // The position is read by the output thread and cleared by the caller's.
    std::mutex positionLock_;
    std::uint64_t playedBytes_ = 0;
    std::uint32_t lastDeviceBytes_ = 0;
};

} // namespace

std::unique_ptr<AudioDevice> createSystemAudioDevice(void (*)(void* user), void*)
{
    return std::make_unique<WaveOutAudioDevice>();
}

} // namespace platform
