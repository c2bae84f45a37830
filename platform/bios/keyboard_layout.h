// The PC-98 keyboard layout: what stroke the BIOS puts in its key buffer
// for a make code under a shift state.
//
// Characters follow the JIS layout of the PC-98 keyboard (shifted forms
// included); CAPS turns letters to capitals (SHIFT then gives small ones);
// CTRL gives the control codes 00h-1Fh; with KANA locked the main keys give
// their JIS X 0201 half-width katakana byte (SHIFT: the small forms and the
// brackets and marks). GRPH characters are not produced: GRPH is ignored.
// Keys without a character (editing, function, XFER, NFER...) give 00h.
// With SHIFT held the function keys f1-f10 give scan codes 82h-8Bh and
// HOME/CLR gives AEh, so that DOS can tell the SHIFT forms apart later.
#pragma once

#include <cstdint>

namespace pc98::bios {

constexpr uint8_t kLastMainKey = 0x34;       // the main keys are 00h-34h
constexpr uint8_t kScanF1 = 0x62;
constexpr uint8_t kScanShiftF1 = 0x82;       // SHIFT f1..f10: 82h..8Bh
constexpr uint8_t kScanHomeClr = 0x3E;
constexpr uint8_t kScanShiftHomeClr = 0xAE;

// True for the shift keys (70h-74h, 7Dh), which change the shift state and
// put nothing in the buffer.
bool IsShiftKey(uint8_t make);
// Bit of the shift-state byte that a shift key drives.
uint8_t ShiftBit(uint8_t make);

// The shift-state bits (kShiftKeyBits) that the held shift keys give in the
// 16-byte key-state bitmap: 70h-74h, SHIFT also from the right SHIFT.
uint8_t ShiftStateOfKeyMap(const uint8_t* keyMap);

// The stroke (scan code x 256 + character) for a make code.
uint16_t TranslateKey(uint8_t make, uint8_t shiftState);

}  // namespace pc98::bios
