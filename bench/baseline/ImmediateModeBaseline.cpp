/*
 * Takes over glDrawArrays and glDrawElements for the executable. While the flag set by
 * setImmediateModeBaseline is off, each forwards to the library's own entry point. While it is on,
 * each replays the draw as glBegin, one glArrayElement per vertex, and glEnd.
 */
#include "ImmediateModeBaseline.h"

#include <GL/gl.h>

#include <dlfcn.h>

namespace bench {

namespace {

bool immediate = false;

using DrawArrays = void (*)(GLenum, GLint, GLsizei);
using DrawElements = void (*)(GLenum, GLsizei, GLenum, const void*);

// The library's own entry points, behind the ones defined below.
template <class Function>
Function libraryEntry(const char* name)
{
    static_assert(sizeof(Function) == sizeof(void*));
    // RTLD_NEXT skips this executable's own definitions, so the lookup finds the GL library's
    // function rather than these.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

void setImmediateModeBaseline(bool on) { immediate = on; }

} // namespace bench

// Defined in the executable, these take the scenes' calls before the GL
// library sees them.
extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    if (!bench::immediate) {
        // Being static, the lookup runs once, on the first forwarded call, and is reused after.
        static const auto library = bench::libraryEntry<bench::DrawArrays>("glDrawArrays");
        library(mode, first, count);
        return;
    }
    glBegin(mode);
    for (GLint i = first; i < first + count; ++i)
        glArrayElement(i);
    glEnd();
}

extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    if (!bench::immediate) {
        static const auto library = bench::libraryEntry<bench::DrawElements>("glDrawElements");
        library(mode, count, type, indices);
        return;
    }
    glBegin(mode);
    for (GLsizei i = 0; i < count; ++i) {
        // Any index type other than short or int is read as unsigned bytes.
        if (type == GL_UNSIGNED_SHORT)
            glArrayElement(GLint(static_cast<const GLushort*>(indices)[i]));
        else if (type == GL_UNSIGNED_INT)
            glArrayElement(GLint(static_cast<const GLuint*>(indices)[i]));
        else
            glArrayElement(GLint(static_cast<const GLubyte*>(indices)[i]));
    }
    glEnd();
}
