#include "glext/ExtensionRegistry.h"

#include "glext/CoreVersion.h"
#include "glext/EntryPointTables.h"
#include "glext/ExtensionString.h"

#include <utility>

namespace glext {

ExtensionRegistry extensionRegistry;

namespace {

const char* readString(const DriverQueries& driver, GLenum name)
{
    if (!driver.getString) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(driver.getString(name));
}

void* lookUp(const DriverQueries& driver, const char* name)
{
    return driver.getProcAddress ? driver.getProcAddress(name) : nullptr;
}

void fetchOfferedGroups(ExtensionRegistry& registry, std::span<const EntryPointGroup> groups)
{
    for (const EntryPointGroup& group : groups) {
        if (!group.offered(registry)) {
            continue;
        }
        for (const EntryPoint& entryPoint : group.entryPoints) {
            entryPoint.store(registry, lookUp(registry.driver, entryPoint.name));
        }
    }
}

} // namespace

void ExtensionRegistry::initialize(DriverQueries queries)
{
    *this = ExtensionRegistry{};
    driver = std::move(queries);

    // Without a version string there is no usable context: no OpenGL flag at all.
    if (const char* version = readString(driver, GL_VERSION); version != nullptr) {
        const CoreVersions core = parseCoreVersions(version);
        version1_2 = core.version1_2;
        version1_3 = core.version1_3;
        version1_4 = core.version1_4;
        for (std::size_t i = 0; i < glExtensionNames.size(); ++i) {
            glExtensions[i] = hasGLExtension(glExtensionNames[i]);
        }
        fetchOfferedGroups(*this, glEntryPointGroups);
    }

    wglGetExtensionsStringARB = lookUp(driver, "wglGetExtensionsStringARB");
    wglGetExtensionsStringEXT = lookUp(driver, "wglGetExtensionsStringEXT");
    wglGetExtensionsStringARBFound = wglGetExtensionsStringARB != nullptr;
    wglGetExtensionsStringEXTFound = wglGetExtensionsStringEXT != nullptr;
    for (std::size_t i = 0; i < wglExtensionNames.size(); ++i) {
        wglExtensions[i] = hasWGLExtension(wglExtensionNames[i]);
    }
    fetchOfferedGroups(*this, wglEntryPointGroups);
}

bool ExtensionRegistry::hasGLExtension(const char* name) const
{
    // Read anew on every query, as the driver may answer per context.
    return containsExtensionName(readString(driver, GL_EXTENSIONS), name);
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
    return glActiveTextureARB != nullptr && glMultiTexCoord2fARB != nullptr;
}

} // namespace glext
