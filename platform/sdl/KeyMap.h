#pragma once
// Translation of SDL scancodes into the Win32 virtual-key codes that index
// the application's key table.

namespace platform {

// The virtual-key code for an SDL scancode, or 0 when the key has none we use.
int virtualKeyFromScancode(int scancode);

} // namespace platform
