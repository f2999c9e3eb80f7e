#pragma once
// The software mixer: voices into single-precision stereo frames, with
// linear interpolation and click-free volume ramps, then 16-bit conversion.

#include "music/MixVoice.h"

#include <cstdint>

namespace music {

struct RampSettings {
    std::int32_t length = 0; // frames: (rate x 128) / 44100
    float reciprocal = 0.0f; // 1 / length
};
RampSettings rampSettingsFor(int rate);

// Adds frames of every voice with a sample to destination (left, right
// interleaved). Runs end at the next loop boundary, found by one division,
// and where a volume ramp ends.
// Voices whose bit in heardVoices is clear go to elsewhere instead (they
// play on, as they would be heard, only into a buffer nobody hears).
constexpr std::uint32_t allVoicesHeard = 0xFFFFFFFFu;
static_assert(voiceCount <= 32, "a voice a bit");
void mixChunk(MixVoices& voices, float* destination, int frames, const RampSettings& ramp,
              std::uint32_t heardVoices = allVoicesHeard, float* elsewhere = nullptr);

// Rounds to the nearest integer (ties to even) and clamps to 16 bits.
void convertBlock(const float* mix, std::int16_t* output, int frames);

} // namespace music
