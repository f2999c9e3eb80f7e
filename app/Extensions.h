#pragma once
// The bridge between the display and the extension registry.

#include "platform/Display.h"

namespace app {

// Fills the process-wide extension registry from the current context.
void initializeExtensions(platform::Display& display);
// True when the multitexture entry points the scenes call were found.
bool hasMultitextureEntryPoints();

} // namespace app
