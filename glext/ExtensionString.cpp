/*
 * Finds a name as a whole space-separated word, searching again past each hit that sits inside a
 * longer name.
 */
#include "glext/ExtensionString.h"

#include <cstring>

namespace glext {

bool containsExtensionName(const char* extensions, const char* name)
{
    if (extensions == nullptr || name == nullptr || name[0] == '\0' || std::strchr(name, ' ') != nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + 1, name)) {
        // Testing at == extensions first keeps at[-1] from reading before the string.
        const bool startsWord = at == extensions || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

} // namespace glext
