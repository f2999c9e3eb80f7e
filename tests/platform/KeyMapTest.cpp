/*
 * Checks virtualKeyFromScancode against a table of SDL scancodes, covering letters, digits,
 * function keys, arrows and punctuation, along with values that should map to 0.
 */
#include "platform/sdl/KeyMap.h"

#include <SDL_scancode.h>

#include <gtest/gtest.h>

namespace {

TEST(KeyMap, ScancodesBecomeVirtualKeyCodes)
{
    struct Case {
        int scancode;
        int virtualKey;
    };
    // Letters and digits map to their own characters and F1 to F12 run from 0x70 to 0x7B. Unknown
    // scancodes and out-of-range ones (-1 and SDL_NUM_SCANCODES) give 0.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 27},  {SDL_SCANCODE_F12, 123},     {SDL_SCANCODE_F1, 0x70},     {SDL_SCANCODE_A, 'A'},
        {SDL_SCANCODE_Z, 'Z'},      {SDL_SCANCODE_1, '1'},       {SDL_SCANCODE_9, '9'},       {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_SPACE, 0x20}, {SDL_SCANCODE_RETURN, 0x0D}, {SDL_SCANCODE_LEFT, 0x25},   {SDL_SCANCODE_UP, 0x26},
        {SDL_SCANCODE_RIGHT, 0x27}, {SDL_SCANCODE_DOWN, 0x28},   {SDL_SCANCODE_UNKNOWN, 0},   {-1, 0},
        {SDL_NUM_SCANCODES, 0},     {SDL_SCANCODE_COMMA, 0xBC},  {SDL_SCANCODE_PERIOD, 0xBE}, {SDL_SCANCODE_F11, 0x7A},
        {SDL_SCANCODE_END, 0x23},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::virtualKeyFromScancode(c.scancode), c.virtualKey) << "scancode " << c.scancode;
}

} // namespace
