#pragma once
// What the driver offers beyond OpenGL 1.1: core versions 1.2 to 1.4, the
// catalogued OpenGL and WGL extensions, and their entry points. Filled once
// right after the rendering context is made current; read-only afterwards.
// The demo itself calls only glActiveTextureARB and glClientActiveTextureARB.

#include "glext/Catalogue.h"
#include "glext/EntryPoints.h"

#include <array>
#include <functional>

namespace glext {

// The three driver calls the registry makes, so that tests can stand in for
// a driver.
struct DriverQueries {
    std::function<const GLubyte*(GLenum)> getString;  // glGetString of the current context
    std::function<void*(const char*)> getProcAddress; // the window system's GetProcAddress
    // The window system's extension string, WGL's counterpart; null when the
    // window system has none (SDL2 and EGL), which leaves every WGL flag 0.
    // Must stay valid while the registry answers hasWGLExtension.
    const char* windowSystemExtensions = nullptr;

    // getString(name) as text; null without getString.
    const char* readString(GLenum name) const;
    // getProcAddress(name); null without getProcAddress.
    void* lookUp(const char* name) const;
};

struct ExtensionRegistry : GLEntryPoints, WGLEntryPoints {
    // Core versions, 1 when the driver's version string reaches them.
    int version1_2 = 0;
    int version1_3 = 0;
    int version1_4 = 0;
    // 1 per offered extension, indexed by GLExtension / WGLExtension.
    std::array<int, glExtensionNames.size()> glExtensions{};
    std::array<int, wglExtensionNames.size()> wglExtensions{};
    // The WGL extension-string entry points, looked up by name; on Linux
    // the window system never has them.
    int wglGetExtensionsStringARBFound = 0;
    int wglGetExtensionsStringEXTFound = 0;
    void* wglGetExtensionsStringARB = nullptr;
    void* wglGetExtensionsStringEXT = nullptr;

    DriverQueries driver;

    // Clears the record, then detects versions and extensions through driver
    // and fetches the entry points of everything offered. Needs a current
    // rendering context. Missing pieces stay 0 or null; nothing is reported.
    void initialize(DriverQueries queries);

    // Whole-word search of the current extension strings; false for an
    // empty name, a name holding a space, or a missing string.
    bool hasGLExtension(const char* name) const;
    bool hasWGLExtension(const char* name) const;

    bool offers(GLExtension extension) const;
    bool offers(WGLExtension extension) const;

    // Texturing selects units through glActiveTextureARB, and the second
    // unit's coordinate array through glClientActiveTextureARB; false means
    // the demo cannot run on this driver.
    bool hasMultitextureEntryPoints() const;
};

// The process-wide record, zero until the display fills it.
extern ExtensionRegistry extensionRegistry;

} // namespace glext
