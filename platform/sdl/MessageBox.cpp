/*
 * Shows SDL message boxes and echoes each message to stderr first. A yes/no question goes to an
 * installed messageBoxHandler when there is one, otherwise to a two-button SDL box, whose failure
 * to appear is reported as NoBox rather than No.
 */
#include "platform/MessageBox.h"
#include "platform/MessageBoxBackend.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

namespace {

Uint32 iconFlags(BoxIcon icon)
{
    // Any icon other than Information gets the warning style.
    return icon == BoxIcon::Information ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_WARNING;
}

BoxAnswer showYesNoBox(const char* text, const char* title)
{
    // The ids 1 and 0 are what SDL writes into answer; Return picks Yes, Escape picks No.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const SDL_MessageBoxData box = {iconFlags(BoxIcon::Exclamation), nullptr, title, text, 2, buttons, nullptr};
    int answer = 0;
    if (SDL_ShowMessageBox(&box, &answer) != 0)
        return BoxAnswer::NoBox;
    return answer == 1 ? BoxAnswer::Yes : BoxAnswer::No;
}

} // namespace

void showDesktopMessageBox(const char* text, const char* title, BoxIcon icon)
{
    std::fprintf(stderr, "overthedunes: %s: %s\n", title, text);
    SDL_ShowSimpleMessageBox(iconFlags(icon), title, text, nullptr);
}

bool askDesktopYesNo(const char* text, const char* title)
{
    std::fprintf(stderr, "overthedunes: %s: %s\n", title, text);
    // A box that could not be shown counts as No here.
    return showYesNoBox(text, title) == BoxAnswer::Yes;
}

BoxAnswer askYesNoOrNoBox(const char* text, const char* title)
{
    if (const MessageBoxHandler handler = messageBoxHandler())
        return handler(text, title, true) ? BoxAnswer::Yes : BoxAnswer::No;
    return showYesNoBox(text, title);
}

} // namespace platform
