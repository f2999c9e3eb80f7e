#pragma once
// One of the mixer's 32 voices. The sequencer writes it (applyToVoice), the
// mixer plays it. Voice i is driven by song channel i.

#include <array>
#include <cstdint>

namespace music {

struct XmSample;

constexpr int voiceCount = 32;

enum class VoiceDirection : std::uint8_t { forward = 1, backward = 2 };

struct MixVoice {
    std::int32_t volume = 0;             // final volume, 0..127 normally
    std::int32_t pan = 0;                // final pan, 0 = left only .. 255 = right only
    std::int32_t frequency = 0;          // Hz
    std::int32_t pendingStartOffset = 0; // frames, taken by the next trigger (effect 9xx)
    const XmSample* sample = nullptr;    // none: silent

    std::int32_t leftTarget = 0; // 0..127 normally
    std::int32_t rightTarget = 0;
    std::uint64_t position32_32 = 0;
    std::uint64_t step32_32 = std::uint64_t(1) << 32;
    VoiceDirection direction = VoiceDirection::forward;

    // Click-free volume changes: the ramp runs from current to target.
    std::int32_t lastLeftTarget = 0;
    std::int32_t lastRightTarget = 0;
    std::int32_t currentLeft8_8 = 0;
    std::int32_t currentRight8_8 = 0;
    float leftRampStep = 0.0f; // units of 1/255 of full volume per frame
    float rightRampStep = 0.0f;
    std::int32_t rampFramesRemaining = 0;
};

using MixVoices = std::array<MixVoice, voiceCount>;

// Every voice silent, step 1.0.
inline void clearVoices(MixVoices& voices) { voices.fill(MixVoice{}); }

} // namespace music
