#include "host/terminal/terminal_screen.h"

#include <cstdint>

namespace host {
namespace {

constexpr char kEsc = '\x1b';
constexpr const char* kReplacement = "\xEF\xBF\xBD";

bool IsLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrail(uint8_t c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
bool IsHalfWidthKana(uint8_t c) { return c >= 0xA1 && c <= 0xDF; }

// The first code point of a UTF-8 text (0 for none).
uint32_t FirstCodePoint(const std::string& s) {
    if (s.empty()) return 0;
    uint8_t c = uint8_t(s[0]);
    // The lead byte gives the number of continuation bytes and the mask for its own bits. For E2
    // 94 80, extra is 2 and the mask 0x0F, so v goes 0x2, 0x94, 0x2500.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t v = extra == 0 ? c : c & (0x3F >> extra);
    for (int i = 1; i <= extra && i < int(s.size()); ++i) v = (v << 6) | (uint8_t(s[i]) & 0x3F);
    return v;
}

// Characters every terminal shows two columns wide: the CJK blocks, the
// full-width forms.  Others from double-byte codes (Greek, Cyrillic, box
// lines, many symbols) are one or two columns depending on the terminal.
bool SurelyWide(uint32_t u) {
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0x303E) ||
           (u >= 0x3041 && u <= 0x33FF) || (u >= 0x3400 && u <= 0x4DBF) ||
           (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7A3) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
           (u >= 0xFF01 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
}

// Terminal columns and rows count from 1, those of the callers from 0.
std::string ToColumn(int column) { return "\x1b[" + std::to_string(column + 1) + "G"; }

std::string ToCell(int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// The flush leaves nothing held in the converter, so a lone lead byte cannot join the next cell's
// byte.
std::string Convert(ConsoleConverter& c, std::string_view bytes) {
    std::string out = c.feed(bytes);
    return out + c.flush();
}

}  // namespace

bool ScreenUseDetector::feed(std::string_view bytes) {
    for (char ch : bytes) {
        switch (state_) {
        case State::Text:
            if (ch == kEsc) state_ = State::Escape;
            break;
        case State::Escape:
            // Falling back to Text first means that an unknown character after ESC simply ends the
            // sequence.
            state_ = State::Text;
            if (ch == '*' || ch == '=') seen_ = true;
            else if (ch == '[') params_.clear(), state_ = State::Csi;
            else if (ch == kEsc) state_ = State::Escape;
            break;
        case State::Csi:
            if (ch >= 0x40 && ch <= 0x7E) {
                state_ = State::Text;
                if (ch == 'H' || ch == 'f' || (ch == 'J' && params_ == "2")) seen_ = true;
            } else if (params_.size() < 16) {
                // Characters past the sixteenth are dropped, but the state stays Csi until the
                // final byte; only the exact text "2" matters later.
                params_ += ch;
            }
            break;
        }
    }
    return seen_;
}

std::string RenderRow(std::string_view cells, ConsoleConverter& converter) {
    std::string out;
    const size_t n = cells.size();
    for (size_t col = 0; col < n;) {
        uint8_t c = uint8_t(cells[col]);
        // A lead byte in the last cell or without a valid trail byte counts as one cell and ends
        // up in the last branch.
        if (IsLead(c) && col + 1 < n && IsTrail(uint8_t(cells[col + 1]))) {
            std::string u = Convert(converter, cells.substr(col, 2));
            col += 2;
            // The converter replaces one bad byte and goes on with the next, so a bad pair may
            // give two characters; one mark stands for both.
            if (u.find(kReplacement) != std::string::npos) u = kReplacement;
            out += u;
            // col is already past the pair: a box line in cells 4 and 5 is followed by ESC [ 7 G,
            // which is cell 6.
            if (!SurelyWide(FirstCodePoint(u))) out += ToColumn(int(col));
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            ++col;
        } else if (IsHalfWidthKana(c)) {
            out += Convert(converter, cells.substr(col, 1));
            ++col;
        } else {
            out += kReplacement;
            ++col;
            out += ToColumn(int(col));
        }
    }
    return out;
}

std::string ScreenMirror::update(const std::vector<std::string>& rows, int row, int column) {
    std::string out;
    if (!drawn_) {
        out = "\x1b[H\x1b[2J";
        // Empty copies match the cleared terminal, so empty rows cost no output.
        shown_.assign(kRows, std::string());
        drawn_ = true;
        // No clamped position equals -1, so a fresh drawing always places the cursor.
        cursorRow_ = cursorColumn_ = -1;
    }
    bool changed = false;
    for (int r = 0; r < kRows; ++r) {
        const std::string& now = r < int(rows.size()) ? rows[size_t(r)] : std::string();
        if (now == shown_[size_t(r)]) continue;
        // Erase first: erasing after a full row would take its last cell
        // on terminals that hold the cursor there.
        out += ToCell(r, 0) + "\x1b[2K" + RenderRow(now, converter_);
        shown_[size_t(r)] = now;
        changed = true;
    }
    row = row < 0 ? 0 : row >= kRows ? kRows - 1 : row;
    column = column < 0 ? 0 : column >= kColumns ? kColumns - 1 : column;
    // Drawing a row moves the terminal cursor, so it is placed again even when the screen's own
    // has not moved.
    if (changed || row != cursorRow_ || column != cursorColumn_) out += ToCell(row, column);
    cursorRow_ = row;
    cursorColumn_ = column;
    return out;
}

std::string ScreenMirror::leave() {
    if (!drawn_) return {};
    drawn_ = false;
    // The line below what the screen shows (its text and the cursor), so that
    // after a cleared screen the output goes on at the top, not below row 25.
    int below = cursorColumn_ > 0 ? cursorRow_ + 1 : cursorRow_;
    for (int r = 0; r < kRows; ++r)
        if (shown_[size_t(r)].find_first_not_of(' ') != std::string::npos && r + 1 > below) below = r + 1;
    if (below >= kRows) return ToCell(kRows - 1, 0) + "\r\n";
    return ToCell(below < 0 ? 0 : below, 0);
}

}  // namespace host
