/*
 * Translates SDL scancodes into Win32-style virtual-key codes through a lookup table built at
 * compile time. virtualKeyFromScancode range-checks the scancode and reads that table, so any key
 * left unassigned yields 0.
 */
#include "platform/sdl/KeyMap.h"

#include "platform/VirtualKeys.h"

#include <SDL_scancode.h>

#include <array>

namespace platform {

namespace {

// One lookup array, filled once: scancode -> virtual-key code.
constexpr std::array<unsigned char, SDL_NUM_SCANCODES> buildScancodeTable()
{
    // Value-initialised to zero, so every scancode not assigned below maps to 0, the "no key"
    // answer.
    std::array<unsigned char, SDL_NUM_SCANCODES> table{};
    for (int i = 0; i < 26; ++i)
        table[SDL_SCANCODE_A + i] = static_cast<unsigned char>('A' + i);
    // SDL orders the digit row 1..9 then 0.
    for (int i = 0; i < 9; ++i)
        table[SDL_SCANCODE_1 + i] = static_cast<unsigned char>('1' + i);
    table[SDL_SCANCODE_0] = '0';
    // Relies on F1 to F12 being consecutive in both code sets: i = 11 gives VK_F1 + 11, the F12
    // code.
    for (int i = 0; i < 12; ++i)
        table[SDL_SCANCODE_F1 + i] = static_cast<unsigned char>(VK_F1 + i);
    table[SDL_SCANCODE_ESCAPE] = VK_ESCAPE;
    table[SDL_SCANCODE_RETURN] = VK_RETURN;
    // Keypad Enter shares VK_RETURN, so callers cannot tell it from the main Enter key.
    table[SDL_SCANCODE_KP_ENTER] = VK_RETURN;
    table[SDL_SCANCODE_SPACE] = VK_SPACE;
    table[SDL_SCANCODE_BACKSPACE] = VK_BACK;
    table[SDL_SCANCODE_TAB] = VK_TAB;
    table[SDL_SCANCODE_LEFT] = VK_LEFT;
    table[SDL_SCANCODE_UP] = VK_UP;
    table[SDL_SCANCODE_RIGHT] = VK_RIGHT;
    table[SDL_SCANCODE_DOWN] = VK_DOWN;
    table[SDL_SCANCODE_PAGEUP] = VK_PRIOR;
    table[SDL_SCANCODE_PAGEDOWN] = VK_NEXT;
    table[SDL_SCANCODE_HOME] = VK_HOME;
    table[SDL_SCANCODE_END] = VK_END;
    table[SDL_SCANCODE_INSERT] = VK_INSERT;
    table[SDL_SCANCODE_DELETE] = VK_DELETE;
    table[SDL_SCANCODE_PAUSE] = VK_PAUSE;
    table[SDL_SCANCODE_EQUALS] = VK_OEM_PLUS;
    table[SDL_SCANCODE_MINUS] = VK_OEM_MINUS;
    table[SDL_SCANCODE_COMMA] = VK_OEM_COMMA;
    table[SDL_SCANCODE_PERIOD] = VK_OEM_PERIOD;
    table[SDL_SCANCODE_KP_PLUS] = VK_ADD;
    table[SDL_SCANCODE_KP_MINUS] = VK_SUBTRACT;
    // Left and right modifiers collapse onto one code each, so either side gives the same key-down
    // and key-up.
    table[SDL_SCANCODE_LSHIFT] = VK_SHIFT;
    table[SDL_SCANCODE_RSHIFT] = VK_SHIFT;
    table[SDL_SCANCODE_LCTRL] = VK_CONTROL;
    table[SDL_SCANCODE_RCTRL] = VK_CONTROL;
    table[SDL_SCANCODE_LALT] = VK_MENU;
    table[SDL_SCANCODE_RALT] = VK_MENU;
    return table;
}

// constexpr forces the build at compile time, so there is no start-up work and no
// initialisation-order concern.
constexpr std::array<unsigned char, SDL_NUM_SCANCODES> scancodeToVirtualKey = buildScancodeTable();

} // namespace

int virtualKeyFromScancode(int scancode)
{
    // Negative or too-large values return 0, like unmapped keys, instead of indexing past the
    // array.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return scancodeToVirtualKey[std::size_t(scancode)];
}

} // namespace platform
