// The machine's 80x25 text screen shown on a host terminal (UTF-8, ANSI
// sequences), and the watch on console output that tells when a program
// starts to use the text screen as a screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/text/console.h"

namespace host {

// Sees console bytes go by and notes a program that clears the text screen
// (ESC *, ESC [ 2 J) or places the cursor (ESC [ r ; c H or f, ESC = r c).
// Output without those stays a stream of lines.  Sequences may be split
// across writes.
class ScreenUseDetector {
public:
    // True once such a sequence has been seen in these bytes or before.
    bool feed(std::string_view bytes);
    bool seen() const { return seen_; }
    void reset() { *this = ScreenUseDetector(); }

private:
    enum class State { Text, Escape, Csi };
    State state_ = State::Text;
    std::string params_;
    bool seen_ = false;
};

// One text-screen row (Shift-JIS bytes, one per cell) as terminal output.
// A character whose width on the terminal may differ from its cells (a
// double-byte one outside the wide CJK ranges, such as a box-drawing line, or
// a byte that is no character, shown as U+FFFD) is followed by a move to the
// column it ends at, so the rest of the row stays in place.
std::string RenderRow(std::string_view cells, ConsoleConverter& converter);

// Keeps a terminal showing the text screen: the first update clears the
// terminal and draws every row at its top; later ones redraw only the rows
// that changed, and every update puts the terminal cursor on the screen's.
class ScreenMirror {
public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;

    // Terminal bytes for `rows` (25 rows, trailing blanks may be cut) with
    // the cursor at row, column (0-based; clamped to the screen); "" when
    // the terminal shows that already.
    std::string update(const std::vector<std::string>& rows, int row, int column);
    // Bytes that put the terminal cursor at the start of the line below
    // what the screen shows (its last text or the cursor), which stays as
    // drawn; the next update starts afresh.
    std::string leave();
    bool drawn() const { return drawn_; }
    // The terminal no longer shows what was drawn (it was resized): the next
    // update draws everything again.
    void invalidate() { drawn_ = false; }

private:
    ConsoleConverter converter_;
    std::vector<std::string> shown_;
    bool drawn_ = false;
    int cursorRow_ = -1, cursorColumn_ = -1;
};

}  // namespace host
