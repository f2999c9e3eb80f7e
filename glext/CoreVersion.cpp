#include "glext/CoreVersion.h"

#include <cstring>

namespace glext {

namespace {

// The leading major number, or 0 when the string does not start with
// "<digits>.". Capped so that absurd digit runs cannot overflow.
int leadingMajorVersion(const char* version)
{
    constexpr int cap = 1000;
    int major = 0;
    const char* at = version;
    for (; *at >= '0' && *at <= '9'; ++at) {
        major = major < cap ? major * 10 + (*at - '0') : cap;
    }
    return at != version && *at == '.' ? major : 0;
}

} // namespace

CoreVersions parseCoreVersions(const char* version)
{
    if (version == nullptr) {
        return {};
    }
    // From 2.0 on every 1.x feature is core; the "1." rule would read the
    // minor digits of a later version (or a driver's own version) instead.
    if (leadingMajorVersion(version) >= 2) {
        return {true, true, true};
    }
    const char* one = std::strstr(version, "1.");
    if (one == nullptr) {
        return {};
    }
    const unsigned char minor = static_cast<unsigned char>(one[2]);
    return {minor >= '2', minor >= '3', minor >= '4'};
}

} // namespace glext
