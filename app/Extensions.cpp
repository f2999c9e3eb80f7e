#include "app/Extensions.h"

#include "glext/ExtensionRegistry.h"

#include <GL/gl.h>

namespace app {

void initializeExtensions(platform::Display& display)
{
    // The queries refer to the display, which outlives every use of the
    // registry: the registry is only read while the context exists.
    glext::extensionRegistry.initialize({
        .getString = glGetString,
        .getProcAddress = [&display](const char* name) { return display.procAddress(name); },
        .windowSystemExtensions = display.windowSystemExtensions(),
    });
}

bool hasMultitextureEntryPoints() { return glext::extensionRegistry.hasMultitextureEntryPoints(); }

} // namespace app
