// The 80x25 text screen that console output fills, one byte per cell; a
// Shift-JIS double-byte character takes two cells and is never split at
// the right edge.  Understood: ESC * (clear, cursor home), ESC [ r ; c H
// (place the cursor, 1-based), ESC [ K (erase in line, 0/1/2), ESC [ 2 J,
// ESC [ n A/B/C/D, ESC [ s / u, ESC = r c (PC-98 cursor placement), CR,
// LF (starts a new line), BS, TAB; BEL and other sequences leave the screen
// alone.  Writing past the last row scrolls the screen up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc98::dos {

class TextScreen {
public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;

    TextScreen() { clear(); }
    void clear();
    void put(uint8_t byte);
    void write(const uint8_t* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) put(bytes[i]);
    }
    // Rows of raw bytes with trailing blanks cut.
    std::vector<std::string> rows() const;
    int cursorRow() const { return row_; }
    int cursorColumn() const { return col_; }

private:
    enum class Mode { Text, Escape, Csi, PlaceRow, PlaceColumn };
    void printable(uint8_t byte);
    void newLine();
    void place(int row, int col);
    void erase(int row, int from, int to);
    void csi(uint8_t final);
    int param(size_t i, int fallback) const;

    uint8_t cells_[kRows][kColumns];
    int row_ = 0, col_ = 0;
    int savedRow_ = 0, savedCol_ = 0;
    Mode mode_ = Mode::Text;
    std::string params_;
    int placeRow_ = 0;
    bool trailPending_ = false;
};

}  // namespace pc98::dos
