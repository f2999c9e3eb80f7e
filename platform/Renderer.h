#pragma once
// What the OpenGL driver says of itself, read where the platform decides
// for the program (multisampling, the browser's step-down).

#include <string_view>

namespace platform {

// True for the renderers that rasterise on the CPU (GL_RENDERER names
// them): Mesa's llvmpipe and softpipe, and SwiftShader, the browsers'
// software WebGL. Null (no context) is not one.
inline bool isSoftwareRenderer(const char* glRenderer)
{
    if (glRenderer == nullptr)
        return false;
    const std::string_view name = glRenderer;
    for (const std::string_view software : {"llvmpipe", "softpipe", "SwiftShader"}) {
        if (name.find(software) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace platform
