/*
 * Turns a stream of console bytes into a fixed grid of character cells. put() is a state machine:
 * mode_ decides whether a byte is text, follows an ESC, belongs to a bracket sequence or is a
 * cursor coordinate, and this state lasts between calls, so a sequence may arrive in pieces.
 * Finished bracket sequences go to csi(), and text goes to printable(). col_ may rest at kColumns,
 * one past the last cell, after a row is filled; the wrap waits for the next printable byte, so
 * code that indexes cells_ by col_ must allow for that.
 */
#include "platform/dos/text_screen.h"

#include <cstring>

#include "platform/dos/dos_names.h"

namespace pc98::dos {

namespace {

constexpr uint8_t kEsc = 0x1B;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

void TextScreen::clear() {
    std::memset(cells_, ' ', sizeof cells_);
    row_ = col_ = 0;
    trailPending_ = false;
}

// The result has kRows entries, an empty string for a blank row, so an index into it is the screen
// row.
std::vector<std::string> TextScreen::rows() const {
    std::vector<std::string> out;
    for (int r = 0; r < kRows; ++r) {
        int n = kColumns;
        while (n > 0 && cells_[r][n - 1] == ' ') --n;
        out.emplace_back(reinterpret_cast<const char*>(cells_[r]), size_t(n));
    }
    return out;
}

void TextScreen::newLine() {
    col_ = 0;
    if (row_ < kRows - 1) {
        ++row_;
        return;
    }
    // The ranges overlap, hence memmove: rows 1 to 24, 2000 - 80 = 1920 bytes, move up one row.
    std::memmove(cells_[0], cells_[1], sizeof cells_ - kColumns);
    std::memset(cells_[kRows - 1], ' ', kColumns);
}

// Relative moves rely on the clamping: one up from row 0 stays there, and a col_ of 80 comes back
// to 79.
void TextScreen::place(int row, int col) {
    row_ = Clamp(row, 0, kRows - 1);
    col_ = Clamp(col, 0, kColumns - 1);
    trailPending_ = false;
}

void TextScreen::erase(int row, int from, int to) {
    for (int c = from; c < to; ++c) cells_[row][c] = ' ';
}

void TextScreen::printable(uint8_t byte) {
    // No width check is needed here, since room for both bytes was made when the lead byte was
    // stored.
    if (trailPending_) {
        trailPending_ = false;
        cells_[row_][col_++] = byte;
        return;
    }
    bool lead = IsSjisLead(byte);
    // A lead byte at column 79 needs 81 columns, so cell 79 is blanked and the pair starts the
    // next row. A single byte still fits there and leaves col_ at 80.
    if (col_ + (lead ? 2 : 1) > kColumns) {
        if (col_ < kColumns) erase(row_, col_, kColumns);
        newLine();
    }
    cells_[row_][col_++] = byte;
    trailPending_ = lead;
}

// With "12;40", index 1 gives 40; a missing field or one without digits gives the fallback.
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
        // Capping inside the loop keeps a long run of digits from overflowing v.
        if (v > 1000) v = 1000;
        any = true;
    }
    return any ? v : fallback;
}

void TextScreen::csi(uint8_t final) {
    if (!params_.empty() && (params_[0] == '>' || params_[0] == '?' || params_[0] == '=')) return;
    switch (final) {
        case 'H':
        case 'f': place(param(0, 1) - 1, param(1, 1) - 1); break;
        case 'A': place(row_ - param(0, 1), col_); break;
        case 'B': place(row_ + param(0, 1), col_); break;
        case 'C': place(row_, col_ + param(0, 1)); break;
        case 'D': place(row_, col_ - param(0, 1)); break;
        case 'K': {
            int mode = param(0, 0);
            // After a filled row col_ is 80; taking it as 79 keeps col + 1 within the row.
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
        case 's':
            savedRow_ = row_;
            savedCol_ = col_;
            break;
        case 'u': place(savedRow_, savedCol_); break;
        default: break;  // attributes (m), modes (h, l): no effect on the cells
    }
}

void TextScreen::put(uint8_t byte) {
    switch (mode_) {
        case Mode::Escape:
            mode_ = Mode::Text;
            if (byte == '*') clear();
            else if (byte == '[') params_.clear(), mode_ = Mode::Csi;
            else if (byte == '=') mode_ = Mode::PlaceRow;
            else if (byte == 'E') newLine();
            else if (byte == 'D') place(row_ + 1, col_);
            else if (byte == 'M') place(row_ - 1, col_);
            return;
        case Mode::Csi:
            // Bytes past the 32nd are dropped, but the sequence still ends at its final byte.
            if (byte >= 0x40 && byte <= 0x7E) {
                mode_ = Mode::Text;
                csi(byte);
            } else if (params_.size() < 32) {
                params_ += char(byte);
            }
            return;
        case Mode::PlaceRow:
            // Coordinates come offset by 20h, row first: 24h 2Ah means row 4, column 10.
            placeRow_ = byte - 0x20;
            mode_ = Mode::PlaceColumn;
            return;
        case Mode::PlaceColumn:
            mode_ = Mode::Text;
            place(placeRow_, byte - 0x20);
            return;
        case Mode::Text: break;
    }
    // This comes before the control tests because a pending trail byte belongs to its lead. A byte
    // below 40h breaks the pair and is handled on its own.
    if (trailPending_ && byte >= 0x40) {
        printable(byte);
        return;
    }
    trailPending_ = false;
    switch (byte) {
        case kEsc: mode_ = Mode::Escape; return;
        case '\r': col_ = 0; return;
        case '\n': newLine(); return;
        case '\b':
            if (col_ > 0) --col_;
            return;
        case '\t': {
            // Blanks the cells it crosses: from column 5 up to 8, from 8 up to 16, and no further
            // than the row's end.
            int next = (col_ / 8 + 1) * 8;
            while (col_ < next && col_ < kColumns) cells_[row_][col_++] = ' ';
            return;
        }
        default: break;
    }
    if (byte < 0x20 || byte == 0x7F) return;  // BEL and other controls
    printable(byte);
}

}  // namespace pc98::dos
