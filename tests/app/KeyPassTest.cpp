#include "app/KeyPass.h"
#include "platform/VirtualKeys.h"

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
    KeyPass pass{"Over the dunes"};
};

TEST_F(KeyPassTest, EscapeQuitsAndKeysWithoutABindingDoNothing)
{
    EXPECT_EQ(pass.press(platform::VK_ESCAPE, false, false), KeyPassAction::Quit);
    for (const int unbound : {int(platform::VK_TAB), int('Q'), int(platform::VK_UP), int(platform::VK_F1)})
        EXPECT_EQ(pass.press(unbound, false, false), KeyPassAction::None) << unbound;
    // Enter alone is no key of the show; with Alt it is full screen, and
    // Alt with another key is that key's own business, not the show's.
    EXPECT_EQ(pass.press(platform::VK_RETURN, false, false), KeyPassAction::None);
    EXPECT_EQ(pass.press(platform::VK_RETURN, true, false), KeyPassAction::FullScreen);
    EXPECT_EQ(pass.press(platform::VK_SPACE, true, false), KeyPassAction::None);
}

// Each full-screen key toggles once per press: an auto-repeat of a held key
// would make the screen flicker. Every other key acts on each repeat.
TEST_F(KeyPassTest, FullScreenKeysIgnoreAutoRepeatOthersActOnIt)
{
    for (const int key : {int('F'), int(platform::VK_F11)}) {
        EXPECT_EQ(pass.press(key, false, false), KeyPassAction::FullScreen) << key;
        EXPECT_EQ(pass.press(key, false, true), KeyPassAction::None) << key;
    }
    EXPECT_EQ(pass.press(platform::VK_RIGHT, false, true), KeyPassAction::Control);
    EXPECT_EQ(pass.control(), ShowControl::Forward);
    EXPECT_EQ(pass.press(platform::VK_F12, false, true), KeyPassAction::SetTitle);
}

// The digits ask for a part of the show: 0 its start, 9 nine tenths.
TEST_F(KeyPassTest, DigitsJumpToTenthsOfTheShow)
{
    for (int digit = 0; digit <= 9; ++digit) {
        ASSERT_EQ(pass.press('0' + digit, false, false), KeyPassAction::Control) << digit;
        EXPECT_EQ(pass.control(), ShowControl::JumpTo);
        EXPECT_DOUBLE_EQ(pass.amount(), digit / 10.0);
    }
}

TEST_F(KeyPassTest, F12TogglesOncePerPressAndRestoresTheBaseTitle)
{
    ASSERT_EQ(pass.press(platform::VK_F12, false, false), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps ...]:.");
    EXPECT_STREQ(pass.screenText(), "fps ...");
    EXPECT_TRUE(pass.fpsShown());

    // Held down: the auto-repeat toggles again.
    ASSERT_EQ(pass.press(platform::VK_F12, false, true), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "Over the dunes");
    EXPECT_FALSE(pass.fpsShown());
}

TEST_F(KeyPassTest, ReadoutEveryFourthSecondWithTheMeanFrameRate)
{
    pass.press(platform::VK_F12, false, false);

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
        const KeyPassAction action = pass.readout(timer, c.frames);
        EXPECT_EQ(action == KeyPassAction::SetTitle, c.sets) << c.seconds << " s";
        if (c.sets) {
            EXPECT_STREQ(pass.title(), c.title) << c.seconds << " s";
        }
    }
}

TEST_F(KeyPassTest, NoReadoutWhileItIsOff)
{
    at(8.0);
    const int before = ScriptedClock::reads;
    EXPECT_EQ(pass.readout(timer, 480), KeyPassAction::None);
    EXPECT_EQ(ScriptedClock::reads, before) << "the clock is read only for the read-out";
}

TEST_F(KeyPassTest, TheReadoutShowsThePicturesSizeWhenGivenOne)
{
    pass.setPictureSize(960, 720);
    ASSERT_EQ(pass.press(platform::VK_F12, false, false), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps ...]:. 960x720");
    at(4.0);
    pass.readout(timer, 80);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps  20 ]:. 960x720");
    pass.setPictureSize(0, 0);
    at(8.0);
    pass.readout(timer, 160);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps  20 ]:.");
}

// With the show's length given, the read-out shows the time as M:SS and
// changes when the whole second shown does.
TEST_F(KeyPassTest, TheReadoutShowsTheShowsTime)
{
    pass.setShowTime(47.9, 116.5);
    ASSERT_EQ(pass.press(platform::VK_F12, false, false), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps ...]:. 0:47 / 1:56");
    at(1.0);
    pass.setShowTime(47.95, 116.5);
    EXPECT_EQ(pass.readout(timer, 30), KeyPassAction::None) << "the same second shown";
    pass.setShowTime(48.0, 116.5);
    ASSERT_EQ(pass.readout(timer, 30), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps ...]:. 0:48 / 1:56");
    at(4.0);
    pass.setPictureSize(960, 720);
    pass.setShowTime(61.0, 116.5);
    ASSERT_EQ(pass.readout(timer, 120), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps  30 ]:. 1:01 / 1:56 960x720");
    // Never past the length, however late the pass.
    at(4.5);
    pass.setShowTime(118.2, 116.5);
    ASSERT_EQ(pass.readout(timer, 120), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps  30 ]:. 1:56 / 1:56 960x720");
    // Without a length, none.
    at(5.0);
    pass.setShowTime(62.0, 0.0);
    ASSERT_EQ(pass.readout(timer, 150), KeyPassAction::SetTitle);
    EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps  30 ]:. 960x720");
}

TEST_F(KeyPassTest, TheReadoutSaysWhyThePictureHasNoSamples)
{
    pass.setPictureSize(1440, 1080);
    pass.setSamplesNote("the driver lacks WGL_ARB_multisample");
    pass.press(platform::VK_F12, false, false);
    EXPECT_STREQ(pass.title(),
                 "! Over the dunes  .:[fps ...]:. 1440x1080, no msaa: the driver lacks WGL_ARB_multisample");
    at(4.0);
    pass.readout(timer, 40);
    EXPECT_STREQ(pass.title(),
                 "! Over the dunes  .:[fps  10 ]:. 1440x1080, no msaa: the driver lacks WGL_ARB_multisample");
    // The screen's read-out says the same in the bar's words.
    EXPECT_STREQ(pass.screenText(), "fps 10, 1440x1080, no msaa: the driver lacks WGL_ARB_multisample");
    // An empty or null reason shows nothing.
    for (const char* none : {"", static_cast<const char*>(nullptr)}) {
        pass.setSamplesNote(none);
        at(8.0);
        pass.readout(timer, 80);
        EXPECT_STREQ(pass.title(), "! Over the dunes  .:[fps  10 ]:. 1440x1080");
    }
}

TEST(KeyPassTitle, LongBaseTitlesStillFit)
{
    const std::string longTitle(300, 'x');
    KeyPass pass(longTitle.c_str());
    EXPECT_EQ(std::string(pass.baseTitle()).size(), 255u);
    pass.press(platform::VK_F12, false, false);
    EXPECT_LT(std::string(pass.title()).size(), 256u);
    // With the widest picture size beside the rate.
    pass.setPictureSize(16384, 16384);
    pass.press(platform::VK_F12, false, false);
    pass.press(platform::VK_F12, false, false);
    EXPECT_LT(std::string(pass.title()).size(), 256u);
    EXPECT_TRUE(std::string(pass.title()).ends_with(" 16384x16384"));
    // And the longest time beside them.
    pass.setShowTime(1e9, 1e9);
    pass.press(platform::VK_F12, false, false);
    pass.press(platform::VK_F12, false, false);
    EXPECT_LT(std::string(pass.title()).size(), 256u);
    EXPECT_TRUE(std::string(pass.title()).ends_with(" 16384x16384"));
    // And a reason for no samples longer than the read-out keeps.
    const std::string longReason(200, 'r');
    pass.setSamplesNote(longReason.c_str());
    pass.press(platform::VK_F12, false, false);
    pass.press(platform::VK_F12, false, false);
    EXPECT_LT(std::string(pass.title()).size(), 256u);
    EXPECT_TRUE(std::string(pass.title()).ends_with(" 16384x16384, no msaa: " + std::string(80, 'r')));
}

} // namespace
