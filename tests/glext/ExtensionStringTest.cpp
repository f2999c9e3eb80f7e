#include "glext/ExtensionString.h"

#include <gtest/gtest.h>

using namespace glext;

namespace {

struct SearchCase {
    const char* extensions;
    const char* name;
    bool found;
};

constexpr SearchCase searchCases[] = {
    // whole words anywhere in the list
    {"GL_A GL_B GL_C", "GL_A", true},
    {"GL_A GL_B GL_C", "GL_B", true},
    {"GL_A GL_B GL_C", "GL_C", true},
    {"GL_A", "GL_A", true},
    {"GL_A GL_B ", "GL_B", true},
    // a prefix of an offered name is not that name
    {"GL_NV_texture_shader2", "GL_NV_texture_shader", false},
    {"GL_NV_texture_shader2 GL_NV_texture_shader3", "GL_NV_texture_shader", false},
    // ... and the search goes on past it
    {"GL_NV_texture_shader2 GL_NV_texture_shader", "GL_NV_texture_shader", true},
    {"GL_NV_texture_shader2 GL_NV_texture_shader GL_X", "GL_NV_texture_shader", true},
    // a suffix of an offered name is not that name either
    {"XGL_NV_fence", "GL_NV_fence", false},
    {"XGL_NV_fence GL_NV_fence", "GL_NV_fence", true},
    // names the search refuses
    {"GL_A GL_B", "", false},
    {"GL_A GL_B", "GL_A GL_B", false},
    {"GL_A GL_B", "GL_A ", false},
    {"", "GL_A", false},
    {nullptr, "GL_A", false},
    {"GL_A", nullptr, false},
};

TEST(ContainsExtensionName, FindsWholeWordsOnly)
{
    for (const SearchCase& c : searchCases) {
        EXPECT_EQ(containsExtensionName(c.extensions, c.name), c.found)
            << "list \"" << (c.extensions ? c.extensions : "(null)") << "\", name \"" << (c.name ? c.name : "(null)")
            << "\"";
    }
}

} // namespace
