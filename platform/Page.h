#pragma once
// The page around the browser build: its frame loop and its notices. Only
// the browser build has these.

namespace platform {

// Calls frame(user) once per display frame (the page's animation frames)
// until it returns false. Returns at once: the page calls back after the
// program's main has returned.
void runEveryDisplayFrame(bool (*frame)(void* user), void* user);

// Tells the page something it shows or logs: what names it ("loading",
// "scene", "ended", ...), value goes with it.
void tellPage(const char* what, double value);

} // namespace platform
