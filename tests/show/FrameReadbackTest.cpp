// Reading frames back one frame behind (through pixel-pack buffers where the
// GL has them) gives each frame's bytes exactly as the plain read does, in
// the order the frames were drawn, and refuses a third frame in flight.

#include "show/OfflineShow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using show::OfflineShow;

TEST(FrameReadback, OneFrameBehindGivesThePlainReadsBytes)
{
    OfflineShow show;
    std::string error;
    ASSERT_TRUE(show.open(error)) << error;
    const std::size_t bytes = std::size_t(OfflineShow::width) * OfflineShow::height * 3;

    // Three moments far apart in scene 1: every frame differs from the last.
    const double times[] = {0.5, 3.0, 7.5};
    std::vector<std::vector<std::uint8_t>> plain;
    for (const double t : times) {
        show.drawFrame(t);
        plain.emplace_back(bytes);
        ASSERT_TRUE(show.readFrame(plain.back().data()));
        ASSERT_TRUE(show.startReadFrame());
        if (plain.size() == 2) {
            EXPECT_FALSE(show.startReadFrame()) << "a third frame in flight";
        }
        if (plain.size() >= 2) {
            std::vector<std::uint8_t> behind(bytes);
            ASSERT_TRUE(show.takeFrame(behind.data()));
            EXPECT_TRUE(behind == plain[plain.size() - 2]) << "frame at " << times[plain.size() - 2] << " s";
        }
    }
    ASSERT_NE(plain[0], plain[1]);
    std::vector<std::uint8_t> last(bytes);
    ASSERT_TRUE(show.takeFrame(last.data()));
    EXPECT_TRUE(last == plain.back());
    EXPECT_FALSE(show.takeFrame(last.data())) << "nothing left in flight";
    std::printf("read back through %s\n", show.readsThroughPixelBuffers() ? "pixel-pack buffers" : "glReadPixels");
}
