#include "app/Demo.h"
#include "TimelineFixtures.h"
#include "app/OutputRate.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace app;

namespace {

// The clock of the viewer's hands (the bar's fading), moved only by the
// tests (milliseconds).
std::int64_t handsNow = 0;
std::int64_t readHands() { return handsNow; }

// Plays back a list of positions, one per pass of the main loop (a pass
// starts by asking for the order).
struct ScriptedPlayer final : SongPlayer {
    explicit ScriptedPlayer(std::vector<std::pair<int, int>> script) : script(std::move(script)) {}
    bool open(int rate) override
    {
        openedAt = rate;
        return true;
    }
    bool start(const std::uint8_t* blob) override
    {
        startedWith = blob;
        return true;
    }
    int currentOrder() override
    {
        if (next < script.size())
            current = script[next++];
        return current.first;
    }
    int currentRow() override { return current.second; }
    void stop() override { ++stops; }

    std::vector<std::pair<int, int>> script;
    std::size_t next = 0;
    std::pair<int, int> current{0, 0};
    int openedAt = 0;
    const std::uint8_t* startedWith = nullptr;
    int stops = 0;
};

struct Frame {
    int scene;
    SongPosition position;
    float time;
};

struct ProbeScene final : Scene {
    ProbeScene(int number, std::vector<Frame>& frames, std::vector<int>& inits, std::function<void(int)>& afterInit)
        : number(number), frames(frames), inits(inits), afterInit(afterInit)
    {
    }
    bool init(SongPosition, float) override
    {
        inits.push_back(number);
        if (afterInit)
            afterInit(number);
        return number != refusingScene;
    }
    // Every frame the scene moves on to, drawn or not (a lead-in's).
    void advance(SongPosition position, float time) override { frames.push_back({number, position, time}); }
    bool draw(SongPosition, float) override
    {
        ++draws;
        return true;
    }
    void rewind() override { ++rewinds; }
    int draws = 0;
    int rewinds = 0;
    int number;
    int refusingScene = 0; // the number whose init reports a refused program
    std::vector<Frame>& frames;
    std::vector<int>& inits;
    std::function<void(int)>& afterInit;
};

const std::uint8_t someBlob[4] = {0, 0, 0, 0};

class DemoTest : public ::testing::Test {
protected:
    std::unique_ptr<Demo> makeDemo(std::vector<std::pair<int, int>> script, bool frozenClock = false,
                                   const ShowTimeline& timeline = apptest::eightScenes, int displayWidth = 640,
                                   int displayHeight = 480)
    {
        DemoParts parts;
        parts.timeline = timeline;
        if (frozenClock)
            parts.timer = std::make_unique<FrameTimer>([]() -> std::int64_t { return 1000; }, 1000);
        parts.display = platform::createHeadlessDisplay();
        handsNow = 0;
        parts.handsClock = std::make_unique<FrameTimer>(&readHands, 1000);
        auto scripted = std::make_unique<ScriptedPlayer>(std::move(script));
        player = scripted.get();
        parts.player = std::move(scripted);
        for (int i = 0; i < timeline.sceneCount(); ++i) {
            auto probe = std::make_unique<ProbeScene>(i + 1, frames, inits, afterInit);
            probe->refusingScene = refusingScene;
            parts.scenes.push_back(std::move(probe));
        }
        parts.songBlob = someBlob;
        auto demo = std::make_unique<Demo>("Over the dunes", displayWidth, displayHeight, 32, true, std::move(parts));
        EXPECT_NE(demo->display(), nullptr);
        return demo;
    }

    ScriptedPlayer* player = nullptr;
    std::vector<Frame> frames;
    std::vector<int> inits;
    std::function<void(int)> afterInit; // called with the scene's number once it is initialised
    int refusingScene = 0;              // the scene whose init reports a refused program
};

TEST_F(DemoTest, LoadingBarGrowsUpTheLeftEdgeInGrey)
{
    auto demo = makeDemo({});
    demo->startup();
    EXPECT_EQ(inits, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    std::vector<std::uint8_t> rgb(640 * 480 * 3);
    ASSERT_TRUE(demo->display()->display().readPixels(rgb.data(), 640, 480));
    auto grey = [&](int x, int y) { return int(rgb[(std::size_t(y) * 640 + std::size_t(x)) * 3 + 1]); };

    struct Probe {
        int x, y, value;
    };
    const Probe probes[] = {
        {90, 390, 204},                // piece 1, between its bottom (400) and top (379)
        {65, 399, 204},                // its bottom-left corner
        {122, 399, 204},               // the slanted right edge is widest at the bottom
        {123, 381, 0},                 // ... and narrower at the top
        {90, 368, 0},                  // the gap between pieces 1 and 2
        {90, 346, 204},                // piece 2
        {70, 130, 204},                // piece 7 (144 to 123)
        {74, 140, 204},  {78, 140, 0}, // right of piece 7
        {65, 98, 204},                 // the tip, near its base
        {67, 98, 204},   {66, 84, 0},  // the tip narrows to its point at x = 64
        {63, 390, 0},                  // left of the bar
        {320, 240, 0},                 // the rest of the screen stays black
        {90, 410, 0},    {90, 70, 0},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(grey(p.x, p.y), p.value) << "at " << p.x << "," << p.y;
    demo->releaseDisplay();
}

TEST_F(DemoTest, ScheduleFollowsTheSongAndEndsAtOrder16Row48)
{
    auto demo = makeDemo(
        {{0, 0}, {1, 63}, {2, 5}, {3, 5}, {5, 0}, {9, 63}, {11, 1}, {13, 2}, {15, 63}, {16, 47}, {16, 48}, {0, 0}});
    demo->startup();
    EXPECT_EQ(player->openedAt, app::outputRate);
    const int result = demo->run();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(player->startedWith, someBlob);
    EXPECT_EQ(player->stops, 1);

    const std::vector<std::pair<int, SongPosition>> expected = {
        {1, 0}, {1, 319}, {2, 517}, {2, 773}, {3, 1280}, {4, 2367}, {5, 2817}, {6, 3330}, {7, 3903}, {8, 4143},
    };
    ASSERT_EQ(frames.size(), expected.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].scene, expected[i].first) << "frame " << i;
        EXPECT_EQ(frames[i].position, expected[i].second) << "frame " << i;
    }
    demo->releaseDisplay();
}

// A ninth scene needs nothing but its row: it is built behind its own piece
// of the bar, the bar still ends in its tip, and the schedule plays it from
// its first order and row, part-way through the order.
TEST_F(DemoTest, ANinthRowIsBuiltAndPlayedFromItsOrderAndRow)
{
    auto demo =
        makeDemo({{0, 0}, {6, 63}, {8, 31}, {8, 32}, {9, 63}, {10, 0}, {16, 47}, {16, 48}}, false, apptest::nineScenes);
    EXPECT_EQ(demo->loadingStepCount(), 18);
    demo->startup();
    EXPECT_EQ(inits, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    std::vector<std::uint8_t> rgb(640 * 480 * 3);
    ASSERT_TRUE(demo->display()->display().readPixels(rgb.data(), 640, 480));
    auto grey = [&](int x, int y) { return int(rgb[(std::size_t(y) * 640 + std::size_t(x)) * 3 + 1]); };
    EXPECT_EQ(grey(70, 240), 204); // the new scene's piece (248 to 229)
    EXPECT_EQ(grey(70, 120), 204); // the eighth piece (134 to 115)
    EXPECT_EQ(grey(65, 98), 204);  // the tip
    EXPECT_EQ(grey(70, 140), 0);   // between the eighth piece and the seventh

    EXPECT_EQ(demo->run(), 0);
    std::vector<int> scenes;
    for (const Frame& frame : frames)
        scenes.push_back(frame.scene);
    EXPECT_EQ(scenes, (std::vector<int>{1, 4, 4, 5, 5, 6, 9}));
    demo->releaseDisplay();
}

// A scene whose texture program is refused is named in one line, and the
// show goes on: it is built like the others and plays when its turn comes.
TEST_F(DemoTest, ARefusedProgramIsNamedInOneLineAndTheShowGoesOn)
{
    refusingScene = 2;
    auto demo = makeDemo({{0, 0}, {2, 0}, {4, 0}, {16, 48}});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(demo->startup());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "overthedunes: scene 2 (two): a texture program was refused; it plays with that texture black\n");
    EXPECT_EQ(inits.size(), 8u);
    EXPECT_EQ(demo->run(), 0);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].scene, 2);
    demo->releaseDisplay();
}

// A frame slow enough to miss the song's last rows finds the song started
// over: the show ends there rather than playing again from its start.
TEST_F(DemoTest, ASlowFrameThatMissesTheEndStillEndsTheShow)
{
    auto demo = makeDemo({{0, 0}, {15, 63}, {16, 40}, {0, 2}, {0, 3}, {2, 0}, {16, 48}});
    demo->startup();
    EXPECT_EQ(demo->run(), 0);
    EXPECT_EQ(player->stops, 1);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames.back().scene, 8);
    demo->releaseDisplay();
}

TEST_F(DemoTest, EscapeQuitsWithZeroOnTheNextPassWithoutDrawing)
{
    auto demo = makeDemo({});
    demo->startup();
    platform::DisplayEvent escape;
    escape.kind = platform::DisplayEvent::Kind::KeyDown;
    escape.key = 27;
    demo->display()->display().postEvent(escape);
    // The pass that takes the key ends the show there, drawing nothing.
    EXPECT_EQ(demo->run(), 0);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(player->stops, 1);
    demo->releaseDisplay();
}

// F12's read-out names the size drawn at whether the show plays or is held:
// a show started paused draws nothing but held frames.
TEST_F(DemoTest, TheReadOutNamesThePictureSizePlayingOrHeld)
{
    for (const bool held : {false, true}) {
        auto demo = makeDemo({}, false, apptest::eightScenes, 800, 600);
        demo->startup();
        demo->beginRun();
        demo->hold(held);
        platform::DisplayEvent f12;
        f12.kind = platform::DisplayEvent::Kind::KeyDown;
        f12.key = 123;
        demo->display()->display().postEvent(f12);
        demo->runPass(); // takes the key, draws
        demo->runPass(); // looks at it
        EXPECT_TRUE(std::string(demo->display()->title()).ends_with(" 800x600"))
            << (held ? "held: " : "playing: ") << demo->display()->title();
        demo->endRun();
        demo->releaseDisplay();
    }
}

TEST_F(DemoTest, ATapOfEscapeBetweenTwoPollsStillQuits)
{
    auto demo = makeDemo({});
    demo->startup();
    platform::DisplayEvent escape;
    escape.kind = platform::DisplayEvent::Kind::KeyDown;
    escape.key = 27;
    demo->display()->display().postEvent(escape);
    escape.kind = platform::DisplayEvent::Kind::KeyUp;
    demo->display()->display().postEvent(escape);
    // The pass takes both and still sees Esc: the show ends there.
    EXPECT_EQ(demo->run(), 0);
    EXPECT_TRUE(frames.empty());
    demo->releaseDisplay();
}

TEST_F(DemoTest, QuitMessageCodeIsTheExitCode)
{
    auto demo = makeDemo({});
    demo->startup();
    demo->display()->display().postQuit(7);
    EXPECT_EQ(demo->run(), 7);
    EXPECT_TRUE(frames.empty());
    demo->releaseDisplay();
}

} // namespace

namespace {

// The loading takes seconds; a tap of Esc while the bar grows (key-down and
// key-up both queued before anyone looks) ends the program there: no further
// scene is built, the music never starts, nothing is drawn.
TEST_F(DemoTest, ATapOfEscapeWhileLoadingEndsTheProgramAtOnce)
{
    auto demo = makeDemo({});
    afterInit = [&demo](int scene) {
        if (scene != 3)
            return;
        platform::DisplayEvent escape;
        escape.kind = platform::DisplayEvent::Kind::KeyDown;
        escape.key = 27;
        demo->display()->display().postEvent(escape);
        escape.kind = platform::DisplayEvent::Kind::KeyUp;
        demo->display()->display().postEvent(escape);
    };
    demo->startup();
    EXPECT_EQ(inits, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(demo->run(), 0);
    EXPECT_EQ(player->startedWith, nullptr);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(player->stops, 1);
    demo->releaseDisplay();
}

// What the viewer's keys ask for, in the order asked.
struct RecordingControls final : ShowControls {
    void control(ShowControl request, double amount) override { requests.push_back({request, amount}); }
    std::vector<std::pair<ShowControl, double>> requests;
};

platform::DisplayEvent keyDown(int key, bool repeat = false)
{
    platform::DisplayEvent event;
    event.kind = platform::DisplayEvent::Kind::KeyDown;
    event.key = key;
    event.repeat = repeat;
    return event;
}

// What the overlay was asked to draw.
struct RecordingOverlay final : Overlay {
    void draw(const OverlayState& state) override { states.push_back(state); }
    std::vector<OverlayState> states;
};

platform::DisplayEvent mouse(platform::DisplayEvent::Kind kind, int x, int y, int clicks = 1)
{
    platform::DisplayEvent event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.clicks = clicks;
    return event;
}

// Nothing over the picture until the viewer moves; then the bar, a click on
// it seeks to that part of the show, a drag follows the pointer (once a
// pass), the wheel steps, and clicks above the bar seek nothing.
TEST_F(DemoTest, TheMouseOnTheBarSeeksAndTheWheelSteps)
{
    using Kind = platform::DisplayEvent::Kind;
    auto demo = makeDemo({});
    demo->startup();
    demo->beginRun();
    RecordingControls controls;
    RecordingOverlay overlay;
    demo->setControls(&controls);
    demo->setOverlay(&overlay);
    platform::Display& display = demo->display()->display();
    demo->runPass();
    EXPECT_TRUE(overlay.states.empty()) << "a frame nobody asked a bar for is the scene's alone";

    // The track runs from x 24 to 616 of the 640 x 480 picture. The move
    // there brings the bar up.
    display.postEvent(mouse(Kind::MouseMove, 320, 436));
    demo->runPass();
    display.postEvent(mouse(Kind::MouseDown, 320, 436));
    demo->runPass();
    display.postEvent(mouse(Kind::MouseMove, 400, 450));
    display.postEvent(mouse(Kind::MouseMove, 468, 470));
    demo->runPass();
    display.postEvent(mouse(Kind::MouseUp, 468, 470));
    display.postEvent(mouse(Kind::MouseMove, 100, 300));
    display.postEvent(mouse(Kind::MouseDown, 100, 300));
    platform::DisplayEvent wheel = mouse(Kind::Wheel, 100, 300);
    wheel.wheel = 2;
    display.postEvent(wheel);
    wheel.wheel = -1;
    display.postEvent(wheel);
    demo->runPass();
    const std::vector<std::pair<ShowControl, double>> expected = {
        {ShowControl::JumpTo, 0.5},  {ShowControl::JumpTo, 0.75}, {ShowControl::Forward, 0.0},
        {ShowControl::Forward, 0.0}, {ShowControl::Back, 0.0},
    };
    EXPECT_EQ(controls.requests, expected);
    ASSERT_FALSE(overlay.states.empty());
    EXPECT_EQ(overlay.states.back().barOpacity, 1.0);
    EXPECT_EQ(overlay.states.back().readout, nullptr);
    demo->endRun();
    demo->releaseDisplay();
}

// Where the bar lies while it is hidden, a click only brings it up, and the
// button held down drags nothing; once it shows, a click there seeks. A move
// in the same pass as the click came too late for the viewer to see the bar.
TEST_F(DemoTest, AClickWhereTheHiddenBarLiesOnlyBringsItUp)
{
    using Kind = platform::DisplayEvent::Kind;
    auto demo = makeDemo({});
    demo->startup();
    demo->beginRun();
    RecordingControls controls;
    RecordingOverlay overlay;
    demo->setControls(&controls);
    demo->setOverlay(&overlay);
    platform::Display& display = demo->display()->display();
    demo->runPass();
    struct Step {
        std::int64_t at; // ms on the hands' clock
        std::vector<platform::DisplayEvent> events;
        std::vector<std::pair<ShowControl, double>> requests;
    };
    const Step steps[] = {
        {0, {mouse(Kind::MouseDown, 320, 436), mouse(Kind::MouseMove, 468, 436), mouse(Kind::MouseUp, 468, 436)}, {}},
        {1000, {mouse(Kind::MouseDown, 320, 436), mouse(Kind::MouseUp, 320, 436)}, {{ShowControl::JumpTo, 0.5}}},
        // Fading, the bar still shows.
        {3200, {mouse(Kind::MouseDown, 468, 436), mouse(Kind::MouseUp, 468, 436)}, {{ShowControl::JumpTo, 0.75}}},
        {6000,
         {mouse(Kind::MouseMove, 320, 436), mouse(Kind::MouseDown, 320, 436), mouse(Kind::MouseUp, 320, 436)},
         {}},
    };
    for (const Step& step : steps) {
        handsNow = step.at;
        controls.requests.clear();
        overlay.states.clear();
        for (const platform::DisplayEvent& event : step.events)
            display.postEvent(event);
        demo->runPass();
        EXPECT_EQ(controls.requests, step.requests) << "at " << step.at << " ms";
        ASSERT_FALSE(overlay.states.empty()) << "at " << step.at << " ms";
        EXPECT_EQ(overlay.states.back().barOpacity, 1.0) << "at " << step.at << " ms";
    }
    demo->endRun();
    demo->releaseDisplay();
}

// Keys pressed while loading are no reason to stop, and none is lost: the
// show acts on them, in order, once it runs.
TEST_F(DemoTest, KeysPressedWhileLoadingAreActedOnOnceTheShowRuns)
{
    auto demo = makeDemo({{0, 0}, {0, 1}, {16, 48}});
    afterInit = [&demo](int scene) {
        const int keys[] = {0, 0x22, 0x7B, '5'}; // after scenes 1 to 3: PgDn, F12, 5
        if (scene < 4 && keys[scene] != 0)
            demo->display()->display().postEvent(keyDown(keys[scene]));
    };
    demo->startup();
    EXPECT_EQ(inits.size(), 8u);
    RecordingControls controls;
    demo->setControls(&controls);
    EXPECT_EQ(demo->run(), 0);
    EXPECT_EQ(player->startedWith, someBlob);
    EXPECT_EQ(frames.size(), 2u);
    const std::vector<std::pair<ShowControl, double>> expected = {{ShowControl::NextScene, 0.0},
                                                                  {ShowControl::JumpTo, 0.5}};
    EXPECT_EQ(controls.requests, expected);
    EXPECT_TRUE(std::string(demo->display()->title()).starts_with("! Over the dunes")) << "F12 was lost";
    demo->releaseDisplay();
}

// Every key-down waiting is taken in one pass and acted on in the order
// pressed, auto-repeats too: ten quick presses are ten requests, however
// slowly the frames come.
TEST_F(DemoTest, EveryPressWaitingIsOneRequestInOrder)
{
    auto demo = makeDemo({});
    demo->startup();
    demo->beginRun();
    RecordingControls controls;
    demo->setControls(&controls);
    platform::Display& display = demo->display()->display();
    for (int k = 0; k < 10; ++k)
        display.postEvent(keyDown(0x22, k > 0));
    display.postEvent(keyDown(0x27));
    display.postEvent(keyDown(0x25, false));
    demo->runPass();
    ASSERT_EQ(controls.requests.size(), 12u);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(controls.requests[std::size_t(k)].first, ShowControl::NextScene);
    EXPECT_EQ(controls.requests[10].first, ShowControl::Forward);
    EXPECT_EQ(controls.requests[11].first, ShowControl::Back);
    // Esc behind other keys, and behind a mouse moving all the while, ends
    // the show before any of them is acted on.
    controls.requests.clear();
    platform::DisplayEvent move;
    move.kind = platform::DisplayEvent::Kind::MouseMove;
    for (int k = 0; k < 40; ++k) {
        move.x = k;
        display.postEvent(move);
    }
    display.postEvent(keyDown(0x22));
    display.postEvent(keyDown(0x1B));
    EXPECT_EQ(demo->runPass(), endOfShow);
    EXPECT_TRUE(controls.requests.empty());
    demo->endRun();
    demo->releaseDisplay();
}

} // namespace

namespace {

// A show started at a later moment: the lead-in frames go to their scene
// with their own times and positions, none shown, and the loop then counts
// the scenes' time from the starting moment (the clock is frozen here, so
// every pass is at that moment).
TEST_F(DemoTest, LeadInFramesThenTheLoopFromTheStartingMoment)
{
    auto demo = makeDemo({{4, 20}, {16, 48}}, true);
    demo->startup();
    const ShowMoment leadIn[] = {{27.9, 4, 0}, {27.95, 4, 1}, {29.5, 4, 19}};
    ASSERT_TRUE(demo->leadIn(leadIn));
    EXPECT_EQ(player->startedWith, nullptr) << "the song starts with the loop";
    // The scissor that spares the rasteriser is gone before the first frame shown.
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    EXPECT_EQ(demo->run(30.0), 0);

    const std::vector<Frame> expected = {{3, 4 * 256 + 0, 27.9f},
                                         {3, 4 * 256 + 1, 27.95f},
                                         {3, 4 * 256 + 19, 29.5f},
                                         {3, 4 * 256 + 20, 30.0f}};
    ASSERT_EQ(frames.size(), expected.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].scene, expected[i].scene) << "frame " << i;
        EXPECT_EQ(frames[i].position, expected[i].position) << "frame " << i;
        EXPECT_EQ(frames[i].time, expected[i].time) << "frame " << i;
    }
    demo->releaseDisplay();
}

// Esc during the lead-in ends the program as it does during the loading.
TEST_F(DemoTest, EscapeDuringTheLeadInEndsTheProgramThere)
{
    auto demo = makeDemo({});
    demo->startup();
    platform::DisplayEvent escape;
    escape.kind = platform::DisplayEvent::Kind::KeyDown;
    escape.key = 27;
    demo->display()->display().postEvent(escape);
    const ShowMoment leadIn[] = {{1.0, 0, 1}, {1.1, 0, 2}};
    EXPECT_FALSE(demo->leadIn(leadIn));
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    EXPECT_EQ(demo->run(1.2), 0);
    EXPECT_EQ(player->startedWith, nullptr);
    EXPECT_TRUE(frames.empty());
    demo->releaseDisplay();
}

} // namespace
