// The keyboard's shift keys by make code: SHIFT 70h, then CAPS, KANA, GRPH
// and CTRL, and the right SHIFT 7Dh.  They send no stroke of their own: the
// BIOS keeps them in its shift state, and a stroke waits for none of them.
#pragma once

#include <cstdint>

namespace pc98::shift_keys {

constexpr uint8_t kShift = 0x70;
constexpr uint8_t kCtrl = 0x74;  // the last of the five in a row
constexpr uint8_t kRightShift = 0x7D;

constexpr bool IsShiftKey(uint8_t make) { return (make >= kShift && make <= kCtrl) || make == kRightShift; }

}  // namespace pc98::shift_keys
