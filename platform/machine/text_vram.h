// Text VRAM: the 80x25 text screen as the text controller shows it, plain
// memory that any code may read and write.
//
// Codes at A000h:0000h, one word per cell (row x 80 + column):
//   ASCII, half-width katakana   low byte the code, high byte 00h
//   kanji (two cells)            low byte JIS first byte - 20h, high byte the
//                                JIS second byte; bit 7 of the low byte set in
//                                the right cell
// Attributes at A200h:0000h, one byte per cell at even addresses:
//   ggg- ----   colour: green, red, blue
//   ---x ----   vertical line (or simple graphics)
//   ---- x---   underline
//   ---- -x--   reverse
//   ---- --x-   blink
//   ---- ---x   shown (0: secret, the cell shows nothing)
// The odd bytes between attributes and the character-generator window past
// A400h are not modelled.
#pragma once

#include <cstdint>

namespace pc98::text_vram {

constexpr uint32_t kCodes = 0xA0000;
constexpr uint32_t kAttributes = 0xA2000;
constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kCells = kRows * kColumns;

constexpr uint8_t kShown = 0x01;
constexpr uint8_t kBlink = 0x02;
constexpr uint8_t kReverse = 0x04;
constexpr uint8_t kUnderline = 0x08;
constexpr uint8_t kVerticalLine = 0x10;
constexpr uint8_t kColourMask = 0xE0;
constexpr uint8_t kGreen = 0x80, kRed = 0x40, kBlue = 0x20;
constexpr uint8_t kWhite = 0xE1;        // white text, shown: what a cleared screen holds
constexpr uint16_t kBlank = 0x0020;     // a cleared cell's code
constexpr uint8_t kRightHalf = 0x80;    // in a kanji's low byte: the right cell

// The two cells of a kanji of JIS code `jis` (first byte high).
constexpr uint16_t KanjiLeft(uint16_t jis) { return uint16_t((jis & 0xFF) << 8 | ((jis >> 8) - 0x20)); }
constexpr uint16_t KanjiRight(uint16_t jis) { return uint16_t(KanjiLeft(jis) | kRightHalf); }
constexpr bool IsKanji(uint16_t code) { return (code >> 8) != 0; }
constexpr bool IsRightHalf(uint16_t code) { return IsKanji(code) && (code & kRightHalf) != 0; }
// The JIS code (first byte high) of either cell of a kanji.
constexpr uint16_t JisOf(uint16_t code) { return uint16_t(((code & 0x7F) + 0x20) << 8 | code >> 8); }

// Byte addresses of a cell's code word and attribute byte.
constexpr uint32_t CodeAddress(int cell) { return kCodes + 2u * uint32_t(cell); }
constexpr uint32_t AttributeAddress(int cell) { return kAttributes + 2u * uint32_t(cell); }

// The whole screen read out of memory (kMemorySize bytes).
struct Screen {
    uint16_t code[kCells];
    uint8_t attribute[kCells];
};
inline Screen Read(const uint8_t* memory) {
    Screen s;
    for (int i = 0; i < kCells; ++i) {
        s.code[i] = uint16_t(memory[CodeAddress(i)] | memory[CodeAddress(i) + 1] << 8);
        s.attribute[i] = memory[AttributeAddress(i)];
    }
    return s;
}

}  // namespace pc98::text_vram
