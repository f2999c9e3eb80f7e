#include "platform/MessageBoxBackend.h"

extern "C" {
void dunes_showMessage(const char* title, const char* text);
int dunes_askYesNo(const char* title, const char* text);
}

namespace platform {

// The page shows the box over the canvas and logs it in the console.
void showDesktopMessageBox(const char* text, const char* title, BoxIcon) { dunes_showMessage(title, text); }

bool askDesktopYesNo(const char* text, const char* title) { return dunes_askYesNo(title, text) != 0; }

} // namespace platform
