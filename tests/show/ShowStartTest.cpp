// A show started at a later moment (overthedunes --from T) against what
// `dunes frame --time T` draws: the same lead-in frames with the same song
// positions, and, although the program draws them unseen through a
// one-pixel scissor, the same picture at T.

#include "show/ShowStart.h"
#include "app/LeadIn.h"
#include "app/OutputRate.h"
#include "show/OfflineShow.h"
#include "show/ShowTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

using namespace show;

namespace {

// The moments `dunes frame` draws up to time: positions from the offline
// show's clock, the lead-in from the scene's own first frame.
std::vector<app::ShowMoment> dunesFrameMoments(OfflineShow& offline, double time)
{
    std::vector<app::ShowMoment> moments;
    for (double t : app::leadInTimes(time, app::leadInFrameRate)) {
        offline.seek(t);
        moments.push_back({t, offline.order(), offline.row()});
    }
    moments.erase(moments.begin(), moments.begin() + std::ptrdiff_t(app::sceneStartMoment(show::timeline, moments)));
    return moments;
}

std::vector<std::uint8_t> frame(OfflineShow& offline)
{
    std::vector<std::uint8_t> rgb(std::size_t(OfflineShow::width) * OfflineShow::height * 3);
    EXPECT_TRUE(offline.readFrame(rgb.data()));
    return rgb;
}

// Scene 1 from its start, scene 2 with its beat (decays timed by the frames),
// scene 3, and scene 4 with its swell.
constexpr double moments[] = {0.5, 16.0, 30.0, 43.37};

} // namespace

TEST(ShowStart, LeadInAndPictureAreThoseOfDunesFrame)
{
    for (const double time : moments) {
        ShowStart start;
        std::string error;
        ASSERT_TRUE(planShowStart(time, start, error)) << error;
        EXPECT_EQ(start.time, time);
        EXPECT_EQ(start.songFrame, std::llround(time * app::outputRate));

        // As dunes frame draws it: every lead-in frame shown, then the moment.
        OfflineShow drawn;
        ASSERT_TRUE(drawn.open(error)) << error;
        const std::vector<app::ShowMoment> reference = dunesFrameMoments(drawn, time);
        ASSERT_EQ(start.leadIn.size() + 1, reference.size()) << time;
        for (std::size_t k = 0; k < start.leadIn.size(); ++k) {
            EXPECT_EQ(start.leadIn[k].time, reference[k].time) << time << " s, frame " << k;
            EXPECT_EQ(start.leadIn[k].order, reference[k].order) << time << " s, frame " << k;
            EXPECT_EQ(start.leadIn[k].row, reference[k].row) << time << " s, frame " << k;
        }
        for (const app::ShowMoment& m : reference)
            drawn.drawFrameAt(m.time, m.order, m.row);
        const std::vector<std::uint8_t> expected = frame(drawn);

        // As the program starts: the lead-in unseen, then the first frame.
        OfflineShow started;
        ASSERT_TRUE(started.open(error)) << error;
        ASSERT_TRUE(started.leadIn(start.leadIn));
        const app::ShowMoment& at = reference.back();
        started.drawFrameAt(at.time, at.order, at.row);
        EXPECT_TRUE(frame(started) == expected) << "the picture at " << time << " s differs";
    }
}

// The timeline's end in seconds is where the song's position reaches the
// end: a block (20 ms) before it the show still plays.
TEST(ShowStart, RefusesTheTimelinesEndAndAnyMomentAfterIt)
{
    const double lastBlock = double(show::blockFrames) / app::outputRate;
    ShowStart start;
    std::string error;
    for (const double time : {show::showEndSeconds, show::showEndSeconds + 0.5}) {
        EXPECT_FALSE(planShowStart(time, start, error)) << time;
        char expected[80];
        std::snprintf(expected, sizeof expected, "ended by then (at %.3f s, order %d, row %d)", show::showEndSeconds,
                      show::showEndOrder, show::showEndRow);
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
    EXPECT_TRUE(planShowStart(show::showEndSeconds - lastBlock, start, error)) << error;
}

// The row playing at a frame against the row recorded at its block's end:
// the same at every block's last frame; at its first frame the row the
// block ends on or the one before, never later; and some rows begin inside
// their block, where the sound's drum hit is (the bulb's first stab, order
// 1 row 48, a little over 12 ms in): there the row playing changes at the
// row's own first frame, as the song's clock has it.
TEST(ShowStart, TheRowPlayingStartsWithinTheBlockThatEndsOnIt)
{
    HeardPositions positions;
    std::string error;
    ASSERT_TRUE(positions.find(error)) << error;
    const double frame = 1.0 / app::outputRate;
    const double block = double(show::blockFrames) * frame;
    const auto packed = [](const app::ShowMoment& m) { return m.order * 256 + m.row; };
    int startingInside = 0;
    for (int b = 1; double(b + 1) * block < positions.showEnd(); ++b) {
        const int recorded = packed(positions.at(b * block));
        ASSERT_EQ(packed(positions.playingAt((b + 1) * block - frame)), recorded) << "block " << b;
        const int first = packed(positions.playingAt(b * block));
        ASSERT_TRUE(first == recorded || first == packed(positions.at((b - 1) * block))) << "block " << b;
        startingInside += first != recorded;
    }
    EXPECT_GT(startingInside, 100);
    const std::int64_t stab = show::frameOfRow(1, 48);
    ASSERT_NE(stab % show::blockFrames, 0);
    EXPECT_EQ(packed(positions.at(double(stab / show::blockFrames) * block)), 256 + 48);
    EXPECT_EQ(packed(positions.playingAt(double(stab - 1) * frame)), 256 + 47);
    EXPECT_EQ(packed(positions.playingAt(double(stab) * frame)), 256 + 48);
}

// A seek in a show that has played elsewhere (scenes rewound, the scene of
// the moment led in again) lands on the picture of a show begun at that
// moment: nothing of the frames played before is left in any scene, nor in
// the GL state another scene leaves. One moment per scene of the timeline,
// in order, so that one fresh show draws every expected picture; the
// seeking show plays the whole show first, then goes to every moment from
// a scene other than its own predecessor.
//
// Once scene 4 has drawn its sky (a second perspective on the model-view),
// llvmpipe keeps something of it that no GL query shows: scene 3 drawn
// afterwards differs from a fresh show's in a dozen bytes, each by one
// level. Any state a scene failed to forget (a beat, a flash, a start time,
// the shake's random sequence, a clear colour) moves far more than that.
TEST(ShowStart, ASeekAfterPlayingElsewhereLandsOnTheFreshPicture)
{
    HeardPositions positions;
    std::string error;
    ASSERT_TRUE(positions.find(error)) << error;
    // Scene 1 after the bulb's stabs (its line flash decaying), scene 2 with
    // its beat and shake (drawn from the shared random sequence), scene 4
    // with its swell, scene 6 after its flash; the others mid-way, as is a
    // scene none of these falls in.
    const double telling[] = {13.5, 16.0, 30.0, 43.37, 75.0, 90.0, 100.0, 113.0};
    std::vector<double> times;
    for (int scene = 0; scene < sceneCount; ++scene) {
        const double from = positions.sceneStart(scene);
        const double to = scene + 1 < sceneCount ? positions.sceneStart(scene + 1) : positions.showEnd();
        const double* in = std::find_if(std::begin(telling), std::end(telling),
                                        [&](double time) { return time >= from && time < to; });
        times.push_back(in != std::end(telling) ? *in : (from + to) / 2.0);
    }
    std::vector<ShowStart> starts(times.size());
    for (std::size_t k = 0; k < times.size(); ++k)
        ASSERT_TRUE(planShowStart(positions, times[k], starts[k], error)) << error;

    OfflineShow fresh;
    ASSERT_TRUE(fresh.open(error)) << error;
    std::vector<std::vector<std::uint8_t>> expected;
    for (const ShowStart& start : starts) {
        ASSERT_TRUE(fresh.leadIn(start.leadIn));
        fresh.drawFrameAt(start.moment.time, start.moment.order, start.moment.row);
        expected.push_back(frame(fresh));
    }

    OfflineShow seeking;
    ASSERT_TRUE(seeking.open(error)) << error;
    for (double t = 0.0; t < positions.showEnd(); t += 0.5) {
        const app::ShowMoment heard = positions.at(t);
        seeking.drawFrameAt(t, heard.order, heard.row);
    }
    // Every moment from the one after it, then every moment again in steps
    // of three scenes or more, a step that visits them all.
    const std::size_t count = times.size();
    std::size_t step = 3;
    while (std::gcd(step, count) != 1)
        ++step;
    std::vector<std::size_t> visits;
    for (std::size_t k = count; k-- > 0;)
        visits.push_back(k);
    for (std::size_t j = 1; j <= count; ++j)
        visits.push_back(j * step % count);
    for (const std::size_t k : visits) {
        seeking.rewindScenes();
        ASSERT_TRUE(seeking.leadIn(starts[k].leadIn));
        seeking.drawFrameAt(starts[k].moment.time, starts[k].moment.order, starts[k].moment.row);
        const std::vector<std::uint8_t> seen = frame(seeking);
        int differing = 0;
        int largest = 0;
        for (std::size_t b = 0; b < seen.size(); ++b) {
            const int d = std::abs(int(seen[b]) - int(expected[k][b]));
            differing += d != 0;
            largest = std::max(largest, d);
        }
        EXPECT_TRUE(differing <= 64 && largest <= 1) << "the picture after a seek to " << times[k] << " s differs in "
                                                     << differing << " bytes, by up to " << largest;
    }
}
