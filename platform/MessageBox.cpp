#include "platform/MessageBox.h"

#include "platform/MessageBoxBackend.h"

namespace platform {

namespace {

// Set only by tests, which record the boxes instead of showing them.
MessageBoxHandler boxHandler = nullptr;

} // namespace

void setMessageBoxHandler(MessageBoxHandler handler) { boxHandler = handler; }

MessageBoxHandler messageBoxHandler() { return boxHandler; }

void showMessageBox(const char* text, const char* title, BoxIcon icon)
{
    if (boxHandler != nullptr) {
        boxHandler(text, title, false);
        return;
    }
    showDesktopMessageBox(text, title, icon);
}

bool askYesNo(const char* text, const char* title)
{
    if (boxHandler != nullptr)
        return boxHandler(text, title, true);
    return askDesktopYesNo(text, title);
}

} // namespace platform
