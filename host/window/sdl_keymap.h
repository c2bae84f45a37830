// Host keys to PC-98 keys for the window.  The map, by host key:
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

}  // namespace host
