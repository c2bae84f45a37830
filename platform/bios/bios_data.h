// Fixed addresses of the PC-98 BIOS: its data bytes in low memory and the
// far addresses at which its own services are bound.
#pragma once

#include <cstdint>

#include "platform/machine/shift_keys.h"

namespace pc98::bios {

// ---- BIOS data area (linear addresses, segment 0000h) ------------------------
constexpr uint32_t kGrcgMode = 0x0495;      // shadow of the GRCG mode port
constexpr uint32_t kGrcgTiles = 0x0496;     // shadows of the four tiles
constexpr uint32_t kKeyBuffer = 0x0502;     // 16 words: scan code high, character low
constexpr uint32_t kKeyBufferEnd = 0x0522;  // one past the last word
constexpr uint32_t kKeyHead = 0x0524;       // word: offset of the next stroke to read
constexpr uint32_t kKeyTail = 0x0526;       // word: offset where the next stroke goes
constexpr uint32_t kKeyCount = 0x0528;      // byte: strokes in the buffer
constexpr uint32_t kKeyStateMap = 0x052A;   // 16 bytes: bit (code AND 7) of byte code/8 = held
constexpr uint32_t kShiftState = 0x053A;    // bit 0 SHIFT, 1 CAPS, 2 KANA, 3 GRPH, 4 CTRL
constexpr uint32_t kDisplayMode1 = 0x054C;  // bit 7: graphic display on (INT 18h 40h sets, 41h clears)
constexpr uint32_t kDisplayMode2 = 0x054D;  // bit 2: graphic controller runs at 5 MHz
constexpr uint8_t kGraphicShown = 0x80;     // in kDisplayMode1
constexpr uint8_t kGraphicAtFiveMHz = 0x04; // in kDisplayMode2
constexpr int kKeyBufferWords = 16;

// Shift-state bits.
constexpr uint8_t kShift = 0x01;
constexpr uint8_t kCaps = 0x02;
constexpr uint8_t kKana = 0x04;
constexpr uint8_t kGrph = 0x08;
constexpr uint8_t kCtrl = 0x10;
constexpr uint8_t kShiftKeyBits = 0x1F;

// Shift keys: SHIFT 70h (CAPS, KANA, GRPH, CTRL follow), the right SHIFT 7Dh.
constexpr uint8_t kScanShift = shift_keys::kShift;
constexpr uint8_t kScanRightShift = shift_keys::kRightShift;

// ---- where the BIOS's code lives -------------------------------------------------
constexpr uint16_t kSegment = 0xFD80;
constexpr uint16_t kIretStub = 0x0000;       // an empty handler: a bare IRET
constexpr uint16_t kKeyboardEntry = 0x0010;  // INT 09h
constexpr uint16_t kDisplayEntry = 0x0020;   // INT 18h
constexpr uint16_t kCalendarEntry = 0x0030;  // INT 1Ch

// ---- virtual time charged per BIOS call -----------------------------------------
constexpr uint64_t kCallCost = 5'000;  // ns

}  // namespace pc98::bios
