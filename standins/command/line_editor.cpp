// The prompt's line editor.  Keys come from the BIOS (INT 18h), so the
// cursor and editing keys arrive as strokes; the line is drawn with plain
// characters and BS only, so that the text screen and a terminal that
// mirrors the console show the same.  The line stays on one row of the
// screen: it takes at most the columns the prompt leaves.
//
//   printable keys   insert at the cursor (overwrite after INS)
//   BS / DEL         delete before / at the cursor
//   left / right     move; HOME/CLR and HELP go to the start and the end
//   up / down        earlier and later lines of the history
//   ESC              empties the line; STOP or Ctrl-C cancels it
//   RETURN           ends it
#include "rt/rt.h"
#include "standins/command/shell.h"

namespace shell {

namespace {

constexpr int kColumns = 80;
constexpr uint8_t kScanStop = 0x60, kScanUp = 0x3A, kScanLeft = 0x3B, kScanRight = 0x3C,
                  kScanDown = 0x3D, kScanIns = 0x38, kScanDel = 0x39, kScanHome = 0x3E,
                  kScanHelp = 0x3F, kScanBackSpace = 0x0E, kScanReturn = 0x1C;

uint16_t WaitKey() {
    Regs r;
    r.ax = 0x0000;
    sys::intr(0x18, r);
    return r.ax;
}

void Put(char c) { rt::writeHandle(rt::kStdout, &c, 1); }

void Back(int n) {
    char bs[kColumns];
    for (int i = 0; i < n && i < kColumns; ++i) bs[i] = '\b';
    rt::writeHandle(rt::kStdout, bs, size_t(n < kColumns ? n : kColumns));
}

// Shows line[from..length) and `blanks` blanks after it, then puts the
// cursor back at `cursor`.
void Redraw(const char* line, int from, int length, int blanks, int cursor) {
    rt::writeHandle(rt::kStdout, line + from, size_t(length - from));
    char spaces[kColumns];
    for (int i = 0; i < blanks && i < kColumns; ++i) spaces[i] = ' ';
    if (blanks > 0) rt::writeHandle(rt::kStdout, spaces, size_t(blanks));
    Back(length + blanks - cursor);
}

}  // namespace

void RememberLine(const char* line) {
    ShellData& d = Data();
    if (!*line) return;
    int last = (d.historyNext + kHistory - 1) % kHistory;
    if (d.historyCount > 0 && rt::strcmp(d.history[last], line) == 0) return;
    rt::strncpy(d.history[d.historyNext], line, kLineMax);
    d.history[d.historyNext][kLineMax] = 0;
    d.historyNext = uint8_t((d.historyNext + 1) % kHistory);
    if (d.historyCount < kHistory) ++d.historyCount;
}

bool ReadLine(int promptLength) {
    ShellData& d = Data();
    char* line = d.line;
    const int most = kColumns - 1 - promptLength < kLineMax ? kColumns - 1 - promptLength : kLineMax;
    int length = 0, cursor = 0, back = 0;  // back: how far up the history we are
    bool insert = true;
    line[0] = 0;
    for (;;) {
        uint16_t stroke = WaitKey();
        uint8_t scan = uint8_t(stroke >> 8), ch = uint8_t(stroke);
        if (scan == kScanStop || ch == 0x03) {
            rt::puts("^C\r\n");
            line[0] = 0;
            return false;
        }
        if (scan == kScanReturn || ch == '\r') {
            line[length] = 0;
            rt::puts("\r\n");
            return true;
        }
        if (scan == kScanUp || scan == kScanDown || (ch == 0x1B && scan == 0x00)) {
            const char* text = "";
            if (scan == kScanUp && back < d.historyCount) ++back;
            else if (scan == kScanDown && back > 0) --back;
            else if (scan != 0x00) continue;
            if (scan == 0x00) back = 0;
            if (back > 0) text = d.history[(d.historyNext + kHistory - back) % kHistory];
            int old = length;
            Back(cursor);
            rt::strncpy(line, text, size_t(most));
            line[most] = 0;
            length = cursor = int(rt::strlen(line));
            Redraw(line, 0, length, old > length ? old - length : 0, cursor);
            continue;
        }
        if (scan == kScanLeft && cursor > 0) {
            Back(1);
            --cursor;
        } else if (scan == kScanRight && cursor < length) {
            Put(line[cursor++]);
        } else if (scan == kScanHome) {
            Back(cursor);
            cursor = 0;
        } else if (scan == kScanHelp) {
            rt::writeHandle(rt::kStdout, line + cursor, size_t(length - cursor));
            cursor = length;
        } else if (scan == kScanIns) {
            insert = !insert;
        } else if ((scan == kScanBackSpace || ch == '\b') && cursor > 0) {
            rt::memmove(line + cursor - 1, line + cursor, size_t(length - cursor));
            --length;
            --cursor;
            Back(1);
            Redraw(line, cursor, length, 1, cursor);
        } else if (scan == kScanDel && cursor < length) {
            rt::memmove(line + cursor, line + cursor + 1, size_t(length - cursor - 1));
            --length;
            Redraw(line, cursor, length, 1, cursor);
        } else if (ch >= 0x20 && ch != 0x7F && scan != kScanDel) {
            if (insert || cursor == length) {
                if (length >= most) continue;
                rt::memmove(line + cursor + 1, line + cursor, size_t(length - cursor));
                ++length;
            }
            line[cursor] = char(ch);
            Redraw(line, cursor, length, 0, cursor + 1);
            ++cursor;
        }
    }
}

}  // namespace shell
