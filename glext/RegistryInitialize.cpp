// The registry's filling, apart from the record itself: it walks the
// generated entry-point tables, which are written in terms of the record
// (ExtensionRegistry.h) and so sit above it.

#include "glext/CoreVersion.h"
#include "glext/EntryPointTables.h"
#include "glext/ExtensionRegistry.h"

#include <utility>

namespace glext {

namespace {

void fetchOfferedGroups(ExtensionRegistry& registry, std::span<const EntryPointGroup> groups)
{
    for (const EntryPointGroup& group : groups) {
        if (!group.offered(registry)) {
            continue;
        }
        for (const EntryPoint& entryPoint : group.entryPoints) {
            entryPoint.store(registry, registry.driver.lookUp(entryPoint.name));
        }
    }
}

} // namespace

void ExtensionRegistry::initialize(DriverQueries queries)
{
    *this = ExtensionRegistry{};
    driver = std::move(queries);

    // Without a version string there is no usable context: no OpenGL flag at all.
    if (const char* version = driver.readString(GL_VERSION); version != nullptr) {
        const CoreVersions core = parseCoreVersions(version);
        version1_2 = core.version1_2;
        version1_3 = core.version1_3;
        version1_4 = core.version1_4;
        for (std::size_t i = 0; i < glExtensionNames.size(); ++i) {
            glExtensions[i] = hasGLExtension(glExtensionNames[i]);
        }
        fetchOfferedGroups(*this, glEntryPointGroups);
    }

    wglGetExtensionsStringARB = driver.lookUp("wglGetExtensionsStringARB");
    wglGetExtensionsStringEXT = driver.lookUp("wglGetExtensionsStringEXT");
    wglGetExtensionsStringARBFound = wglGetExtensionsStringARB != nullptr;
    wglGetExtensionsStringEXTFound = wglGetExtensionsStringEXT != nullptr;
    for (std::size_t i = 0; i < wglExtensionNames.size(); ++i) {
        wglExtensions[i] = hasWGLExtension(wglExtensionNames[i]);
    }
    fetchOfferedGroups(*this, wglEntryPointGroups);
}

} // namespace glext
