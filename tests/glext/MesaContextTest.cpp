/*
 * Fills the global extensionRegistry from a real headless Mesa context, then calls a fetched
 * pointer to show that it reaches the driver. The session, window and context must exist before
 * initialize, since glGetString needs a current context. The registry is initialized again with
 * empty queries before the context, window and session are torn down in reverse order.
 */
#include "glext/ExtensionRegistry.h"

#include "platform/Display.h"

#include <gtest/gtest.h>

using namespace glext;

namespace {

// The registry as the demo fills it: the global record, the driver's own
// glGetString, and the platform's GetProcAddress.
TEST(ExtensionRegistryOnMesa, FindsMultitextureAndItsEntryPoints)
{
    auto display = platform::createHeadlessDisplay();
    ASSERT_TRUE(display->openSession());
    ASSERT_TRUE(display->createWindow("glext", 640, 480, false));
    ASSERT_TRUE(display->createContext());

    platform::Display& current = *display;
    // The lambda holds a reference to the display, which stays valid only while display lives.
    extensionRegistry.initialize({
        .getString = glGetString,
        .getProcAddress = [&current](const char* name) { return current.procAddress(name); },
        .windowSystemExtensions = current.windowSystemExtensions(),
    });

    EXPECT_TRUE(extensionRegistry.offers(GLExtension::ARB_multitexture));
    // The driver's own version string is printed on failure.
    EXPECT_EQ(extensionRegistry.version1_4, 1) << glGetString(GL_VERSION);
    EXPECT_NE(extensionRegistry.glActiveTextureARB, nullptr);
    EXPECT_NE(extensionRegistry.glMultiTexCoord2fARB, nullptr);
    EXPECT_TRUE(extensionRegistry.hasMultitextureEntryPoints());
    EXPECT_FALSE(extensionRegistry.offers(WGLExtension::ARB_pbuffer));

    // The fetched pointer drives the driver: unit 1 becomes the active one.
    extensionRegistry.glActiveTextureARB(GL_TEXTURE1_ARB);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE1_ARB);
    // Unit 0 is restored so no later GL state starts on unit 1.
    extensionRegistry.glActiveTextureARB(GL_TEXTURE0_ARB);

    // Empty queries drop the lambda that refers to the display before the display is destroyed.
    extensionRegistry.initialize({});
    EXPECT_TRUE(display->destroyContext());
    EXPECT_TRUE(display->destroyWindow());
    EXPECT_TRUE(display->closeSession());
}

} // namespace
