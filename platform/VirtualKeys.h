#pragma once
// Win32 virtual-key codes: the indices of the application's key table.

namespace platform {

enum VirtualKey : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    // '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A, as in ASCII.
    VK_ADD = 0x6B,      // the keypad's +
    VK_SUBTRACT = 0x6D, // the keypad's -
    VK_F1 = 0x70,       // F1..F12 are consecutive
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
    VK_OEM_PLUS = 0xBB,   // the = + key, whatever the layout
    VK_OEM_COMMA = 0xBC,  // the , < key, whatever the layout
    VK_OEM_MINUS = 0xBD,  // the - _ key, whatever the layout
    VK_OEM_PERIOD = 0xBE, // the . > key, whatever the layout
};

} // namespace platform
