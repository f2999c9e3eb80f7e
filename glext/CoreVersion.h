#pragma once

namespace glext {

// Which core versions beyond 1.1 a GL_VERSION string reaches.

struct CoreVersions {
    bool version1_2 = false;
    bool version1_3 = false;
    bool version1_4 = false;
};

// A string that starts with a major version of 2 or more ("2.1", "4.5
// (Compatibility Profile) Mesa 22.3.6") reaches all three. Otherwise the
// character after the first "1." decides: '2' gives 1.2; '3' gives 1.2 and
// 1.3; '4' or any character above it gives all three; anything else, no
// "1." at all, or a null string gives none.
CoreVersions parseCoreVersions(const char* version);

} // namespace glext
