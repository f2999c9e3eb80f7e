#include "glext/ExtensionRegistry.h"

#include "glext/ExtensionString.h"

namespace glext {

ExtensionRegistry extensionRegistry;

// initialize() lives in RegistryInitialize.cpp: it walks the generated
// entry-point tables, which are written in terms of this record, so the
// record's own file stays beneath them.

const char* DriverQueries::readString(GLenum name) const
{
    return getString ? reinterpret_cast<const char*>(getString(name)) : nullptr;
}

void* DriverQueries::lookUp(const char* name) const { return getProcAddress ? getProcAddress(name) : nullptr; }

bool ExtensionRegistry::hasGLExtension(const char* name) const
{
    // Read anew on every query, as the driver may answer per context.
    return containsExtensionName(driver.readString(GL_EXTENSIONS), name);
}

bool ExtensionRegistry::hasWGLExtension(const char* name) const
{
    // The platform's window-system string stands in for
    // wglGetExtensionsStringARB/EXT, which no Linux window system has.
    return containsExtensionName(driver.windowSystemExtensions, name);
}

bool ExtensionRegistry::offers(GLExtension extension) const
{
    return glExtensions[static_cast<std::size_t>(extension)] != 0;
}

bool ExtensionRegistry::offers(WGLExtension extension) const
{
    return wglExtensions[static_cast<std::size_t>(extension)] != 0;
}

bool ExtensionRegistry::hasMultitextureEntryPoints() const
{
    return glActiveTextureARB != nullptr && glClientActiveTextureARB != nullptr;
}

} // namespace glext
