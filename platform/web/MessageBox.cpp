#include "platform/MessageBox.h"

extern "C" {
void dunes_showMessage(const char* title, const char* text);
int dunes_askYesNo(const char* title, const char* text);
}

namespace platform {

namespace {

MessageBoxHandler boxHandler = nullptr;

} // namespace

void setMessageBoxHandler(MessageBoxHandler handler) { boxHandler = handler; }

// The page shows the box over the canvas and logs it in the console.
void showMessageBox(const char* text, const char* title, BoxIcon)
{
    if (boxHandler != nullptr) {
        boxHandler(text, title, false);
        return;
    }
    dunes_showMessage(title, text);
}

bool askYesNo(const char* text, const char* title)
{
    if (boxHandler != nullptr)
        return boxHandler(text, title, true);
    return dunes_askYesNo(title, text) != 0;
}

} // namespace platform
