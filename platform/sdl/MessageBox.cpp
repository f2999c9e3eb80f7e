#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

namespace {

MessageBoxHandler boxHandler = nullptr;

Uint32 iconFlags(BoxIcon icon)
{
    return icon == BoxIcon::Information ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_WARNING;
}

} // namespace

void setMessageBoxHandler(MessageBoxHandler handler) { boxHandler = handler; }

void showMessageBox(const char* text, const char* title, BoxIcon icon)
{
    if (boxHandler != nullptr) {
        boxHandler(text, title, false);
        return;
    }
    std::fprintf(stderr, "overthedunes: %s: %s\n", title, text);
    SDL_ShowSimpleMessageBox(iconFlags(icon), title, text, nullptr);
}

bool askYesNo(const char* text, const char* title)
{
    if (boxHandler != nullptr)
        return boxHandler(text, title, true);
    std::fprintf(stderr, "overthedunes: %s: %s\n", title, text);
    return askYesNoOrNoBox(text, title) == BoxAnswer::Yes;
}

BoxAnswer askYesNoOrNoBox(const char* text, const char* title)
{
    if (boxHandler != nullptr)
        return boxHandler(text, title, true) ? BoxAnswer::Yes : BoxAnswer::No;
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

} // namespace platform
