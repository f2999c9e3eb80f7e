#pragma once
// Message boxes without an owner window. Each text is also written to
// stderr, so that a user without a desktop (or a log) still sees it.

#include "platform/MessageBoxKinds.h"

namespace platform {

void showMessageBox(const char* text, const char* title, BoxIcon icon);
// A Yes/No question; true only for Yes. Without a desktop to ask on, the
// answer is No.
bool askYesNo(const char* text, const char* title);
// The same on SDL, telling a No apart from a box that could not be shown
// (a desktop without the fonts or the server support SDL's box needs);
// that says nothing on stderr, leaving the line to the caller.
BoxAnswer askYesNoOrNoBox(const char* text, const char* title);

// Sends boxes to handler instead of the desktop; null restores the desktop.
void setMessageBoxHandler(MessageBoxHandler handler);

} // namespace platform
