#include "app/KeyPass.h"

#include <gtest/gtest.h>

#include <string>

using namespace app;

namespace {

// Time advances only when a test says so; every read is counted, so a test
// can tell whether the pass looked at the clock.
struct ScriptedClock {
    static inline std::int64_t now = 0;
    static inline int reads = 0;
    static std::int64_t read()
    {
        ++reads;
        return now;
    }
};

constexpr std::int64_t ticksPerSecond = 1000;

class KeyPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptedClock::now = 0;
        ScriptedClock::reads = 0;
        timer.start();
    }
    void at(double seconds) { ScriptedClock::now = std::int64_t(seconds * ticksPerSecond); }

    FrameTimer timer{&ScriptedClock::read, ticksPerSecond};
    KeyState keys;
    KeyPass pass{"Over the dunes"};
};

TEST_F(KeyPassTest, EscapeQuitsAndWinsOverF12)
{
    keys.setKey(27, 1);
    keys.setKey(123, 1);
    EXPECT_EQ(pass.run(keys, timer, 0), KeyPassAction::Quit);
    // F12 is left for later and Esc stays down.
    EXPECT_TRUE(keys.isDown(123));
    EXPECT_TRUE(keys.isDown(27));
    EXPECT_FALSE(pass.fpsShown());
}

TEST_F(KeyPassTest, F12TogglesOncePerPassAndRestoresTheBaseTitle)
{
    keys.setKey(123, 1);
    ASSERT_EQ(pass.run(keys, timer, 0), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps ...]:.");
    EXPECT_FALSE(keys.isDown(123));
    EXPECT_TRUE(pass.fpsShown());

    // Held down: the next auto-repeat sets the key again and toggles again.
    keys.setKey(123, 1);
    ASSERT_EQ(pass.run(keys, timer, 0), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "Over the dunes");
    EXPECT_FALSE(pass.fpsShown());
}

TEST_F(KeyPassTest, ReadoutEveryFourthSecondWithTheMeanFrameRate)
{
    keys.setKey(123, 1);
    pass.run(keys, timer, 0);

    struct Case {
        double seconds;
        int frames;
        bool sets;
        const char* title;
    };
    const Case cases[] = {
        {0.5, 30, false, nullptr},
        {3.999, 200, false, nullptr},
        {4.0, 240, true, "! Over the dunes  .:[fps  60 ]:."},
        {4.9999, 250, true, "! Over the dunes  .:[fps  62 ]:."},
        {5.0, 300, false, nullptr},
        {8.5, 850, true, "! Over the dunes  .:[fps  106 ]:."},
    };
    for (const Case& c : cases) {
        at(c.seconds);
        const KeyPassAction action = pass.run(keys, timer, c.frames);
        EXPECT_EQ(action == KeyPassAction::SetTitle, c.sets) << c.seconds << " s";
        if (c.sets) {
            EXPECT_STREQ(pass.title(), c.title) << c.seconds << " s";
        }
    }
}

TEST_F(KeyPassTest, NoReadoutWhileItIsOff)
{
    at(8.0);
    EXPECT_EQ(pass.run(keys, timer, 480), KeyPassAction::None);
}

TEST_F(KeyPassTest, KeysAloneDoNotReadTheClock)
{
    const int before = ScriptedClock::reads;
    keys.setKey(27, 1);
    pass.run(keys, timer, 0);
    keys.setKey(27, 0);
    keys.setKey(123, 1);
    pass.run(keys, timer, 0);
    EXPECT_EQ(ScriptedClock::reads, before);
}

TEST_F(KeyPassTest, TheReadoutShowsThePicturesSizeWhenGivenOne)
{
    keys.setKey(123, 1);
    pass.setPictureSize(960, 720);
    ASSERT_EQ(pass.run(keys, timer, 0), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps ...]:. 960x720");
    at(4.0);
    pass.run(keys, timer, 80);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps  20 ]:. 960x720");
    pass.setPictureSize(0, 0);
    at(8.0);
    pass.run(keys, timer, 160);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps  20 ]:.");
}

// The viewer's keys, main keyboard and keypad alike: each asks for its
// request once (cleared, so a held key acts once per auto-repeat), after
// Esc and F12, without reading the clock.
TEST_F(KeyPassTest, TheViewersKeysAskForTheirRequests)
{
    struct Case {
        int key;
        ShowControl control;
    };
    const Case cases[] = {
        {0x20, ShowControl::TogglePause},   {0x25, ShowControl::Back},      {0x27, ShowControl::Forward},
        {0x21, ShowControl::PreviousScene}, {0x22, ShowControl::NextScene}, {0x24, ShowControl::Start},
        {'M', ShowControl::ToggleMute},     {0xBB, ShowControl::Louder},    {0x6B, ShowControl::Louder},
        {0xBD, ShowControl::Softer},        {0x6D, ShowControl::Softer},
    };
    const int reads = ScriptedClock::reads;
    for (const Case& c : cases) {
        keys.setKey(c.key, 1);
        ASSERT_EQ(pass.run(keys, timer, 0), KeyPassAction::Control) << c.key;
        EXPECT_EQ(pass.control(), c.control) << c.key;
        EXPECT_FALSE(keys.isDown(c.key)) << c.key;
        EXPECT_EQ(pass.run(keys, timer, 0), KeyPassAction::None) << c.key << " acted twice";
    }
    EXPECT_EQ(ScriptedClock::reads, reads);

    keys.setKey(0x20, 1);
    keys.setKey(27, 1);
    EXPECT_EQ(pass.run(keys, timer, 0), KeyPassAction::Quit);
}

// With the show's length given, the read-out shows the time as M:SS and
// changes when the whole second shown does.
TEST_F(KeyPassTest, TheReadoutShowsTheShowsTime)
{
    pass.setShowTime(47.9, 116.5);
    keys.setKey(123, 1);
    ASSERT_EQ(pass.run(keys, timer, 0), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps ...]:. 0:47 / 1:56");
    at(1.0);
    pass.setShowTime(47.95, 116.5);
    EXPECT_EQ(pass.run(keys, timer, 30), KeyPassAction::None) << "the same second shown";
    pass.setShowTime(48.0, 116.5);
    ASSERT_EQ(pass.run(keys, timer, 30), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps ...]:. 0:48 / 1:56");
    at(4.0);
    pass.setPictureSize(960, 720);
    pass.setShowTime(61.0, 116.5);
    ASSERT_EQ(pass.run(keys, timer, 120), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps  30 ]:. 1:01 / 1:56 960x720");
    // Never past the length, however late the pass.
    at(4.5);
    pass.setShowTime(118.2, 116.5);
    ASSERT_EQ(pass.run(keys, timer, 120), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps  30 ]:. 1:56 / 1:56 960x720");
    // Without a length, none.
    at(5.0);
    pass.setShowTime(62.0, 0.0);
    ASSERT_EQ(pass.run(keys, timer, 150), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps  30 ]:. 960x720");
}

TEST_F(KeyPassTest, TheReadoutSaysWhyThePictureHasNoSamples)
{
    pass.setPictureSize(1440, 1080);
    pass.setSamplesNote("the driver lacks WGL_ARB_multisample");
    keys.setKey(123, 1);
    pass.run(keys, timer, 0);
    EXPECT_STREQ(pass.title(),
                 "! Over the dunes  .:[fps ...]:. 1440x1080, no msaa: the driver lacks WGL_ARB_multisample");
    at(4.0);
    pass.run(keys, timer, 40);
    EXPECT_STREQ(pass.title(),
                 "! Over the dunes  .:[fps  10 ]:. 1440x1080, no msaa: the driver lacks WGL_ARB_multisample");
    // An empty or null reason shows nothing.
    for (const char* none : {"", static_cast<const char*>(nullptr)}) {
        pass.setSamplesNote(none);
        at(8.0);
        pass.run(keys, timer, 80);
        EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps  10 ]:. 1440x1080");
    }
}

TEST(KeyPassTitle, LongBaseTitlesStillFit)
{
    const std::string longTitle(300, 'x');
    KeyPass pass(longTitle.c_str());
    EXPECT_EQ(std::string(pass.baseTitle()).size(), 255u);
    KeyState keys;
    keys.setKey(123, 1);
    FrameTimer timer{&ScriptedClock::read, ticksPerSecond};
    pass.run(keys, timer, 0);
    EXPECT_LT(std::string(pass.title()).size(), 256u);
    // With the widest picture size beside the rate.
    pass.setPictureSize(16384, 16384);
    keys.setKey(123, 1);
    pass.run(keys, timer, 0);
    keys.setKey(123, 1);
    pass.run(keys, timer, 0);
    EXPECT_LT(std::string(pass.title()).size(), 256u);
    EXPECT_TRUE(std::string(pass.title()).ends_with(" 16384x16384"));
    // And the longest time beside them.
    pass.setShowTime(1e9, 1e9);
    keys.setKey(123, 1);
    pass.run(keys, timer, 0);
    keys.setKey(123, 1);
    pass.run(keys, timer, 0);
    EXPECT_LT(std::string(pass.title()).size(), 256u);
    EXPECT_TRUE(std::string(pass.title()).ends_with(" 16384x16384"));
    // And a reason for no samples longer than the read-out keeps.
    const std::string longReason(200, 'r');
    pass.setSamplesNote(longReason.c_str());
    keys.setKey(123, 1);
    pass.run(keys, timer, 0);
    keys.setKey(123, 1);
    pass.run(keys, timer, 0);
    EXPECT_LT(std::string(pass.title()).size(), 256u);
    EXPECT_TRUE(std::string(pass.title()).ends_with(" 16384x16384, no msaa: " + std::string(80, 'r')));
}

} // namespace
