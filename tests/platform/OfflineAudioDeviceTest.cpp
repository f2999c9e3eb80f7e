#include "platform/AudioDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// The played span of the ring is cleared, wrapping at its end, and nothing
// else: the writer's frames ahead of the position must survive.
TEST(OfflineAudioDevice, ClearsExactlyTheFramesPlayed)
{
    constexpr std::size_t ringFrames = 8;
    struct Case {
        std::uint64_t fromFrame;
        std::uint64_t toFrame;
        std::array<bool, ringFrames> cleared;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},   // no move
        {0, 3, {1, 1, 1, 0, 0, 0, 0, 0}},   // within the ring
        {2, 8, {0, 0, 1, 1, 1, 1, 1, 1}},   // up to its end exactly
        {6, 10, {1, 1, 0, 0, 0, 0, 1, 1}},  // over its end
        {13, 18, {1, 1, 0, 0, 0, 1, 1, 1}}, // a later lap, over the end
        {3, 11, {1, 1, 1, 1, 1, 1, 1, 1}},  // a whole lap
        {3, 40, {1, 1, 1, 1, 1, 1, 1, 1}},  // several laps
        {5, 2, {0, 0, 0, 0, 0, 0, 0, 0}},   // back: nothing played
    };
    for (const Case& c : cases) {
        std::array<std::int16_t, 2 * ringFrames> ring{};
        platform::OfflineAudioDevice device;
        ASSERT_TRUE(device.open(44000));
        ASSERT_TRUE(device.playLooping(ring.data(), ringFrames));
        device.setPlayedBytes(c.fromFrame * 4);
        for (std::size_t i = 0; i < ring.size(); ++i)
            ring[i] = std::int16_t(i + 1);
        device.setPlayedBytes(c.toFrame * 4);
        EXPECT_EQ(device.playedBytes(), c.toFrame * 4);
        for (std::size_t f = 0; f < ringFrames; ++f) {
            const bool cleared = ring[2 * f] == 0 && ring[2 * f + 1] == 0;
            const bool kept = ring[2 * f] == std::int16_t(2 * f + 1) && ring[2 * f + 1] == std::int16_t(2 * f + 2);
            EXPECT_TRUE(c.cleared[f] ? cleared : kept)
                << "frames " << c.fromFrame << " to " << c.toFrame << ", ring frame " << f;
        }
    }
}

} // namespace
