#include "platform/MessageBox.h"

#include "platform/win32/Windows.h"

#include <cstdio>

namespace platform {

namespace {

MessageBoxHandler boxHandler = nullptr;

UINT iconStyle(BoxIcon icon) { return icon == BoxIcon::Information ? MB_ICONINFORMATION : MB_ICONEXCLAMATION; }

} // namespace

void setMessageBoxHandler(MessageBoxHandler handler) { boxHandler = handler; }

void showMessageBox(const char* text, const char* title, BoxIcon icon)
{
    if (boxHandler != nullptr) {
        boxHandler(text, title, false);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", title, text);
    MessageBoxA(nullptr, text, title, iconStyle(icon));
}

bool askYesNo(const char* text, const char* title)
{
    if (boxHandler != nullptr)
        return boxHandler(text, title, true);
    std::fprintf(stderr, "%s: %s\n", title, text);
    // A box that cannot be shown answers 0, which is No.
    return MessageBoxA(nullptr, text, title, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

} // namespace platform
