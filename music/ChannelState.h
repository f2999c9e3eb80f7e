#pragma once
// The sequencer's state of one song channel. All zero at the start of
// playback; channel i drives mixer voice i.

#include "music/Envelope.h"

#include <cstdint>

namespace music {

namespace updateFlag {
constexpr std::uint8_t frequency = 1;
constexpr std::uint8_t volume = 2;
constexpr std::uint8_t panning = 4;
constexpr std::uint8_t trigger = 8;
constexpr std::uint8_t stop = 32;
} // namespace updateFlag

struct ChannelState {
    std::uint8_t note = 0;       // 0..95: pattern note - 1
    std::uint8_t instrument = 0; // 0-based
    std::uint8_t realNote = 0;   // note + relative note - 1, modulo 256
    std::uint8_t updateFlags = 0;

    std::int32_t period = 0;       // playing period
    std::int32_t notePeriod = 0;   // period of the last note read
    std::int32_t volume = 0;       // 0..64 normally
    std::int32_t panning = 0;      // 0..255 normally
    std::int32_t tremoloDelta = 0; // added to the volume when it is computed
    std::int32_t vibratoDelta = 0; // period offset when the frequency is computed

    EnvelopeState volumeEnvelope;
    EnvelopeState panningEnvelope;
    std::int32_t fadeoutVolume = 0; // 65536 = full
    std::uint8_t keyOff = 0;
    std::int32_t autoVibratoPhase = 0; // 0..255
    std::int32_t autoVibratoSweep = 0;
    std::uint8_t lastEffect = 0;
    std::int32_t heardGlobalVolume = 0; // the global volume the voice's volume was last computed with

    // Effect memories: the last non-zero parameter of each command.
    std::uint8_t sampleOffsetMemory = 0;
    std::uint8_t portamentoUpMemory = 0;
    std::uint8_t portamentoDownMemory = 0;
    std::uint8_t extraFineUpMemory = 0;
    std::uint8_t extraFineDownMemory = 0;
    std::uint8_t fineUpMemory = 0;
    std::uint8_t fineDownMemory = 0;
    std::uint8_t volumeSlideMemory = 0;
    std::uint8_t fineVolumeMemory = 0;
    std::uint8_t panningSlideMemory = 0;
    std::uint8_t retrigVolumeType = 0;
    std::uint8_t retrigInterval = 0;
    std::int32_t tonePortamentoTarget = 0;
    std::int32_t tonePortamentoSpeed = 0;
    std::int8_t vibratoPhase = 0; // -32..31
    std::uint8_t vibratoSpeed = 0;
    std::uint8_t vibratoDepth = 0;
    std::int8_t tremoloPhase = 0; // -32..31
    std::uint8_t tremoloSpeed = 0;
    std::uint8_t tremoloDepth = 0;
    std::uint8_t waveControl = 0; // low nibble vibrato waveform, high nibble tremolo waveform
    std::uint8_t tremorOnTicks = 0;
    std::uint8_t tremorOffTicks = 0;
    std::uint8_t tremorCounter = 0;
    bool tremorSilent = false;       // the last tremor tick was an off tick
    std::int32_t patternLoopRow = 0; // patterns run to 65,535 rows
    std::uint8_t patternLoopCount = 0;
};

} // namespace music
