/*
 * Runs the headless display through a whole session without a display server. The first test opens
 * a session, a window and a context, draws with fixed-function GL and reads the frame back through
 * readPixels. It also queries an entry point and the window-system extensions, then tears down in
 * reverse order of creation. The second test uses the event queue only, with no session opened.
 */
#include "platform/Display.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HeadlessDisplay, DrawsAndReadsBackWithoutADisplayServer)
{
    auto display = platform::createHeadlessDisplay();
    ASSERT_TRUE(display->openSession());
    ASSERT_TRUE(display->createWindow("test", 640, 480, false));
    ASSERT_TRUE(display->createContext());

    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A red quad over the top-left quarter: rows read back top first.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom 480 and top 0 flip y, so a vertex's y counts down from the window's top edge, the
    // same way that at() indexes rows.
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(320, 0);
    glVertex2i(320, 240);
    glVertex2i(0, 240);
    glEnd();
    display->swap();

    std::vector<std::uint8_t> rgb(640 * 480 * 3);
    ASSERT_TRUE(display->readPixels(rgb.data(), 640, 480));
    // Three bytes per pixel and 640 pixels per row: (10, 10) starts at byte (10 * 640 + 10) * 3 =
    // 19230.
    auto at = [&](int x, int y) { return &rgb[(std::size_t(y) * 640 + std::size_t(x)) * 3]; };
    EXPECT_EQ(at(10, 10)[0], 255);
    EXPECT_EQ(at(10, 10)[2], 0);
    // (630, 470) lies past the quad's right and bottom edges at 320 and 240, so it keeps the blue
    // clear colour.
    EXPECT_EQ(at(630, 470)[0], 0);
    EXPECT_EQ(at(630, 470)[2], 255);
    EXPECT_NE(display->procAddress("glActiveTextureARB"), nullptr);
    // The headless display reports no window-system extension string at all, rather than an empty
    // one.
    EXPECT_EQ(display->windowSystemExtensions(), nullptr);

    EXPECT_TRUE(display->destroyContext());
    EXPECT_TRUE(display->destroyWindow());
    EXPECT_TRUE(display->closeSession());
}

TEST(HeadlessDisplay, PostedEventsComeBackInOrder)
{
    auto display = platform::createHeadlessDisplay();
    platform::DisplayEvent key;
    key.kind = platform::DisplayEvent::Kind::KeyDown;
    key.key = 27;
    display->postEvent(key);
    // The quit goes in after the key, and takeEvent hands back the events in the order they were
    // posted, then false once the queue is empty.
    display->postQuit(3);

    platform::DisplayEvent event;
    ASSERT_TRUE(display->takeEvent(event));
    EXPECT_EQ(event.kind, platform::DisplayEvent::Kind::KeyDown);
    EXPECT_EQ(event.key, 27);
    ASSERT_TRUE(display->takeEvent(event));
    EXPECT_EQ(event.kind, platform::DisplayEvent::Kind::Quit);
    EXPECT_EQ(event.quitCode, 3);
    EXPECT_FALSE(display->takeEvent(event));
}

} // namespace
