#pragma once
// What each backend (sdl/, win32/, web/) supplies for MessageBox.cpp, which
// sends boxes to the test handler when one is set and here otherwise. For
// the backends only; the rest of the program uses MessageBox.h.

#include "platform/MessageBoxKinds.h"

namespace platform {

// The box on the desktop (or the page), and its line on stderr where the
// backend has one.
void showDesktopMessageBox(const char* text, const char* title, BoxIcon icon);
bool askDesktopYesNo(const char* text, const char* title);

// The handler set by setMessageBoxHandler, or null.
MessageBoxHandler messageBoxHandler();

} // namespace platform
