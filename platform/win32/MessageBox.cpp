#include "platform/MessageBoxBackend.h"

#include "platform/win32/Windows.h"

#include <cstdio>

namespace platform {

void showDesktopMessageBox(const char* text, const char* title, BoxIcon icon)
{
    std::fprintf(stderr, "%s: %s\n", title, text);
    MessageBoxA(nullptr, text, title, icon == BoxIcon::Information ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
}

bool askDesktopYesNo(const char* text, const char* title)
{
    std::fprintf(stderr, "%s: %s\n", title, text);
    // A box that cannot be shown answers 0, which is No.
    return MessageBoxA(nullptr, text, title, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

} // namespace platform
