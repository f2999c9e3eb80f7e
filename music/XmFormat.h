#pragma once
// The bits an XM file stores for its samples and envelopes, as the player's
// loader reads them and the tools' writer (tools/xm) writes them: one
// description of the format, so that the two cannot drift apart. The
// player keeps a sample's loop in a kind of its own (loopKind, XmSong.h);
// loopKindOfType is the one place a stored type becomes that kind.

#include <cstdint>

namespace music {

// A sample header's type byte.
namespace sampleType {
constexpr std::uint8_t forwardLoop = 0x01;
constexpr std::uint8_t pingPongLoop = 0x02;
constexpr std::uint8_t loopBits = forwardLoop | pingPongLoop;
constexpr std::uint8_t sixteenBit = 0x10;
} // namespace sampleType

// An instrument's volume or panning envelope flags.
namespace envelopeFlag {
constexpr std::uint8_t on = 1;
constexpr std::uint8_t sustain = 2;
constexpr std::uint8_t loop = 4;
} // namespace envelopeFlag

// The player's loop kinds: a sample plays once, loops forward, or back and
// forth.
namespace loopKind {
constexpr std::uint8_t none = 1;
constexpr std::uint8_t forward = 2;
constexpr std::uint8_t pingPong = 4;
} // namespace loopKind

// Where both loop bits are set (no tracker writes it), ping-pong wins.
constexpr std::uint8_t loopKindOfType(std::uint8_t type)
{
    if (type & sampleType::pingPongLoop)
        return loopKind::pingPong;
    if (type & sampleType::forwardLoop)
        return loopKind::forward;
    return loopKind::none;
}

} // namespace music
