#pragma once
// The shape of the generated entry-point tables (EntryPointTables.cpp) and
// the conditions their groups wait for.

#include "glext/ExtensionRegistry.h"

#include <span>
#include <type_traits>

namespace glext {

// One entry point: its published name and where its address goes.
struct EntryPoint {
    const char* name;
    void (*store)(ExtensionRegistry& registry, void* address);
};

// Entry points fetched together when `offered` holds for the record.
struct EntryPointGroup {
    bool (*offered)(const ExtensionRegistry& registry);
    std::span<const EntryPoint> entryPoints;
};

// In fetching order: core versions, then the catalogue's order.
extern const std::span<const EntryPointGroup> glEntryPointGroups;
extern const std::span<const EntryPointGroup> wglEntryPointGroups;

// A typed store per pointer keeps the tables free of casts through void**.
template <auto member>
void storeAddress(ExtensionRegistry& registry, void* address)
{
    using Pointer = std::remove_reference_t<decltype(registry.*member)>;
    registry.*member = reinterpret_cast<Pointer>(address);
}

inline bool whenVersion1_2(const ExtensionRegistry& registry) { return registry.version1_2 != 0; }
inline bool whenVersion1_3(const ExtensionRegistry& registry) { return registry.version1_3 != 0; }
inline bool whenVersion1_4(const ExtensionRegistry& registry) { return registry.version1_4 != 0; }

template <auto extension>
bool whenOffered(const ExtensionRegistry& registry)
{
    return registry.offers(extension);
}

// The imaging subset publishes glBlendColor and glBlendEquation, which core
// 1.4 adopted; glext.h files them under 1.4 only.
inline bool whenBlendColorOrEquation(const ExtensionRegistry& registry)
{
    return registry.version1_4 != 0 || registry.offers(GLExtension::ARB_imaging);
}

// Both program extensions publish the program-object calls; glext.h files
// them under ARB_fragment_program only.
inline bool whenAnyArbProgram(const ExtensionRegistry& registry)
{
    return registry.offers(GLExtension::ARB_vertex_program) || registry.offers(GLExtension::ARB_fragment_program);
}

// GL_NV_half_float's calls for other features exist only with those features.
template <GLExtension feature>
bool whenHalfFloatWith(const ExtensionRegistry& registry)
{
    return registry.offers(GLExtension::NV_half_float) && registry.offers(feature);
}

inline bool whenHalfFloatMultiTexCoord(const ExtensionRegistry& registry)
{
    return registry.offers(GLExtension::NV_half_float) &&
           (registry.version1_3 != 0 || registry.offers(GLExtension::ARB_multitexture));
}

} // namespace glext
