/*
 * Turns a make code and a shift state into a BIOS stroke, using constant tables indexed by make
 * code. TranslateKey sorts the code into main keys, keypad or shifted special keys and leaves the
 * main keys to MainKeyCharacter, which settles whether CTRL, KANA, SHIFT or CAPS wins. ShiftBit
 * and ShiftStateOfKeyMap give the bits of that shift state, from one key or from the whole bitmap.
 */
#include "platform/bios/keyboard_layout.h"

#include "platform/bios/bios_data.h"

namespace pc98::bios {

namespace {

// Main keys 00h-34h, plain and with SHIFT (0 = no character).
constexpr char kPlain[] =
    "\x1b" "1234567890-^\\" "\x08\x09"   // 00h-0Fh
    "qwertyuiop@[" "\x0d"                // 10h-1Ch
    "asdfghjkl;:]"                       // 1Dh-28h
    "zxcvbnm,./_ ";                      // 29h-34h
constexpr char kShifted[] =
    "\x1b" "!\"#$%&'()0=~|" "\x08\x09"
    "QWERTYUIOP`{" "\x0d"
    "ASDFGHJKL+*}"
    "ZXCVBNM<>?_ ";
static_assert(sizeof kPlain == 0x36 && sizeof kShifted == 0x36, "main keys 00h-34h and a NUL");

// Kana of the main keys 00h-34h, plain and with SHIFT (0 = not a kana key).
constexpr uint8_t kKanaTable[0x35] = {
    0,    0xC7, 0xCC, 0xB1, 0xB3, 0xB4, 0xB5, 0xD4, 0xD5, 0xD6, 0xDC, 0xCE, 0xCD, 0xB0, 0,    0,
    0xC0, 0xC3, 0xB2, 0xBD, 0xB6, 0xDD, 0xC5, 0xC6, 0xD7, 0xBE, 0xDE, 0xDF, 0,    0xC1, 0xC4, 0xBC,
    0xCA, 0xB7, 0xB8, 0xCF, 0xC9, 0xD8, 0xDA, 0xB9, 0xD1, 0xC2, 0xBB, 0xBF, 0xCB, 0xBA, 0xD0, 0xD3,
    0xC8, 0xD9, 0xD2, 0xDB,
};
// Needs its zeros where kKanaTable has them, since MainKeyCharacter tests that table alone. Both
// lists stop at 33h, which leaves space (34h) zero.
constexpr uint8_t kKanaShiftedTable[0x35] = {
    0,    0xC7, 0xCC, 0xA7, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xA6, 0xCE, 0xCD, 0xB0, 0,    0,
    0xC0, 0xC3, 0xA8, 0xBD, 0xB6, 0xDD, 0xC5, 0xC6, 0xD7, 0xBE, 0xDE, 0xA2, 0,    0xC1, 0xC4, 0xBC,
    0xCA, 0xB7, 0xB8, 0xCF, 0xC9, 0xD8, 0xDA, 0xB9, 0xA3, 0xAF, 0xBB, 0xBF, 0xCB, 0xBA, 0xD0, 0xD3,
    0xA4, 0xA1, 0xA5, 0xDB,
};

// Keypad 40h-50h.
constexpr char kKeypad[] = "-/789*456+123=0,.";
static_assert(sizeof kKeypad == 0x50 - 0x40 + 2, "keypad 40h-50h and a NUL");

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Starts from the plain character, so SHIFT and CAPS make no difference under CTRL. Letters count
// from 1 (c gives 03h); keys outside the cases keep their character, so 1 stays 31h.
uint8_t ControlCode(uint8_t make) {
    char c = kPlain[make];
    if (c >= 'a' && c <= 'z') return uint8_t(c - 'a' + 1);
    switch (c) {
        case '@': return 0x00;
        case '[': return 0x1B;
        case '\\': return 0x1C;
        case ']': return 0x1D;
        case '^': return 0x1E;
        case '_': return 0x1F;
        default: return uint8_t(c);
    }
}

uint8_t MainKeyCharacter(uint8_t make, uint8_t shift) {
    if (shift & kCtrl) return ControlCode(make);
    // A zero entry falls through, so space still gives a blank while KANA is locked.
    if ((shift & kKana) && kKanaTable[make] != 0) return (shift & kShift) ? kKanaShiftedTable[make] : kKanaTable[make];
    bool upper = (shift & kShift) != 0;
    // CAPS inverts SHIFT for letters alone: with both on, the A key gives a, but the 1 key still
    // gives !.
    if ((shift & kCaps) && IsLetter(kPlain[make])) upper = !upper;
    return uint8_t(upper ? kShifted[make] : kPlain[make]);
}

}  // namespace

bool IsShiftKey(uint8_t make) { return shift_keys::IsShiftKey(make); }

// The low three bits of 70h-74h are bit numbers 0-4; right SHIFT (7Dh) would land on bit 5, so it
// is mapped by hand.
uint8_t ShiftBit(uint8_t make) { return make == kScanRightShift ? kShift : uint8_t(1u << (make & 7)); }

uint8_t ShiftStateOfKeyMap(const uint8_t* keyMap) {
    uint8_t bits = uint8_t(keyMap[kScanShift / 8] & kShiftKeyBits);
    if (keyMap[kScanRightShift / 8] & (1u << (kScanRightShift & 7))) bits |= kShift;
    return bits;
}

// The scan code is kept even without a character: 64h with SHIFT gives 8400h, 1Dh with no shift
// gives 1D61h.
uint16_t TranslateKey(uint8_t make, uint8_t shift) {
    uint8_t scan = make;
    uint8_t ch = 0;
    if (make <= kLastMainKey) {
        ch = MainKeyCharacter(make, shift);
    } else if (make >= 0x40 && make <= 0x50) {
        ch = uint8_t(kKeypad[make - 0x40]);
    } else if ((shift & kShift) && make >= kScanF1 && make < kScanF1 + 10) {
        scan = uint8_t(kScanShiftF1 + (make - kScanF1));
    } else if ((shift & kShift) && make == kScanHomeClr) {
        scan = kScanShiftHomeClr;
    }
    return uint16_t(scan << 8 | ch);
}

}  // namespace pc98::bios
