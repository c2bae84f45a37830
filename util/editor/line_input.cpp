/*
 * Edits one line of Shift-JIS text in a window on a single screen row, with the caller's field
 * struct carrying the state in and out. The field is loaded into a local Line, each key byte then
 * changes the text or the cursor, and the window is refitted and redrawn until an ending key
 * arrives. The byte map has to match the text at every step, since cursor moves, deletion and
 * scrolling all rely on it to keep double-byte characters whole. The editing keys are redefined
 * through DOS for the duration and put back before returning.
 */
#include "util/editor/line_input.h"

#include "platform/api.h"
#include "rt/rt.h"
#include "util/editor/screen_io.h"

namespace {

constexpr int kMaxText = 255;
constexpr uint16_t kKeyTableBytes = 386;
constexpr uint16_t kKeyEntryBytes = 6;
constexpr uint8_t kReadKeys = 0x0C;
constexpr uint8_t kSetKeys = 0x0D;
constexpr uint16_t kWholeKeyTable = 0;

constexpr uint8_t kRight = 0x04;
constexpr uint8_t kLeft = 0x13;
constexpr uint8_t kDeleteHere = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kToggleMode = 0x16;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kBell = 0x07;

// What the editing keys deliver during the input (key number, string).
struct KeyString {
    uint8_t key;
    // Bytes not listed in the table are zero, and all six are handed over for a key.
    uint8_t bytes[kKeyEntryBytes];
};
constexpr KeyString kEditingKeys[] = {
    {0x17, {kToggleMode}},            // INS
    {0x18, {kDeleteHere}},            // DEL
    {0x19, {kLineInputUp}},           // up
    {0x1A, {kLeft, kLeft, kLeft}},    // left
    {0x1B, {kRight}},                 // right
    {0x1C, {kLineInputDown}},         // down
    {0x15, {0x11, 'Z'}},              // ROLL UP
    {0x16, {0x11, 'W'}},              // ROLL DOWN
};

// Handed to DOS, so it lives in the program's own segment (the near heap),
// not on the stack.
struct KeyScratch {
    uint8_t saved[kKeyTableBytes];
    uint8_t entry[kKeyEntryBytes];
};

// INT DCh takes the function in CL, the key number in AX and the buffer in DS:DX; key 0 here means
// the whole 386-byte table.
void KeyCall(uint8_t function, uint16_t key, void* data) {
    FarPtr p = sys::farOf(data);
    Regs r;
    r.ax = key;
    r.cx = function;
    r.ds = p.seg;
    r.dx = p.off;
    sys::intr(0xDC, r);
}

KeyScratch* SetEditingKeys() {
    auto* k = static_cast<KeyScratch*>(rt::malloc(sizeof(KeyScratch)));
    if (k == nullptr) return nullptr;
    // The whole table has to be saved before the first key is changed, or RestoreKeys would put
    // back the editing strings.
    KeyCall(kReadKeys, kWholeKeyTable, k->saved);
    for (const KeyString& s : kEditingKeys) {
        rt::memcpy(k->entry, s.bytes, kKeyEntryBytes);
        KeyCall(kSetKeys, s.key, k->entry);
    }
    return k;
}

void RestoreKeys(KeyScratch* k) {
    if (k == nullptr) return;
    KeyCall(kSetKeys, kWholeKeyTable, k->saved);
    rt::free(k);
}

enum ByteKind : uint8_t { kSingle, kLead, kTrail };

// The text being edited with its byte map and the window onto it.  `start`
// is the first text byte shown at the window's left column.
struct Line {
    char text[kMaxText + 1];
    uint8_t kind[kMaxText + 1];
    int length, maxLength, position, start, width, left, row;
    bool overwrite, silent;

    // Scans from the start, because a byte such as 41h may be a letter or the second half of a
    // character: 82h 41h 41h maps to lead, trail, single. A lead byte with nothing after it counts
    // as single. The entry at length is set too, as the cursor may stand there.
    void Classify() {
        int i = 0;
        while (i < length) {
            if (rt::isSjisLead(uint8_t(text[i])) && i + 1 < length) {
                kind[i] = kLead;
                kind[i + 1] = kTrail;
                i += 2;
            } else {
                kind[i++] = kSingle;
            }
        }
        kind[length] = kSingle;
    }
    int CharLength(int at) const { return at < length && kind[at] == kLead ? 2 : 1; }
    // Needs at > 0; for 0 it would give -1, so callers test the position first.
    int PreviousStart(int at) const {
        int p = at - 1;
        if (p > 0 && kind[p] == kTrail) --p;
        return p;
    }
    // Scrolls so that the character under the cursor is wholly inside the
    // window; the window always starts on a character boundary.
    void Fit() {
        // A cursor left of the window pulls the start back to it. On the right, whole characters
        // are dropped from the start until the cursor's character fits: with width 10, start 0 and
        // the cursor at the end of 10 single bytes, 10 + 1 > 10 moves start to 1. Stopping at
        // start == position ends the loop even when a double-byte character is wider than the
        // window.
        if (position < start) start = position;
        while (start < position && position - start + CharLength(position) > width) start += CharLength(start);
    }
    void Splice(int at, int remove, const uint8_t* bytes, int n) {
        // The + 1 moves the terminating NUL along with the tail. The cursor is not adjusted here,
        // so callers set position themselves.
        rt::memmove(text + at + n, text + at + remove, size_t(length - at - remove + 1));
        if (n > 0) rt::memcpy(text + at, bytes, size_t(n));
        length += n - remove;
        Classify();
    }
    void Draw() const {
        char out[kMaxText + 1];
        for (int c = 0; c < width; ++c) {
            int i = start + c;
            // A lead byte in the last column is shown as a blank, since its second half would fall
            // outside the window. Columns past the text are blanks too, which wipes what a
            // deletion leaves behind.
            bool split = i < length && kind[i] == kLead && c == width - 1;
            out[c] = (i >= length || split) ? ' ' : text[i];
        }
        PlaceCursor(left, row);
        rt::writeHandle(rt::kStdout, out, size_t(width));
        PlaceCursor(left + position - start, row);
    }
    void Beep() const {
        if (!silent) rt::putchar(kBell);
    }
    // A character of n bytes typed at the cursor; false when refused.
    bool Enter(const uint8_t* bytes, int n) {
        int replaced = 0;
        if (overwrite && position < length) replaced = CharLength(position);
        int newLength = length - replaced + n;
        bool fits = newLength <= maxLength;
        // A double-byte character in overwrite mode needs length below maxLength even when it
        // replaces another double-byte one, so a full field refuses it.
        if (overwrite) fits = fits && (n == 1 ? position < maxLength : length < maxLength);
        if (!fits) return false;
        Splice(position, replaced, bytes, n);
        position += n;
        return true;
    }
};

uint8_t ReadByte() {
    while (!rt::kbhit()) {
    }
    return uint8_t(rt::getch());
}

void Load(Line& line, const LineInputField& field) {
    line.maxLength = field.maxLength > kMaxText ? kMaxText : field.maxLength;
    line.length = 0;
    FarPtr src = field.text;
    // Reads up to kMaxText whatever maxLength is; a longer text is kept whole, and typing is
    // refused until the result would fit.
    while (line.length < kMaxText) {
        char c = char(sys::peek8(src + uint16_t(line.length)));
        if (c == 0) break;
        line.text[line.length++] = c;
    }
    line.text[line.length] = 0;
    line.Classify();
    line.left = field.left;
    line.row = field.row;
    line.width = field.right >= field.left ? field.right - field.left + 1 : 1;
    line.overwrite = field.overwrite != 0;
    line.silent = field.silent != 0;

    int position = field.position, column = field.column;
    if (position < 0) position = 0;
    if (position > line.length) position = line.length;
    if (column < 0) column = 0;
    if (column > line.length) column = line.length;
    // The column is held inside the window and never exceeds position, so start cannot go
    // negative: position 20 with column 15 in a width of 10 gives column 9 and start 11.
    if (column > line.width - 1) column = line.width - 1;
    if (column > position) column = position;
    if (line.kind[position] == kTrail) {
        // Steps back to the lead byte, taking column along so that the window's start stays where
        // it was.
        --position;
        if (column > 0) --column;
    }
    line.position = position;
    line.start = position - column;
    if (line.kind[line.start] == kTrail) line.start += line.start < position ? 1 : -1;
    line.Fit();
}

// Runs for every ending key, Escape included, so the caller has to look at endKey to tell whether
// to use the text. The buffer must have room for the NUL, and the saved column lets the next call
// reopen the same window.
void Store(const Line& line, LineInputField& field, uint16_t key) {
    sys::copyToFar(field.text, line.text, size_t(line.length + 1));
    field.position = int16_t(line.position);
    field.column = int16_t(line.position - line.start);
    field.overwrite = line.overwrite ? 1 : 0;
    field.endKey = key;
}

}  // namespace

uint16_t LineInput(LineInputField& field) {
    // May be null when memory is short; the input then runs with the key strings as they were.
    KeyScratch* keys = SetEditingKeys();
    Line line;
    Load(line, field);
    SetTextCursorBlock(!line.overwrite);
    line.Draw();

    uint16_t key = 0;
    for (;;) {
        uint8_t c = ReadByte();
        if (c == kLineInputReturn || c == kLineInputEscape || c == kLineInputUp || c == kLineInputDown) {
            key = c;
            break;
        }
        if (c == kRight) {
            if (line.position < line.length) line.position += line.CharLength(line.position);
        } else if (c == kLeft) {
            if (line.position > 0) line.position = line.PreviousStart(line.position);
        } else if (c == kDeleteHere) {
            if (line.position < line.length) line.Splice(line.position, line.CharLength(line.position), nullptr, 0);
        } else if (c == kBackspace) {
            if (line.position > 0) {
                // Found before the splice, which rebuilds the byte map that PreviousStart reads.
                int p = line.PreviousStart(line.position);
                line.Splice(p, line.position - p, nullptr, 0);
                line.position = p;
            }
        } else if (c == kToggleMode) {
            line.overwrite = !line.overwrite;
            SetTextCursorBlock(!line.overwrite);
        } else if (c == kTab) {
            // Tab is dropped silently, while the other unused control codes beep.
            continue;
        } else if (c < 0x20) {
            line.Beep();
            continue;
        } else {
            uint8_t bytes[2] = {c, 0};
            int n = 1;
            if (rt::isSjisLead(c)) {
                // Waits for the second byte at once, so that it joins its lead byte instead of
                // being taken as a command or a character of its own.
                bytes[1] = ReadByte();
                n = 2;
            }
            if (!line.Enter(bytes, n)) {
                line.Beep();
                continue;
            }
        }
        line.Fit();
        line.Draw();
    }

    Store(line, field, key);
    RestoreKeys(keys);
    // The block cursor is set on leaving whichever mode the input ended in; the mode itself is
    // kept in the field.
    SetTextCursorBlock(true);
    return key;
}
