// The transport over the main loop, with probe scenes that record what they
// are asked to do and a player that records what it is told: what a pause
// holds, what a seek rewinds, leads in and starts again, where the keys'
// steps land, and the gain the volume gives.

#include "show/Transport.h"
#include "app/Demo.h"
#include "app/OutputRate.h"
#include "platform/VirtualKeys.h"
#include "show/ShowStart.h"
#include "show/ShowTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace app;
using namespace show;

namespace {

// The loop's clock, moved only by the tests (milliseconds).
std::int64_t clockNow = 0;
// The loop's frame timer is built over this reader with 1000 ticks a second, so the tests move the
// show's clock only by setting clockNow before a pass.
std::int64_t readClock() { return clockNow; }

// Reports whatever order and row a test sets (passAt copies them from the heard positions) and
// records each start, hold, restart and gain, so the tests can check what the transport told the
// song without any sound being played.
struct RecordingPlayer final : SongPlayer {
    bool open(int) override { return true; }
    bool start(const std::uint8_t*) override { return ++starts > 0; }
    int currentOrder() override { return order; }
    int currentRow() override { return row; }
    void stop() override {}
    // Keeps the latest state but counts only hold(true), so a test can tell whether a seek asked
    // the song to stop.
    bool hold(bool h) override
    {
        held = h;
        holdsAsked += h ? 1 : 0;
        return true;
    }
    // Each frame asked for is kept in order; the seek test compares the last one with llround(time
    // * outputRate).
    bool restartFrom(std::int64_t frame) override
    {
        restarts.push_back(frame);
        return true;
    }
    void setGain(float g) override { gain = g; }

    int order = 0;
    int row = 0;
    int starts = 0;
    bool held = false;
    int holdsAsked = 0; // hold(true) calls
    float gain = 1.0f;
    std::vector<std::int64_t> restarts;
};

// One scene being moved on: which probe it was and the moment it was given.
struct Advance {
    int scene;
    ShowMoment moment;
};

// Every probe appends to the same vector, so advances holds the order in which scenes were moved
// on across the whole show; draws and rewinds are counted per scene.
struct ProbeScene final : Scene {
    ProbeScene(int index, std::vector<Advance>& advances) : index(index), advances(advances) {}
    bool init(SongPosition, float) override { return true; }
    void advance(SongPosition position, float time) override
    {
        // The scene receives time as a float, which is why the tests compare against
        // double(float(t)) rather than the double they asked for.
        advances.push_back({index, {double(time), positionOrder(position), positionRow(position)}});
    }
    bool draw(SongPosition, float time) override
    {
        ++draws;
        lastDrawnTime = time;
        return true;
    }
    void rewind() override { ++rewinds; }
    int index;
    std::vector<Advance>& advances;
    int draws = 0;
    int rewinds = 0;
    float lastDrawnTime = -1.0f;
};

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is reset before the timer is built, so every test starts with the show's clock
        // at 0 ms.
        clockNow = 0;
        DemoParts parts;
        parts.display = platform::createHeadlessDisplay();
        parts.timer = std::make_unique<FrameTimer>(&readClock, 1000);
        auto recording = std::make_unique<RecordingPlayer>();
        player = recording.get();
        parts.player = std::move(recording);
        parts.timeline = show::timeline;
        // The probes are pushed in index order, so scenes[i] and timeline scene i are the same
        // scene; the Demo owns them, and the pointers stay valid only while demo lives.
        for (int i = 0; i < sceneCount; ++i) {
            auto probe = std::make_unique<ProbeScene>(i, advances);
            scenes[std::size_t(i)] = probe.get();
            parts.scenes.push_back(std::move(probe));
        }
        // The recording player ignores the bytes handed to start, so a four-byte blob is enough.
        static const std::uint8_t blob[4] = {};
        parts.songBlob = blob;
        demo = std::make_unique<Demo>("Over the dunes", 640, 480, 32, false, std::move(parts));
        ASSERT_NE(demo->display(), nullptr);
        ASSERT_TRUE(demo->startup());
        // The transport is built over a demo that has already started up, then opened; positions
        // tells passAt which order and row the song plays at any second.
        transport = std::make_unique<Transport>(*demo);
        std::string error;
        ASSERT_TRUE(transport->open(error)) << error;
        ASSERT_TRUE(positions.find(error)) << error;
    }
    void TearDown() override
    {
        // The display is released only when a demo was built.
        if (demo)
            demo->releaseDisplay();
    }

    // One pass of the loop with the player at the position heard at time.
    int passAt(double time)
    {
        const ShowMoment heard = positions.at(time);
        player->order = heard.order;
        player->row = heard.row;
        return demo->runPass();
    }
    int totalDraws() const
    {
        int draws = 0;
        for (const ProbeScene* s : scenes)
            draws += s->draws;
        return draws;
    }

    std::unique_ptr<Demo> demo;
    std::unique_ptr<Transport> transport;
    RecordingPlayer* player = nullptr;
    std::array<ProbeScene*, sceneCount> scenes{};
    std::vector<Advance> advances;
    HeardPositions positions;
};

TEST_F(TransportTest, APauseHoldsPictureSoundAndClockAndPlaysOnFromThere)
{
    std::string error;
    ASSERT_TRUE(transport->begin(20.0, false, error)) << error;
    clockNow = 500;
    // The transport began at 20 s and the clock has run 500 ms, so the scene is moved on to 20.5
    // s.
    passAt(20.5);
    const std::size_t advanced = advances.size();
    ASSERT_FALSE(advances.empty());
    EXPECT_FLOAT_EQ(float(advances.back().moment.time), 20.5f);

    transport->pause();
    EXPECT_TRUE(transport->paused());
    EXPECT_TRUE(player->held);
    const int drawsBefore = totalDraws();
    // Three seconds held: every pass draws the same moment again, moving
    // no scene on.
    for (std::int64_t ms = 600; ms <= 3500; ms += 1000) {
        clockNow = ms;
        passAt(20.5);
        EXPECT_EQ(advances.size(), advanced) << "a scene moved on while paused";
        // Scene index 1 is the one drawn at 20.5 s; it keeps being drawn at the held moment.
        EXPECT_FLOAT_EQ(scenes[1]->lastDrawnTime, 20.5f);
        EXPECT_DOUBLE_EQ(transport->time(), 20.5);
    }
    EXPECT_EQ(totalDraws(), drawsBefore + 3);

    transport->togglePause();
    EXPECT_FALSE(transport->paused());
    EXPECT_FALSE(player->held);
    // The clock runs on from where it stood, not by the time held.
    clockNow += 100;
    passAt(20.6);
    EXPECT_NEAR(advances.back().moment.time, 20.6, 1e-5);
    EXPECT_TRUE(player->restarts.empty()) << "a pause must not start the song again";
}

TEST_F(TransportTest, ASeekRewindsLeadsInAndStartsTheSongAtTheMoment)
{
    std::string error;
    ASSERT_TRUE(transport->begin(50.0, false, error)) << error;
    clockNow = 100;
    // The seeks below all start from a show that has been playing at 50 s, so each one goes
    // backward.
    passAt(50.1);

    for (const double time : {16.0, 43.37, 0.0}) {
        SCOPED_TRACE(time);
        ShowStart plan;
        ASSERT_TRUE(planShowStart(positions, time, plan, error)) << error;
        std::vector<int> rewinds;
        for (const ProbeScene* s : scenes)
            rewinds.push_back(s->rewinds);
        // Cleared so that advances holds only what the seek itself leads in.
        advances.clear();

        const int holdsAsked = player->holdsAsked;
        ASSERT_TRUE(transport->seek(time, error)) << error;
        for (int s = 0; s < sceneCount; ++s)
            EXPECT_EQ(scenes[std::size_t(s)]->rewinds, rewinds[std::size_t(s)] + 1) << "scene " << s + 1;
        EXPECT_EQ(player->restarts.back(), std::llround(time * outputRate));
        // The old sound plays on until the player's restart takes over.
        EXPECT_EQ(player->holdsAsked, holdsAsked);
        EXPECT_FALSE(player->held);
        // The lead-in, in order, then the moment itself on the next pass.
        ASSERT_EQ(advances.size(), plan.leadIn.size());
        for (std::size_t k = 0; k < advances.size(); ++k) {
            EXPECT_EQ(advances[k].moment.time, double(float(plan.leadIn[k].time))) << k;
            EXPECT_EQ(advances[k].moment.row, plan.leadIn[k].row) << k;
        }
        EXPECT_DOUBLE_EQ(transport->time(), time);
        passAt(time);
        ASSERT_FALSE(advances.empty());
        EXPECT_EQ(advances.back().moment.time, double(float(time)));
        // The pass after the seek moves on the scene the timeline chooses for the planned moment.
        EXPECT_EQ(advances.back().scene, show::timeline.chooseScene(plan.moment.order, plan.moment.row));
    }
}

TEST_F(TransportTest, ASeekWhilePausedShowsTheNewMomentAndStaysPaused)
{
    std::string error;
    // Beginning paused holds the song before any pass runs.
    ASSERT_TRUE(transport->begin(30.0, true, error)) << error;
    EXPECT_TRUE(player->held) << "--paused holds the song before it starts";
    passAt(30.0);
    passAt(30.0);
    const std::size_t before = advances.size();
    // From a paused show at 30 s, the seek leads in the scenes for 75 s (so ledIn exceeds before)
    // but neither releases the song nor unpauses.
    ASSERT_TRUE(transport->seek(75.0, error)) << error;
    EXPECT_TRUE(player->held);
    EXPECT_TRUE(transport->paused());
    const std::size_t ledIn = advances.size();
    // The clock jumps 2000 ms, yet the time stays at 75 s because the show is paused.
    clockNow = 2000;
    passAt(75.0);
    passAt(75.0);
    // The moment is moved on to once, then only drawn.
    EXPECT_EQ(advances.size(), ledIn + 1);
    EXPECT_GT(ledIn, before);
    EXPECT_EQ(advances.back().moment.time, double(float(75.0)));
    EXPECT_DOUBLE_EQ(transport->time(), 75.0);
}

TEST_F(TransportTest, RefusedMomentsChangeNothing)
{
    std::string error;
    ASSERT_TRUE(transport->begin(10.0, false, error)) << error;
    const int rewinds = scenes[0]->rewinds;
    // A negative time, the end itself, a time past the end and NaN are all refused, each with a
    // message.
    for (const double time : {-1.0, transport->duration(), 200.0, std::numeric_limits<double>::quiet_NaN()}) {
        error.clear();
        EXPECT_FALSE(transport->seek(time, error)) << time;
        EXPECT_FALSE(error.empty()) << time;
    }
    // A refused seek leaves scenes unrewound, the song not restarted and the time where it was.
    EXPECT_EQ(scenes[0]->rewinds, rewinds);
    EXPECT_TRUE(player->restarts.empty());
    EXPECT_DOUBLE_EQ(transport->time(), 10.0);
}

TEST_F(TransportTest, KeysStepThroughScenesAndSecondsWithinTheShow)
{
    std::string error;
    ASSERT_TRUE(transport->begin(20.0, false, error)) << error;
    // The duration is within 0.02 s of the timeline's end seconds.
    EXPECT_NEAR(transport->duration(), showEndSeconds, 0.02);
    for (int s = 1; s < sceneCount; ++s)
        EXPECT_GT(transport->sceneStart(s), transport->sceneStart(s - 1));

    struct Step {
        ShowControl control;
        double expected; // seconds, or -1 - s for scene s's start
    };
    // From 20 s: Forward 5 s to 25, Back to 20, NextScene to the start of scene index 2 (20 s lies
    // in scene index 1), then back through the scene starts to index 0 and on to 0 s, where Back
    // stops, then 5 s and Start again.
    const Step steps[] = {
        {ShowControl::Forward, 25.0},
        {ShowControl::Back, 20.0},
        {ShowControl::NextScene, -1 - 2},
        {ShowControl::PreviousScene, -1 - 1},
        {ShowControl::PreviousScene, -1 - 0},
        {ShowControl::PreviousScene, 0.0}, // no scene before the first
        {ShowControl::Back, 0.0},          // nor a moment
        {ShowControl::Forward, 5.0},
        {ShowControl::Start, 0.0},
    };
    for (const Step& step : steps) {
        transport->control(step.control);
        const double expected = step.expected >= 0.0 ? step.expected : transport->sceneStart(int(-1 - step.expected));
        EXPECT_DOUBLE_EQ(transport->time(), expected) << int(step.control);
    }
    // More NextScene steps than there are scenes stop at the last scene's start.
    for (int s = 0; s < sceneCount + 2; ++s)
        transport->control(ShowControl::NextScene);
    EXPECT_DOUBLE_EQ(transport->time(), transport->sceneStart(sceneCount - 1));
    // Ten five-second steps would pass the end, but Forward stops at lastMoment, which lies before
    // the refused end.
    for (int s = 0; s < 10; ++s)
        transport->control(ShowControl::Forward);
    EXPECT_DOUBLE_EQ(transport->time(), transport->lastMoment());
    EXPECT_LT(transport->lastMoment(), transport->duration());
}

TEST_F(TransportTest, VolumeIsAGainInTenthsAndMuteKeepsIt)
{
    // The volume starts at full; Louder at full leaves the gain at 1, and three Softer steps bring
    // it to 0.7.
    EXPECT_EQ(transport->volume(), 1.0f);
    transport->control(ShowControl::Louder);
    EXPECT_EQ(player->gain, 1.0f) << "never above full volume";
    for (int k = 0; k < 3; ++k)
        transport->control(ShowControl::Softer);
    EXPECT_FLOAT_EQ(player->gain, 0.7f);
    transport->control(ShowControl::ToggleMute);
    EXPECT_TRUE(transport->muted());
    EXPECT_EQ(player->gain, 0.0f);
    // While muted the volume drops to 0.6 but the gain stays 0; unmuting applies 0.6.
    transport->control(ShowControl::Softer); // the volume moves while muted, unheard
    EXPECT_EQ(player->gain, 0.0f);
    transport->setMuted(false);
    EXPECT_FLOAT_EQ(player->gain, 0.6f);
    // Twenty Softer steps stop at 0 rather than going negative.
    for (int k = 0; k < 20; ++k)
        transport->control(ShowControl::Softer);
    EXPECT_EQ(player->gain, 0.0f);
    // Back up in steps: full volume is exactly 1, where every sample stays as mixed.
    for (int k = 0; k < 10; ++k)
        transport->control(ShowControl::Louder);
    // Compared exactly, not as a near float: ten tenths must add back to 1.
    EXPECT_EQ(player->gain, 1.0f);
    // A volume above full is clamped to 1.
    transport->setVolume(7.0f);
    EXPECT_EQ(transport->volume(), 1.0f);
}

// The desktop's keys, as the window system delivers them, reach the
// transport through the main loop.
TEST_F(TransportTest, KeysPressedInTheWindowReachTheTransport)
{
    std::string error;
    ASSERT_TRUE(transport->begin(20.0, false, error)) << error;
    // The transport becomes the loop's controls, so keys read by a pass reach it.
    demo->setControls(transport.get());
    auto press = [&](int key) {
        platform::DisplayEvent down;
        down.kind = platform::DisplayEvent::Kind::KeyDown;
        down.key = key;
        demo->display()->display().postEvent(down);
        // One pass takes the message, the next looks at the keys.
        passAt(transport->time());
        passAt(transport->time());
    };
    press(platform::VK_SPACE);
    EXPECT_TRUE(transport->paused());
    // Page Down from 20 s goes to the start of scene index 2, as NextScene does, and the show
    // stays paused.
    press(platform::VK_NEXT);
    EXPECT_DOUBLE_EQ(transport->time(), transport->sceneStart(2));
    EXPECT_TRUE(transport->paused());
    // M toggles mute, and Space again resumes play.
    press('M');
    EXPECT_TRUE(transport->muted());
    press(platform::VK_SPACE);
    EXPECT_FALSE(transport->paused());
}

} // namespace
