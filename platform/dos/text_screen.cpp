/*
 * Turns the console's byte stream into character cells in text VRAM, and reads those cells back as
 * text. put() takes one byte at a time and keeps its mode, parameters and waiting lead byte
 * between calls, so a sequence or a double-byte character may be split over several writes.
 * Printable bytes end in setCell(), escape sequences in place(), erase() or the attribute used for
 * later characters. The column may stand at 80 after a full row; the wrap happens only when the
 * next character comes.
 */
#include "platform/dos/text_screen.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/dos_names.h"
#include "platform/dos/kanji_code.h"

namespace pc98::dos {

namespace {

using namespace text_vram;

constexpr uint8_t kEsc = 0x1B;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Colour bits of an ANSI colour number (bit 0 red, 1 green, 2 blue).
uint8_t AnsiColour(int n) {
    // The bits add up: 3 sets red and green, which is yellow.
    return uint8_t((n & 1 ? kRed : 0) | (n & 2 ? kGreen : 0) | (n & 4 ? kBlue : 0));
}

}  // namespace

// Unlike clear(), this also drops a half-read escape sequence, the current attribute and the saved
// position.
void TextScreen::reset() {
    attribute_ = kWhite;
    cursorHidden_ = false;
    savedRow_ = savedCol_ = 0;
    mode_ = Mode::Text;
    clear();
}

// Row and column are not checked here, so callers must keep them on the screen. Row 2, column 5 is
// cell 165; its code goes in low byte first.
void TextScreen::setCell(int row, int col, uint16_t code, uint8_t attribute) {
    const int cell = row * kColumns + col;
    mem_[CodeAddress(cell)] = uint8_t(code);
    mem_[CodeAddress(cell) + 1] = uint8_t(code >> 8);
    mem_[AttributeAddress(cell)] = attribute;
}

void TextScreen::clear() {
    for (int r = 0; r < kRows; ++r) erase(r, 0, kColumns);
    row_ = col_ = 0;
    leadPending_ = false;
}

void TextScreen::newLine() {
    col_ = 0;
    if (row_ < kRows - 1) {
        ++row_;
        return;
    }
    // Codes and attributes lie in separate areas, one word per cell each.
    constexpr size_t kRowBytes = 2 * kColumns;
    // Source and target overlap, hence memmove. A row is 160 bytes, so 24 rows or 3840 bytes move
    // up in each area.
    std::memmove(mem_ + kCodes, mem_ + kCodes + kRowBytes, kRowBytes * (kRows - 1));
    std::memmove(mem_ + kAttributes, mem_ + kAttributes + kRowBytes, kRowBytes * (kRows - 1));
    erase(kRows - 1, 0, kColumns);
}

// Clamping lets callers pass any sum: row 99 becomes 24, -1 becomes 0, and a column of 80 comes
// back to 79.
void TextScreen::place(int row, int col) {
    row_ = Clamp(row, 0, kRows - 1);
    col_ = Clamp(col, 0, kColumns - 1);
    leadPending_ = false;
}

// The range is half-open, so from equal to to erases nothing. The blanks are white whatever
// attribute is current.
void TextScreen::erase(int row, int from, int to) {
    for (int c = from; c < to; ++c) setCell(row, c, kBlank, kWhite);
}

void TextScreen::single(uint8_t byte) {
    // The wrap is put off until here, so filling the last cell of the bottom row does not scroll
    // by itself.
    if (col_ >= kColumns) newLine();
    setCell(row_, col_++, byte, attribute_);
}

void TextScreen::pair(uint8_t lead, uint8_t trail) {
    const uint16_t jis = SjisToJis(lead, trail);
    if (jis == 0) {  // no double-byte character: the two bytes as they are
        single(lead);
        single(trail);
        return;
    }
    setCell(row_, col_++, KanjiLeft(jis), attribute_);
    setCell(row_, col_++, KanjiRight(jis), attribute_);
}

// A lead byte waits for its second byte; the two cells it needs are on
// this row (the rest of a row too short for them is erased).
void TextScreen::printable(uint8_t byte) {
    if (!IsSjisLead(byte)) {
        single(byte);
        return;
    }
    // At column 78 the pair just fits. At 79 that one cell is blanked and the pair moves to the
    // next row; at 80 there is nothing left to blank.
    if (col_ + 2 > kColumns) {
        if (col_ < kColumns) erase(row_, col_, kColumns);
        newLine();
    }
    lead_ = byte;
    leadPending_ = true;
}

// In "5;12" index 1 starts after the semicolon and gives 12. A missing or empty field gives the
// fallback, but a written 0 counts as 0.
int TextScreen::param(size_t index, int fallback) const {
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        start = params_.find(';', start);
        if (start == std::string::npos) return fallback;
        ++start;
    }
    int v = 0;
    bool any = false;
    for (size_t i = start; i < params_.size() && params_[i] >= '0' && params_[i] <= '9'; ++i) {
        v = v * 10 + (params_[i] - '0');
        // Capped at each digit, so a long run of digits cannot overflow the int.
        if (v > 1000) v = 1000;
        any = true;
    }
    return any ? v : fallback;
}

void TextScreen::attributes() {
    // An empty list still counts as one field, which reads as 0 and restores white. Fields apply
    // from left to right, so "31;0" ends white.
    const size_t count = size_t(std::count(params_.begin(), params_.end(), ';')) + 1;
    for (size_t i = 0; i < count; ++i) {
        const int n = param(i, 0);
        if (n == 0) attribute_ = kWhite;
        else if (n == 4) attribute_ |= kUnderline;
        else if (n == 5) attribute_ |= kBlink;
        else if (n == 7) attribute_ |= kReverse;
        else if (n == 8) attribute_ &= uint8_t(~kShown);
        else if (n >= 30 && n <= 37) attribute_ = uint8_t((attribute_ & ~kColourMask) | AnsiColour(n - 30));
        else if (n >= 40 && n <= 47)
            attribute_ = uint8_t((attribute_ & ~kColourMask) | AnsiColour(n - 40) | kReverse);
    }
}

void TextScreen::csi(uint8_t final) {
    if (params_ == ">5" && (final == 'h' || final == 'l')) {
        cursorHidden_ = final == 'h';
        return;
    }
    // Without this, param() would stop at the prefix and return its fallback: "?2" with J would
    // erase from the cursor on.
    if (!params_.empty() && (params_[0] == '>' || params_[0] == '?' || params_[0] == '=')) return;
    switch (final) {
        case 'H':
        // Parameters count from 1 and cells from 0: "3;10" is row 2, column 9, and no parameters
        // mean the top left corner.
        case 'f': place(param(0, 1) - 1, param(1, 1) - 1); break;
        case 'A': place(row_ - param(0, 1), col_); break;
        case 'B': place(row_ + param(0, 1), col_); break;
        case 'C': place(row_, col_ + param(0, 1)); break;
        case 'D': place(row_, col_ - param(0, 1)); break;
        case 'K': {
            int mode = param(0, 0);
            // After a character in the last column the cursor stands at 80; the erase then takes
            // column 79 as the cursor's cell.
            int col = col_ < kColumns ? col_ : kColumns - 1;
            if (mode == 0) erase(row_, col, kColumns);
            if (mode == 1) erase(row_, 0, col + 1);
            if (mode == 2) erase(row_, 0, kColumns);
            break;
        }
        case 'J': {
            int mode = param(0, 0);
            if (mode == 2) {
                clear();
            } else if (mode == 0) {
                erase(row_, col_ < kColumns ? col_ : kColumns, kColumns);
                for (int r = row_ + 1; r < kRows; ++r) erase(r, 0, kColumns);
            } else if (mode == 1) {
                for (int r = 0; r < row_; ++r) erase(r, 0, kColumns);
                erase(row_, 0, col_ < kColumns ? col_ + 1 : kColumns);
            }
            break;
        }
        case 'm': attributes(); break;
        case 's':
            savedRow_ = row_;
            savedCol_ = col_;
            break;
        case 'u': place(savedRow_, savedCol_); break;
        default: break;  // modes (h, l): no effect on the screen
    }
}

void TextScreen::put(uint8_t byte) {
    switch (mode_) {
        case Mode::Escape:
            // Set first, so that an unknown byte ends the sequence and is swallowed; only '[' and
            // '=' choose another mode.
            mode_ = Mode::Text;
            if (byte == '*') clear();
            else if (byte == '[') params_.clear(), mode_ = Mode::Csi;
            else if (byte == '=') mode_ = Mode::PlaceRow;
            else if (byte == 'E') newLine();
            else if (byte == 'D') place(row_ + 1, col_);
            else if (byte == 'M') place(row_ - 1, col_);
            return;
        case Mode::Csi:
            if (byte >= 0x40 && byte <= 0x7E) {
                mode_ = Mode::Text;
                csi(byte);
            } else if (params_.size() < 32) {
                params_ += char(byte);
            }
            return;
        case Mode::PlaceRow:
            // Coordinates are sent with 20h added: '%' (25h) is row 5 and '*' (2Ah) column 10.
            // Smaller bytes give a negative number, which place() clamps to 0.
            placeRow_ = byte - 0x20;
            mode_ = Mode::PlaceColumn;
            return;
        case Mode::PlaceColumn:
            mode_ = Mode::Text;
            place(placeRow_, byte - 0x20);
            return;
        case Mode::Text: break;
    }
    if (leadPending_) {
        leadPending_ = false;
        // A byte below 40h cannot be a second byte. The lead is then written alone and this byte
        // goes on to the switch below, so a CR or ESC still takes effect.
        if (byte >= 0x40) {
            pair(lead_, byte);
            return;
        }
        single(lead_);  // a lead byte with no second byte: a character of its own
    }
    switch (byte) {
        case kEsc: mode_ = Mode::Escape; return;
        case '\r': col_ = 0; return;
        case '\n': newLine(); return;
        case '\b':
            if (col_ > 0) --col_;
            return;
        case '\t': {
            // From column 5 the next stop is 8, from 8 it is 16. The cells passed over are
            // blanked, and the loop stops at the right edge without wrapping.
            int next = (col_ / 8 + 1) * 8;
            while (col_ < next && col_ < kColumns) setCell(row_, col_++, kBlank, kWhite);
            return;
        }
        default: break;
    }
    if (byte < 0x20 || byte == 0x7F) return;  // BEL and other controls
    printable(byte);
}

std::vector<std::string> TextRows(const uint8_t* memory) {
    const Screen s = Read(memory);
    std::vector<std::string> out;
    for (int r = 0; r < kRows; ++r) {
        std::string row;
        for (int c = 0; c < kColumns; ++c) {
            const int i = r * kColumns + c;
            const uint16_t code = s.code[i];
            const bool shown = (s.attribute[i] & kShown) != 0;
            if (!IsKanji(code)) {
                row.push_back(shown && (code & 0xFF) != 0 ? char(code) : ' ');
                continue;
            }
            const uint16_t sjis = JisToSjis(JisOf(code));
            // A kanji is given out only when its left half is followed by the matching right half
            // and both are shown. Otherwise the cell becomes one blank and the next is judged by
            // itself, so each cell still yields one byte.
            if (!IsRightHalf(code) && c + 1 < kColumns && s.code[i + 1] == (code | kRightHalf) &&
                shown && (s.attribute[i + 1] & kShown) && sjis != 0) {
                row.push_back(char(sjis >> 8));
                row.push_back(char(sjis));
                ++c;
                continue;
            }
            row.push_back(' ');
        }
        // For a row of blanks the search returns npos, and npos + 1 wraps to 0, so the whole row
        // is cut.
        row.erase(row.find_last_not_of(' ') + 1);
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace pc98::dos
