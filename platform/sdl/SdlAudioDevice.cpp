#include "platform/AudioDevice.h"

#include <SDL.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// ALSA's own error handler writes every step of a failed device lookup to
// stderr ("ALSA lib confmisc.c:855:(parse_card) cannot find card '0'" and
// seven more lines) before SDL can tell the player that no device opened;
// the player then plays silently, and the show says so in one line of its
// own. SDL loads ALSA at run time and so does this: the handler is set on
// the very library SDL will use, and a system without ALSA needs nothing.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietenAlsa()
{
    static bool quietened = false;
    if (quietened)
        return;
    quietened = true;
    // Kept loaded: the handler must outlive every use SDL makes of it.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr)
        return;
    if (auto setHandler = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(&ignoreAlsaError);
}

// Small, so that what the callback has taken is close to what is audible.
constexpr Uint16 callbackFrames = 512;
constexpr Uint16 maxCallbackFrames = 8192;

class SdlAudioDevice : public AudioDevice {
public:
    ~SdlAudioDevice() override { close(); }

    bool open(int rate) override
    {
        close();
        quietenAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        subsystemStarted_ = true;
        SDL_AudioSpec wanted{};
        wanted.freq = rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = pieceFrames_;
        wanted.callback = &SdlAudioDevice::callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device_ == 0) {
            close();
            return false;
        }
        heldFrames_ = obtained.samples;
        return true;
    }

    bool playLooping(std::int16_t* ring, std::size_t frames) override
    {
        if (device_ == 0 || frames == 0)
            return false;
        SDL_LockAudioDevice(device_);
        ring_ = ring;
        ringFrames_ = frames;
        cursor_ = 0;
        consumedFrames_ = 0;
        SDL_UnlockAudioDevice(device_);
        playing_ = true;
        SDL_PauseAudioDevice(device_, held_ ? 1 : 0);
        return true;
    }

    // SDL's own pause: its thread plays silence without calling back, so
    // the position stands and the ring waits where it was.
    bool hold(bool held) override
    {
        held_ = held;
        if (device_ != 0 && playing_)
            SDL_PauseAudioDevice(device_, held ? 1 : 0);
        return true;
    }

    void setGain(float gain) override { gain_.store(gain, std::memory_order_relaxed); }

    // SDL asks for a power of two.
    void preferPieceFrames(int frames) override
    {
        Uint16 piece = callbackFrames;
        while (piece < maxCallbackFrames && piece * 2 <= frames)
            piece = Uint16(piece * 2);
        pieceFrames_ = piece;
    }

    std::uint64_t playedBytes() override
    {
        const std::uint64_t consumed = consumedFrames_.load(std::memory_order_acquire);
        return (consumed > heldFrames_ ? consumed - heldFrames_ : 0) * 4;
    }

    // A callback may be copying its piece past what it has counted: that
    // piece counts as read.
    std::uint64_t readBytes() override { return (consumedFrames_.load() + heldFrames_) * 4; }

    void handOver() override { handOvers_.fetch_add(1, std::memory_order_release); }

    void reset() override
    {
        if (device_ == 0)
            return;
        SDL_PauseAudioDevice(device_, 1);
        playing_ = false;
        SDL_LockAudioDevice(device_);
        ring_ = nullptr;
        ringFrames_ = 0;
        cursor_ = 0;
        consumedFrames_ = 0;
        SDL_UnlockAudioDevice(device_);
    }

    void close() override
    {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
        if (subsystemStarted_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystemStarted_ = false;
        }
        ring_ = nullptr;
    }

private:
    static void callback(void* user, Uint8* stream, int bytes)
    {
        auto* self = static_cast<SdlAudioDevice*>(user);
        auto* out = reinterpret_cast<std::int16_t*>(stream);
        std::int16_t* const first = out;
        std::size_t frames = std::size_t(bytes) / 4;
        if (self->ring_ == nullptr) {
            std::memset(stream, 0, std::size_t(bytes));
            return;
        }
        // What the writer handed over before now is what is copied here.
        self->handOvers_.load(std::memory_order_acquire);
        const std::size_t taken = frames;
        while (frames > 0) {
            const std::size_t run = std::min(frames, self->ringFrames_ - self->cursor_);
            std::memcpy(out, self->ring_ + 2 * self->cursor_, run * 4);
            // Played: should the writer fall a lap behind, this part comes
            // round again as silence rather than as music already heard.
            std::memset(self->ring_ + 2 * self->cursor_, 0, run * 4);
            out += 2 * run;
            frames -= run;
            self->cursor_ = (self->cursor_ + run) % self->ringFrames_;
        }
        // After the mix: at full gain the samples stay exactly as mixed.
        if (const float gain = self->gain_.load(std::memory_order_relaxed); gain != 1.0f) {
            for (std::size_t i = 0; i < 2 * taken; ++i)
                first[i] = static_cast<std::int16_t>(std::clamp(std::lround(float(first[i]) * gain), -32768L, 32767L));
        }
        // Counted only once copied: the writer refills whatever lies behind
        // this count.
        const std::uint64_t consumed = self->consumedFrames_.fetch_add(taken) + taken; // see signalRead
        self->signalRead((consumed + self->heldFrames_) * 4);
    }

    SDL_AudioDeviceID device_ = 0;
    bool subsystemStarted_ = false;
    bool held_ = false;    // kept across reset and playLooping
    bool playing_ = false; // between playLooping and reset
    std::atomic<float> gain_{1.0f};
    Uint16 pieceFrames_ = callbackFrames;
    std::uint64_t heldFrames_ = 0;
    // Touched by the callback under SDL's device lock.
    std::int16_t* ring_ = nullptr;
    std::size_t ringFrames_ = 0;
    std::size_t cursor_ = 0;
    // The two sides of the hand-over with the ring's writer: what the
    // callback has copied, and how often the writer has handed blocks over.
    std::atomic<std::uint64_t> consumedFrames_{0};
    std::atomic<std::uint64_t> handOvers_{0};
};

} // namespace

std::unique_ptr<AudioDevice> createSystemAudioDevice(void (*)(void* user), void*)
{
    return std::make_unique<SdlAudioDevice>();
}

} // namespace platform
