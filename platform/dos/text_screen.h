// DOS's console on the text screen: it writes the characters programs print
// into text VRAM (codes and attributes, see platform/machine/text_vram.h),
// ASCII and half-width katakana in one cell, a Shift-JIS double-byte
// character as its JIS code in two cells, never split at the right edge.
// Understood: ESC * (clear, cursor home), ESC [ r ; c H (place the cursor,
// 1-based), ESC [ K (erase in line, 0/1/2), ESC [ J (0/1/2), ESC [ n
// A/B/C/D, ESC [ s / u, ESC = r c (PC-98 cursor placement), ESC [ ... m
// (attributes, below), ESC [ > 5 h / l (hide / show the cursor), CR, LF
// (starts a new line), BS, TAB; BEL and other
// sequences leave the screen alone.  Writing past the last row scrolls the
// screen up.  Cleared and erased cells hold a blank in white (0020h, E1h).
//
// Attributes (ESC [ n ; ... m) apply to the characters written after them:
// 0 (or none) white text, 4 underline, 5 blink, 7 reverse, 8 secret,
// 30-37 the colour (black, red, green, yellow, blue, magenta, cyan, white),
// 40-47 that colour reversed (the text screen has no background colour of
// its own).  Others are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/text_vram.h"

namespace pc98::dos {

class TextScreen {
public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;

    explicit TextScreen(uint8_t* memory) : mem_(memory) {}
    // Cleared, cursor home, white text: the console as DOS starts it.
    void reset();
    void clear();
    void put(uint8_t byte);
    void write(const uint8_t* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) put(bytes[i]);
    }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return col_; }
    // The cursor's cell as a byte offset into text VRAM (the cell below the
    // last character after one written in the last column).
    uint16_t cursorOffset() const { return uint16_t(2 * (row_ * kColumns + col_)); }
    bool cursorHidden() const { return cursorHidden_; }

private:
    enum class Mode { Text, Escape, Csi, PlaceRow, PlaceColumn };
    void setCell(int row, int col, uint16_t code, uint8_t attribute);
    void printable(uint8_t byte);
    void single(uint8_t byte);
    void pair(uint8_t lead, uint8_t trail);
    void newLine();
    void place(int row, int col);
    void erase(int row, int from, int to);
    void csi(uint8_t final);
    void attributes();
    int param(size_t i, int fallback) const;

    uint8_t* mem_;
    int row_ = 0, col_ = 0;
    int savedRow_ = 0, savedCol_ = 0;
    uint8_t attribute_ = text_vram::kWhite;
    bool cursorHidden_ = false;
    Mode mode_ = Mode::Text;
    std::string params_;
    int placeRow_ = 0;
    uint8_t lead_ = 0;
    bool leadPending_ = false;
};

// The text screen in memory as 25 rows of Shift-JIS bytes, one per cell
// (a kanji's two cells as its pair), trailing blanks cut; a secret cell, a
// code 00h and a kanji half without its other half read as blanks.
std::vector<std::string> TextRows(const uint8_t* memory);

}  // namespace pc98::dos
