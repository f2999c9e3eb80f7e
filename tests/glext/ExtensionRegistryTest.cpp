/*
 * Drives ExtensionRegistry through a driver faked with strings, checking which catalogue flags it
 * sets and which entry points it asks for, and in what order. FakeDriver hands initialize a
 * DriverQueries whose lambdas capture the driver by pointer. Each test then reads the registry's
 * flags and pointers, together with the driver's record of requested names. Entry points are told
 * apart by name: every fetched pointer points at the characters of its own name. Because the
 * registry keeps the queries and reads the extension string again on each query, every driver must
 * outlive the use of its registry.
 */
#include "glext/ExtensionRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace glext;

namespace {

// A driver made of strings. Every looked-up name is recorded and answered
// with its own non-null address unless it is listed as missing.
struct FakeDriver {
    // 1.1.0 reaches no 1.x flag, so by default only the extension string decides what is fetched.
    std::string version = "1.1.0";
    std::string extensions;
    // Null stands for a platform that has no window-system extension string.
    const char* windowSystemExtensions = nullptr;
    std::set<std::string> missing;
    std::deque<std::string> requested;
    // When set, GL_VERSION answers null, which the registry must treat as no usable context.
    bool noVersion = false;

    DriverQueries queries()
    {
        DriverQueries q;
        q.getString = [this](GLenum name) -> const GLubyte* {
            if (name == GL_VERSION) {
                return noVersion ? nullptr : reinterpret_cast<const GLubyte*>(version.c_str());
            }
            if (name == GL_EXTENSIONS) {
                return reinterpret_cast<const GLubyte*>(extensions.c_str());
            }
            // Any other enum answers null.
            return nullptr;
        };
        q.getProcAddress = [this](const char* name) -> void* {
            requested.emplace_back(name);
            if (missing.count(name) != 0) {
                return nullptr;
            }
            return requested.back().data();
        };
        q.windowSystemExtensions = windowSystemExtensions;
        return q;
    }

    bool wasRequested(const std::string& name) const
    {
        return std::find(requested.begin(), requested.end(), name) != requested.end();
    }

    std::vector<std::string> requestedWithPrefix(const std::string& prefix) const
    {
        std::vector<std::string> names;
        for (const std::string& name : requested) {
            // rfind with position 0 is a starts-with test; the result keeps fetch order, which the
            // ordering test relies on.
            if (name.rfind(prefix, 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }
};

// The record is large; tests keep their own off the stack.
std::unique_ptr<ExtensionRegistry> initializedWith(FakeDriver& driver)
{
    auto registry = std::make_unique<ExtensionRegistry>();
    // The queries' lambdas point into driver, so driver must outlive every later query made
    // through this registry.
    registry->initialize(driver.queries());
    return registry;
}

// A catalogue enum's value is its index in the glExtensions flag array.
std::size_t indexOf(GLExtension extension) { return static_cast<std::size_t>(extension); }

TEST(ExtensionRegistry, SetsTheFlagsOfOfferedCatalogueNamesOnly)
{
    FakeDriver driver;
    driver.version = "1.3.1";
    // GL_OTHER is not in the catalogue, and GL_NV_texture_shader2 must not set the flag of its
    // prefix GL_NV_texture_shader.
    driver.extensions = "GL_EXT_fog_coord GL_NV_texture_shader2 GL_ARB_multitexture GL_OTHER";
    auto registry = initializedWith(driver);

    EXPECT_EQ(registry->version1_2, 1);
    EXPECT_EQ(registry->version1_3, 1);
    EXPECT_EQ(registry->version1_4, 0);
    std::vector<std::size_t> offered;
    // Indices are gathered in ascending order, so expected follows catalogue order (ARB, EXT, NV)
    // rather than the order of the string.
    for (std::size_t i = 0; i < registry->glExtensions.size(); ++i) {
        if (registry->glExtensions[i] != 0) {
            EXPECT_EQ(registry->glExtensions[i], 1);
            offered.push_back(i);
        }
    }
    const std::vector<std::size_t> expected = {indexOf(GLExtension::ARB_multitexture),
                                               indexOf(GLExtension::EXT_fog_coord),
                                               indexOf(GLExtension::NV_texture_shader2)};
    EXPECT_EQ(offered, expected);
    EXPECT_FALSE(registry->offers(GLExtension::NV_texture_shader));
}

TEST(ExtensionRegistry, FetchesOnlyTheEntryPointsOfOfferedExtensions)
{
    FakeDriver driver;
    driver.extensions = "GL_ARB_multitexture GL_ARB_texture_env_combine";
    auto registry = initializedWith(driver);

    const std::vector<std::string> fetched = driver.requestedWithPrefix("gl");
    // 34 is glActiveTextureARB, glClientActiveTextureARB and 32 glMultiTexCoord variants; the loop
    // below shows that GL_ARB_texture_env_combine adds no entry point.
    ASSERT_EQ(fetched.size(), 34u);
    EXPECT_EQ(fetched.front(), "glActiveTextureARB");
    EXPECT_EQ(fetched[1], "glClientActiveTextureARB");
    for (const std::string& name : fetched) {
        EXPECT_TRUE(name.rfind("glMultiTexCoord", 0) == 0 || name == "glActiveTextureARB" ||
                    name == "glClientActiveTextureARB")
            << name;
        EXPECT_EQ(name.substr(name.size() - 3), "ARB") << name;
    }
    EXPECT_EQ(reinterpret_cast<const char*>(registry->glMultiTexCoord2fARB), std::string("glMultiTexCoord2fARB"));
    // At version 1.1.0 the core counterparts stay null even though the ARB ones are fetched.
    EXPECT_EQ(registry->glActiveTexture, nullptr);
    EXPECT_EQ(registry->glTexImage3D, nullptr);
    EXPECT_TRUE(registry->hasMultitextureEntryPoints());
}

TEST(ExtensionRegistry, FetchesCoreVersionsBeforeExtensionsInCatalogueOrder)
{
    FakeDriver driver;
    driver.version = "1.4.0";
    // The string lists NV first, but the fetches must follow core versions 1.2, 1.3 and 1.4, then
    // catalogue order, which puts NV last.
    driver.extensions = "GL_NV_fence GL_ARB_window_pos GL_EXT_blend_color";
    auto registry = initializedWith(driver);

    const std::vector<std::string> fetched = driver.requestedWithPrefix("gl");
    auto position = [&](const std::string& name) {
        return std::find(fetched.begin(), fetched.end(), name) - fetched.begin();
    };
    EXPECT_EQ(fetched.front(), "glDrawRangeElements");
    EXPECT_LT(position("glTexImage3D"), position("glActiveTexture"));
    EXPECT_LT(position("glActiveTexture"), position("glBlendFuncSeparate"));
    EXPECT_LT(position("glBlendFuncSeparate"), position("glWindowPos2dARB"));
    EXPECT_LT(position("glWindowPos2dARB"), position("glBlendColorEXT"));
    EXPECT_LT(position("glBlendColorEXT"), position("glSetFenceNV"));
    EXPECT_EQ(fetched.back(), "glSetFenceNV");
    EXPECT_NE(registry->glSetFenceNV, nullptr);
}

TEST(ExtensionRegistry, LeavesEntryPointsTheDriverLacksNull)
{
    FakeDriver driver;
    driver.extensions = "GL_ARB_multitexture";
    // With one of the pair missing, the extension is still offered, but the pair is incomplete.
    driver.missing = {"glClientActiveTextureARB"};
    auto registry = initializedWith(driver);

    EXPECT_TRUE(registry->offers(GLExtension::ARB_multitexture));
    EXPECT_NE(registry->glActiveTextureARB, nullptr);
    EXPECT_EQ(registry->glClientActiveTextureARB, nullptr);
    EXPECT_FALSE(registry->hasMultitextureEntryPoints());

    FakeDriver withoutMultitexture;
    withoutMultitexture.version = "1.5.0";
    withoutMultitexture.extensions = "GL_EXT_bgra";
    // Version 1.5 reaches 1.3 in core, yet without GL_ARB_multitexture the check still fails, so
    // core entry points alone do not satisfy it.
    EXPECT_FALSE(initializedWith(withoutMultitexture)->hasMultitextureEntryPoints());
}

TEST(ExtensionRegistry, SetsNoOpenGLFlagWithoutAVersionString)
{
    FakeDriver driver;
    // The extension string is present, yet with no version nothing is flagged or fetched.
    driver.noVersion = true;
    driver.extensions = "GL_ARB_multitexture GL_EXT_fog_coord";
    auto registry = initializedWith(driver);

    EXPECT_EQ(registry->version1_2, 0);
    EXPECT_TRUE(
        std::all_of(registry->glExtensions.begin(), registry->glExtensions.end(), [](int flag) { return flag == 0; }));
    EXPECT_TRUE(driver.requestedWithPrefix("gl").empty());
    EXPECT_EQ(registry->glActiveTextureARB, nullptr);
}

TEST(ExtensionRegistry, StartsOverOnEveryInitialize)
{
    FakeDriver rich;
    rich.version = "2.1";
    rich.extensions = "GL_ARB_multitexture";
    auto registry = initializedWith(rich);
    ASSERT_NE(registry->glActiveTextureARB, nullptr);

    FakeDriver poor;
    // poor keeps its defaults, 1.1.0 and an empty extension string, so every flag and pointer that
    // rich filled must go back to zero or null.
    registry->initialize(poor.queries());
    EXPECT_EQ(registry->version1_4, 0);
    EXPECT_FALSE(registry->offers(GLExtension::ARB_multitexture));
    EXPECT_EQ(registry->glActiveTextureARB, nullptr);
    EXPECT_EQ(registry->glActiveTexture, nullptr);
}

TEST(ExtensionRegistry, ReadsTheExtensionStringAnewOnEveryQuery)
{
    FakeDriver driver;
    driver.extensions = "GL_A";
    auto registry = initializedWith(driver);
    EXPECT_TRUE(registry->hasGLExtension("GL_A"));
    // The registry still holds the same driver's getString, so the changed string is seen without
    // initializing again.
    driver.extensions = "GL_B";
    EXPECT_FALSE(registry->hasGLExtension("GL_A"));
    EXPECT_TRUE(registry->hasGLExtension("GL_B"));
}

TEST(ExtensionRegistry, KeepsEveryWGLFlagZeroWithoutAWindowSystemString)
{
    FakeDriver driver;
    // WGL names that appear in the GL extension string must not count; only the window-system
    // string can set WGL flags.
    driver.extensions = "WGL_ARB_pbuffer WGL_EXT_swap_control";
    auto registry = initializedWith(driver);

    EXPECT_TRUE(std::all_of(registry->wglExtensions.begin(), registry->wglExtensions.end(),
                            [](int flag) { return flag == 0; }));
    EXPECT_FALSE(registry->hasWGLExtension("WGL_ARB_pbuffer"));
    const std::vector<std::string> wglFetched = driver.requestedWithPrefix("wgl");
    // Even without extensions, both string getters are looked up and nothing else.
    const std::vector<std::string> onlyTheStrings = {"wglGetExtensionsStringARB", "wglGetExtensionsStringEXT"};
    EXPECT_EQ(wglFetched, onlyTheStrings);
    EXPECT_EQ(registry->wglCreatePbufferARB, nullptr);
}

TEST(ExtensionRegistry, FetchesWGLEntryPointsOfOfferedWindowSystemExtensions)
{
    FakeDriver driver;
    driver.windowSystemExtensions = "WGL_ARB_pbuffer WGL_EXT_swap_control WGL_ARB_multisample";
    driver.missing = {"wglGetExtensionsStringEXT"};
    auto registry = initializedWith(driver);

    // The Found fields record whether each string getter was fetched; EXT is listed as missing, so
    // it stays 0.
    EXPECT_EQ(registry->wglGetExtensionsStringARBFound, 1);
    EXPECT_EQ(registry->wglGetExtensionsStringEXTFound, 0);
    EXPECT_TRUE(registry->offers(WGLExtension::ARB_pbuffer));
    EXPECT_TRUE(registry->offers(WGLExtension::EXT_swap_control));
    EXPECT_TRUE(registry->offers(WGLExtension::ARB_multisample));
    // ARB_pixel_format is not in the string, so its calls such as wglChoosePixelFormatARB stay
    // null.
    EXPECT_FALSE(registry->offers(WGLExtension::ARB_pixel_format));
    EXPECT_NE(registry->wglCreatePbufferARB, nullptr);
    EXPECT_NE(registry->wglQueryPbufferARB, nullptr);
    EXPECT_NE(registry->wglSwapIntervalEXT, nullptr);
    EXPECT_EQ(registry->wglChoosePixelFormatARB, nullptr);
    // 2 string getters, 5 pbuffer calls and 2 swap-control calls; ARB_multisample brings none.
    EXPECT_EQ(driver.requestedWithPrefix("wgl").size(), 2u + 5u + 2u);
}

// Which of GL_NV_half_float's groups arrive, told by one entry point each.
struct HalfFloatCase {
    const char* version;
    const char* extensions;
    // basic covers the plain half-float calls; each of the others is one group that needs its own
    // feature as well.
    bool basic, multiTexCoord, fogCoord, secondaryColor, vertexWeight, vertexAttrib;
};

constexpr HalfFloatCase halfFloatCases[] = {
    {"1.1", "GL_NV_half_float", true, false, false, false, false, false},
    {"1.3", "GL_NV_half_float", true, true, false, false, false, false},
    {"1.2", "GL_NV_half_float GL_ARB_multitexture", true, true, false, false, false, false},
    {"1.1", "GL_NV_half_float GL_EXT_fog_coord", true, false, true, false, false, false},
    {"1.1", "GL_NV_half_float GL_EXT_secondary_color", true, false, false, true, false, false},
    {"1.1", "GL_NV_half_float GL_EXT_vertex_weighting", true, false, false, false, true, false},
    {"1.1", "GL_NV_half_float GL_NV_vertex_program", true, false, false, false, false, true},
    {"1.5",
     "GL_NV_half_float GL_EXT_fog_coord GL_EXT_secondary_color GL_EXT_vertex_weighting "
     "GL_NV_vertex_program",
     true, true, true, true, true, true},
    // the features alone bring none of the half-float calls
    {"1.5",
     "GL_ARB_multitexture GL_EXT_fog_coord GL_EXT_secondary_color "
     "GL_EXT_vertex_weighting GL_NV_vertex_program",
     false, false, false, false, false, false},
};

TEST(ExtensionRegistry, FetchesHalfFloatGroupsWithTheFeaturesTheyExtend)
{
    for (const HalfFloatCase& c : halfFloatCases) {
        FakeDriver driver;
        driver.version = c.version;
        driver.extensions = c.extensions;
        auto registry = initializedWith(driver);
        SCOPED_TRACE(std::string(c.version) + " / " + c.extensions);
        EXPECT_EQ(registry->glVertex2hNV != nullptr, c.basic);
        EXPECT_EQ(registry->glTexCoord4hvNV != nullptr, c.basic);
        EXPECT_EQ(registry->glMultiTexCoord2hNV != nullptr, c.multiTexCoord);
        EXPECT_EQ(registry->glFogCoordhNV != nullptr, c.fogCoord);
        EXPECT_EQ(registry->glSecondaryColor3hNV != nullptr, c.secondaryColor);
        EXPECT_EQ(registry->glVertexWeighthvNV != nullptr, c.vertexWeight);
        EXPECT_EQ(registry->glVertexAttribs4hvNV != nullptr, c.vertexAttrib);
        // Group sizes: 20 basic, 8 multi-texcoord, 2 fog, 2 secondary color, 2 vertex weight, 12
        // vertex attrib; the case with every group gives 20+8+2+2+2+12 = 46.
        const std::size_t expectedHalfFloatCalls = (c.basic ? 20 : 0) + (c.multiTexCoord ? 8 : 0) +
                                                   (c.fogCoord ? 2 : 0) + (c.secondaryColor ? 2 : 0) +
                                                   (c.vertexWeight ? 2 : 0) + (c.vertexAttrib ? 12 : 0);
        const auto halfFloatCalls =
            std::count_if(driver.requested.begin(), driver.requested.end(), [](const std::string& name) {
                // A name ending in hNV or hvNV marks a half-float call, for example glVertex2hNV
                // or glTexCoord4hvNV; no other fetched name may end that way, or the count would
                // be off.
                return (name.size() > 3 && name.compare(name.size() - 3, 3, "hNV") == 0) ||
                       (name.size() > 4 && name.compare(name.size() - 4, 4, "hvNV") == 0);
            });
        EXPECT_EQ(static_cast<std::size_t>(halfFloatCalls), expectedHalfFloatCalls);
    }
}

// Calls one feature publishes but glext.h files under another.
TEST(ExtensionRegistry, FetchesSharedCallsForEitherFeatureThatPublishesThem)
{
    FakeDriver vertexProgram;
    vertexProgram.extensions = "GL_ARB_vertex_program";
    auto registry = initializedWith(vertexProgram);
    EXPECT_NE(registry->glBindProgramARB, nullptr);
    EXPECT_NE(registry->glVertexAttribPointerARB, nullptr);

    FakeDriver fragmentProgram;
    fragmentProgram.extensions = "GL_ARB_fragment_program";
    // Reassigning the unique_ptr frees the previous registry, and the old driver is not queried
    // again.
    registry = initializedWith(fragmentProgram);
    EXPECT_NE(registry->glBindProgramARB, nullptr);
    // The fragment program extension shares glBindProgramARB but not the vertex attribute calls.
    EXPECT_EQ(registry->glVertexAttribPointerARB, nullptr);

    FakeDriver imaging;
    imaging.version = "1.2";
    imaging.extensions = "GL_ARB_imaging";
    registry = initializedWith(imaging);
    EXPECT_NE(registry->glColorTable, nullptr);
    EXPECT_NE(registry->glBlendColor, nullptr);
    EXPECT_NE(registry->glBlendEquation, nullptr);
    // GL_ARB_imaging at 1.2 brings the color-table and blend-color calls, but not
    // glBlendFuncSeparate, which needs 1.4.
    EXPECT_EQ(registry->glBlendFuncSeparate, nullptr);

    FakeDriver neither;
    neither.version = "1.3";
    registry = initializedWith(neither);
    // At 1.3 with no extension string, none of the shared calls is fetched.
    EXPECT_EQ(registry->glBindProgramARB, nullptr);
    EXPECT_EQ(registry->glBlendColor, nullptr);
}

} // namespace
