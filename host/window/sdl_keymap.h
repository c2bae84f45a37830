// Host keys to PC-98 keys for the window.  A key that makes a character on
// the host's layout is typed by the character it makes (TypedCharacterKey);
// with positional keys, and for every other key, the map, by host key:
//   letters, digits, punctuation   the key at the same place of the JIS layout
//   Esc Tab BackSpace Return Space  ESC TAB BS RETURN SPACE
//   cursor keys                     the cursor keys
//   Shift / Ctrl / Alt (GRPH)       SHIFT (right Shift: right SHIFT) / CTRL / GRPH
//   CapsLock, Kana (or ScrollLock)  CAPS, KANA: locking keys, one press locks,
//                                   the next unlocks
//   F1-F10, F11                     f1-f10, VF1
//   Insert Delete Home End          INS DEL HOME/CLR HELP
//   PageUp / PageDown               ROLL UP / ROLL DOWN
//   Pause                           STOP
//   keypad                          keypad
//   Muhenkan / Henkan               NFER / XFER
// F12 releases a captured mouse and has no PC-98 key.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace host {

constexpr uint8_t kNoPc98Key = 0xFF;

// The PC-98 make code for a host key, or kNoPc98Key.
uint8_t Pc98KeyFor(SDL_Scancode sc);

// CAPS and KANA lock mechanically: the keyboard sends the make code when
// locking and the release when unlocking.
bool IsLockingKey(uint8_t make);

// Whether a key press makes a character on the host's layout, which then
// arrives as text input: a printable key symbol, off the keypad, with
// neither Ctrl nor the left Alt (GRPH) held.
bool MakesCharacter(const SDL_Keysym& key);

// Whether a key is on the keypad; its character (with NumLock) is left to the
// keypad's own PC-98 key.
bool IsKeypadKey(SDL_Scancode sc);

// The PC-98 main key that gives one typed character (a Unicode code point;
// U+00A5 is the yen sign on the back-slash key), and whether it needs SHIFT;
// false for characters no key gives.
bool TypedCharacterKey(uint32_t codePoint, uint8_t* scan, bool* shift);

}  // namespace host
