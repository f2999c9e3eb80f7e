/*
 * Checks parseCoreVersions against a table of version strings, from null and empty through vendor
 * suffixes and two-digit majors, expecting each 1.x flag to be set once the version reaches it.
 */
#include "glext/CoreVersion.h"

#include <gtest/gtest.h>

using namespace glext;

namespace {

struct VersionCase {
    const char* version;
    bool version1_2;
    bool version1_3;
    bool version1_4;
};

// "1." has no minor digit and sets nothing; "10.0" shows that a two-digit major counts as 2.0 or
// later rather than as 1.0.
constexpr VersionCase versionCases[] = {
    {nullptr, false, false, false},
    {"", false, false, false},
    {"1.1.0", false, false, false},
    {"1.2", true, false, false},
    {"1.3.1", true, true, false},
    {"1.4.0 NVIDIA", true, true, true},
    {"1.5.0", true, true, true},
    {"1.", false, false, false},
    // 2.0 and later include every 1.x feature
    {"2.0", true, true, true},
    {"2.1", true, true, true},
    {"2.1 Mesa 21.0.1", true, true, true},
    {"3.1 Mesa 21.1.5", true, true, true},
    {"4.5 (Compatibility Profile) Mesa 22.3.6", true, true, true},
    {"10.0", true, true, true},
    // without a leading major number the first "1." decides
    {"OpenGL 1.3 driver", true, true, false},
    {"version one", false, false, false},
};

TEST(ParseCoreVersions, SetsTheFlagsTheVersionReaches)
{
    for (const VersionCase& c : versionCases) {
        const CoreVersions core = parseCoreVersions(c.version);
        // A null version is shown as "(null)", because streaming a null char pointer is undefined.
        const char* shown = c.version ? c.version : "(null)";
        EXPECT_EQ(core.version1_2, c.version1_2) << shown;
        EXPECT_EQ(core.version1_3, c.version1_3) << shown;
        EXPECT_EQ(core.version1_4, c.version1_4) << shown;
    }
}

} // namespace
