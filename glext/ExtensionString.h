#pragma once

namespace glext {

// Whole-word lookup in a space-separated extension string.

// True when name appears in extensions as a whole word: at the start or
// after a space, and followed by a space or the end. A match that is only
// the front of a longer name does not count, and the search goes on past it.
// False for a null string, a null or empty name, or a name holding a space.
bool containsExtensionName(const char* extensions, const char* name);

} // namespace glext
