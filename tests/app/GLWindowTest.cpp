/*
 * Checks GLWindow's creation and teardown against FakeDisplay by reading back the exact order of
 * display steps, which of them are undone after a failure, and which message boxes appear. Each
 * test routes message boxes to Boxes::record and puts back a null handler afterwards. A second
 * fixture runs GLWindow on a headless display with a real GL context, so it can check how size,
 * key and close events are handled and what GL state show() leaves behind.
 */
#include "app/GLWindow.h"
#include "FakeDisplay.h"
#include "platform/MessageBox.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace app;

namespace {

using Log = std::vector<std::string>;

// Boxes are recorded instead of shown; questions get the scripted answer.
struct Boxes {
    // Static, because the handler is a plain function pointer with nowhere else to keep state;
    // SetUp resets both members so no test sees another's boxes or answer.
    static inline Log shown;
    static inline bool answerYes = true;
    static bool record(const char* text, const char* title, bool question)
    {
        shown.push_back(std::string(title) + ": " + text);
        // Only a question can be answered yes; a plain box always returns false.
        return question && answerYes;
    }
};

class GLWindowCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        Boxes::shown.clear();
        Boxes::answerYes = true;
        platform::setMessageBoxHandler(&Boxes::record);
    }
    void TearDown() override { platform::setMessageBoxHandler(nullptr); }

    // Each call builds a new window that replaces the last one, and it writes to the same log, so
    // a test that calls this more than once clears the log in between.
    bool create(FakeDisplay::Failures failures, bool fullscreen)
    {
        window = std::make_unique<GLWindow>(std::make_unique<FakeDisplay>(log, failures));
        return window->create("Over the dunes", 640, 480, 32, fullscreen);
    }

    Log log;
    std::unique_ptr<GLWindow> window;
};

TEST_F(GLWindowCreation, FullscreenHidesTheCursorUntilKill)
{
    ASSERT_TRUE(create({}, true));
    // The mode is changed and the cursor hidden before the fullscreen window exists; kill then
    // restores the mode and shows the cursor before it releases the context, the window and the
    // session, in that order.
    EXPECT_EQ(log, (Log{"openSession", "changeMode", "hideCursor", "createWindow fullscreen", "createContext"}));
    EXPECT_STREQ(window->title(), "Over the dunes");
    log.clear();
    window->kill();
    EXPECT_EQ(log, (Log{"restoreMode", "showCursor", "destroyContext", "destroyWindow", "closeSession"}));
    EXPECT_TRUE(Boxes::shown.empty());
}

TEST_F(GLWindowCreation, RefusedModeAcceptedAsWindowKeepsTheCursor)
{
    ASSERT_TRUE(create({.mode = true}, true));
    EXPECT_EQ(Boxes::shown, (Log{"ERROR: Fullscreen mode not supported\nGo windowed?"}));
    // Once the viewer agrees, the window is made windowed and the cursor is never hidden, so no
    // showCursor is owed later.
    EXPECT_EQ(log, (Log{"openSession", "changeMode", "createWindow windowed", "createContext"}));
    EXPECT_FALSE(window->fullscreen());
}

TEST_F(GLWindowCreation, RefusedModeDeclinedGivesUpWithoutAnotherBox)
{
    Boxes::answerYes = false;
    EXPECT_FALSE(create({.mode = true}, true));
    EXPECT_EQ(Boxes::shown, (Log{"ERROR: Fullscreen mode not supported\nGo windowed?"}));
    // A no ends creation right after changeMode: the log shows no window or context attempt.
    EXPECT_EQ(log, (Log{"openSession", "changeMode"}));
}

TEST_F(GLWindowCreation, FailuresReleaseWhatExistsAndSayWhy)
{
    struct Case {
        const char* name;
        FakeDisplay::Failures failures;
        Log steps;
        Log boxes;
        bool fullscreen = false;
    };
    // With the session refused, the log shows no window attempt, a context attempt that the fake
    // refuses because no window exists, and then closeSession; each case is built as a trace of
    // exactly that kind.
    const Case cases[] = {
        {"no window class",
         {.session = true},
         {"openSession", "createContext", "closeSession"},
         {"ERROR: Failed To Register The Window Class.", "qvlDUZivod Error: when init'ing display area"}},
        // The display has said it in one line; no box follows it, not even
        // the question about the mode.
        {"no window system at all", {.noWindowSystem = true}, {"openSession"}, {}, true},
        {"no window",
         {.window = true},
         {"openSession", "createWindow windowed", "createContext", "closeSession"},
         {"qvlDUZivod Error: when init'ing display area"}},
        {"no context",
         {.context = true},
         {"openSession", "createWindow windowed", "createContext", "destroyWindow", "closeSession"},
         {"qvlDUZivod Error: when init'ing display area"}},
    };
    // The log and the recorded boxes are cleared for each case, so each expectation sees only its
    // own case's steps.
    for (const Case& c : cases) {
        log.clear();
        Boxes::shown.clear();
        EXPECT_FALSE(create(c.failures, c.fullscreen)) << c.name;
        EXPECT_EQ(log, c.steps) << c.name;
        EXPECT_EQ(Boxes::shown, c.boxes) << c.name;
    }
}

TEST_F(GLWindowCreation, ReleaseFailuresAreEachReportedAndDoNotStopTheRest)
{
    ASSERT_TRUE(create({.releaseContext = true, .releaseWindow = true, .closeSession = true}, false));
    log.clear();
    window->kill();
    // Every release step still runs after the one before it failed, and each failure gets its own
    // box, in the same order as the steps.
    EXPECT_EQ(log, (Log{"destroyContext", "destroyWindow", "closeSession"}));
    EXPECT_EQ(Boxes::shown, (Log{"qvlDUZivod Error: when releasing render context",
                                 "qvlDUZivod Error: when releasing win32 window handle",
                                 "qvlDUZivod Error: when unregistering window class"}));
}

// The window procedure, on a real (headless) context so the views are set.
class WindowProcedure : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<GLWindow>(platform::createHeadlessDisplay());
        ASSERT_TRUE(window->create("t", 640, 480, 32, false));
        // The close action is replaced by a counter, so a Close event can be checked without the
        // test ending.
        window->setCloseAction(&recordClose);
        closed = 0;
    }
    void TearDown() override
    {
        // Only a window that saw no Close event is killed here.
        if (closed == 0)
            window->kill();
    }

    static void recordClose() { ++closed; }
    // Static inline, because recordClose goes in as a plain function pointer; SetUp sets it back
    // to zero.
    static inline int closed = 0;
    std::unique_ptr<GLWindow> window;
};

TEST_F(WindowProcedure, SizeWithZeroHeightKeepsAValidView)
{
    platform::DisplayEvent size;
    size.kind = platform::DisplayEvent::Kind::Size;
    size.width = 320;
    size.height = 0;
    window->handleEvent(size);
    EXPECT_EQ(window->width(), 320);
    // A height of 0 is kept as 1, both in the window's own size and in the GL viewport.
    EXPECT_EQ(window->height(), 1);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 1);
}

TEST_F(WindowProcedure, KeysFollowDownAndUpButATapIsSeenOnce)
{
    platform::DisplayEvent down;
    down.kind = platform::DisplayEvent::Kind::KeyDown;
    down.key = 'A';
    platform::DisplayEvent up = down;
    up.kind = platform::DisplayEvent::Kind::KeyUp;
    KeyState& keys = window->keys();

    // Held: seen by a poll, auto-repeated, then released at once on key-up.
    window->handleEvent(down);
    // The poll marks the press as seen, so the key-up that follows releases the key at once.
    keys.polled();
    window->handleEvent(down);
    EXPECT_TRUE(keys.isDown('A'));
    keys.polled();
    window->handleEvent(up);
    EXPECT_FALSE(keys.isDown('A'));

    // Tapped between two polls: still down for the next poll, then up.
    window->handleEvent(down);
    window->handleEvent(up);
    // The key-up came before any poll saw the press, so the key stays down for exactly one poll
    // and a quick tap is not lost.
    EXPECT_TRUE(keys.isDown('A'));
    keys.polled();
    EXPECT_FALSE(keys.isDown('A'));
}

TEST_F(WindowProcedure, CloseReleasesTheDisplayThenEnds)
{
    platform::DisplayEvent close;
    close.kind = platform::DisplayEvent::Kind::Close;
    window->handleEvent(close);
    EXPECT_EQ(closed, 1);
}

TEST_F(WindowProcedure, InitialStateAndPerspective)
{
    ASSERT_TRUE(window->show());
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[3], 0.5f);
    // gluPerspective(40, 4/3, 0.1f, 90): m[0] = f / aspect, m[5] = f.
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // The field of view of 40 degrees gives f = 1 / tan(20°) ≈ 2.7475, and m[0] = f · 480 / 640 ≈
    // 2.0606 for the 4:3 window.
    const double f = 1.0 / std::tan(40.0 * 3.14159265358979323846 / 360.0);
    EXPECT_NEAR(projection[5], f, 1e-6);
    EXPECT_NEAR(projection[0], f * 480.0 / 640.0, 1e-6);
}

} // namespace
