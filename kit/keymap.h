// Physical keys to DirectInput key codes, the numbering the game reads its
// keyboard in. Kept apart so the tests can check the table.
#pragma once

namespace kit::keymap {

// The DirectInput code of an SDL scancode, or 0 when the key has none.
int codeForScancode(int scancode);
// The same, by SDL's scancode name ("W", "Up", "Keypad 7"); 0 for unknown.
int codeForKeyName(const char* name);
// Scancodes run from 0 to this value (exclusive).
int scancodeCount();

}  // namespace kit::keymap
