#include "common/line409_start.h"

namespace {

// ---- digit glyphs -----------------------------------------------------------

constexpr uint8_t kDigitLines[10][7] = {
    {0xFF, 0xC7, 0xB3, 0xAB, 0xAB, 0x9B, 0xC7}, {0xFF, 0xEF, 0xCF, 0xEF, 0xEF, 0xEF, 0xC7},
    {0xFF, 0xE7, 0xDB, 0xDB, 0xF7, 0xEF, 0xC3}, {0xFF, 0xE7, 0xDB, 0xF7, 0xFB, 0xDB, 0xE7},
    {0xFF, 0xF7, 0xE7, 0xD7, 0xB7, 0x83, 0xF7}, {0xFF, 0xC3, 0xDF, 0xC7, 0xFB, 0xDB, 0xE7},
    {0xFF, 0xF7, 0xEF, 0xC7, 0xDB, 0xDB, 0xE7}, {0xFF, 0xC3, 0xDB, 0xFB, 0xF7, 0xF7, 0xEF},
    {0xFF, 0xE7, 0xDB, 0xE7, 0xDB, 0xDB, 0xE7}, {0xFF, 0xE7, 0xDB, 0xDB, 0xE3, 0xF7, 0xEF},
};

// Planes A800h, B000h and B800h carry the digit's lines (grey where set);
// plane E000h stays clear.
constexpr uint8_t FontByte(unsigned i) {
    if (i >= 280) return 0;
    unsigned digit = i / 28, plane = (i % 28) / 7, line = i % 7;
    return plane < 3 ? kDigitLines[digit][line] : 0;
}

// ---- status line picture ------------------------------------------------------

constexpr uint8_t kBlack = 0, kGrey = 7, kWhite = 15;

enum Kind : uint8_t { kRaised, kSunken, kDivider, kSlots };

// What stands in each byte column: end caps 0-1 and 79, sunken fields for
// the date (2-11), the time (13-20), the position (22-32), the colour box
// (41) and the name label (66-72), the flag slots (34-39), raised panels
// (43-64, the shift boxes' 74-78) and raised dividers between them.
constexpr Kind ColumnKind(unsigned c) {
    if (c == 12 || c == 21 || c == 33 || c == 40 || c == 42 || c == 65 || c == 73) return kDivider;
    if ((c >= 2 && c <= 11) || (c >= 13 && c <= 20) || (c >= 22 && c <= 32) || c == 41 || (c >= 66 && c <= 72))
        return kSunken;
    if (c >= 34 && c <= 39) return kSlots;
    return kRaised;
}

// 5x5 capitals and marks, one row a byte (bit 4 leftmost).
constexpr uint8_t kLetters[][5] = {
    {0x11, 0x19, 0x15, 0x13, 0x11},  // N
    {0x1F, 0x10, 0x1E, 0x10, 0x1F},  // E
    {0x1F, 0x02, 0x04, 0x08, 0x1F},  // Z
    {0x11, 0x1B, 0x15, 0x11, 0x11},  // M
    {0x0E, 0x11, 0x11, 0x11, 0x0E},  // O
    {0x0E, 0x13, 0x15, 0x19, 0x0E},  // 0
    {0x06, 0x0A, 0x12, 0x1F, 0x02},  // 4
    {0x0F, 0x10, 0x13, 0x11, 0x0F},  // G
    {0x11, 0x0A, 0x04, 0x0A, 0x11},  // X
    {0x11, 0x0A, 0x04, 0x04, 0x04},  // Y
    {0x00, 0x04, 0x00, 0x04, 0x00},  // :
};
enum Letter : uint8_t { kN, kE, kZ, kM, kO, k0, k4, kG, kX, kY, kColon };
constexpr uint8_t kName[8] = {kN, kE, kZ, kM, kO, k0, k4, kG};

// A 5x5 mark drawn with its top-left at (x0, line 2).
constexpr bool LetterPixel(uint8_t letter, int x, int line, int x0) {
    int cx = x - x0, cy = line - 2;
    if (cx < 0 || cx > 4 || cy < 0 || cy > 4) return false;
    return (kLetters[letter][cy] >> (4 - cx)) & 1;
}

// The black marks inside the fields: date slashes, time colons, the
// position labels and comma, the name label, the end cap's dash.
constexpr bool MarkPixel(unsigned x, unsigned line) {
    unsigned c = x / 8, px = x % 8;
    if ((c == 6 || c == 9) && line >= 2 && line <= 6) return px == 8 - line;
    if ((c == 15 || c == 18) && (line == 3 || line == 6)) return px == 3 || px == 4;
    if (c == 29) return (line == 5 || line == 6) ? px == 3 : (line == 7 && px == 2);
    if (c == 22) return LetterPixel(kX, int(x), int(line), 22 * 8 + 2);
    if (c == 23) return LetterPixel(kColon, int(x), int(line), 23 * 8 + 1);
    if (c == 24) return LetterPixel(kY, int(x), int(line), 24 * 8 + 2);
    if (c == 25) return LetterPixel(kColon, int(x), int(line), 25 * 8 + 1);
    if (x >= 66 * 8 && x < 73 * 8) {
        unsigned cell = (x - 66 * 8) / 7;
        return LetterPixel(kName[cell], int(x), int(line), int(66 * 8 + cell * 7 + 1));
    }
    if (line == 4 && x >= 4 && x <= 11) return true;
    return false;
}

constexpr uint8_t PixelColour(unsigned x, unsigned line) {
    if (x == 0) return line == 8 ? kBlack : kWhite;   // raised outer edges
    if (x == 639) return kBlack;
    unsigned c = x / 8, px = x % 8;
    Kind kind = ColumnKind(c);
    if (kind == kSunken) {
        if (line == 0) return kBlack;
        if (line == 8) return kWhite;
        return MarkPixel(x, line) ? kBlack : kGrey;
    }
    if (kind == kSlots) {
        unsigned p = (c - 34) % 3 * 8 + px;   // pixel within a group of four slots
        if (line == 0) return kWhite;
        if (line == 8) return kBlack;
        unsigned edge = p % 6;
        if (line == 1) return kBlack;
        if (line == 7) return kWhite;
        return edge == 0 ? kBlack : (edge == 5 ? kWhite : kGrey);
    }
    if (line == 0) return kWhite;
    if (line == 8) return kBlack;
    if (kind == kDivider) return px == 3 ? kWhite : (px == 4 ? kBlack : kGrey);
    return MarkPixel(x, line) ? kBlack : kGrey;
}

constexpr uint8_t StatusByte(unsigned i) {
    unsigned plane = i / 720, rest = i % 720, line = rest / 80, column = rest % 80;
    uint8_t v = 0;
    for (unsigned b = 0; b < 8; ++b)
        if ((PixelColour(column * 8 + b, line) >> plane) & 1) v = uint8_t(v | (0x80 >> b));
    return v;
}

}  // namespace

#define NZ_B4(f, i) f(i), f(i + 1), f(i + 2), f(i + 3)
#define NZ_B16(f, i) NZ_B4(f, i), NZ_B4(f, i + 4), NZ_B4(f, i + 8), NZ_B4(f, i + 12)
#define NZ_B48(f, i) NZ_B16(f, i), NZ_B16(f, i + 16), NZ_B16(f, i + 32)
#define NZ_B144(f, i) NZ_B48(f, i), NZ_B48(f, i + 48), NZ_B48(f, i + 96)
#define NZ_B720(f, i) NZ_B144(f, i), NZ_B144(f, i + 144), NZ_B144(f, i + 288), NZ_B144(f, i + 432), NZ_B144(f, i + 576)

constinit const uint8_t kDigitFontStart[288] = {NZ_B144(FontByte, 0), NZ_B144(FontByte, 144)};
constinit const uint8_t kStatusLineStart[2880] = {
    NZ_B720(StatusByte, 0), NZ_B720(StatusByte, 720), NZ_B720(StatusByte, 1440), NZ_B720(StatusByte, 2160)};
