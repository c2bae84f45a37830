// Console functions of INT 21h: output to the sink and the text screen,
// whose cursor the text controller shows,
// key input through the BIOS with the programmable key strings.
#include <algorithm>

#include "platform/dos/kernel.h"

namespace pc98::dos {

namespace {

// What a stroke gives the console: its programmable string when one is set,
// else its character; a key with neither gives nothing.
std::string BytesOf(const FunctionKeys& keys, uint16_t stroke) {
    std::string s = keys.stringFor(stroke);
    if (s.empty() && (stroke & 0xFF) != 0) s.push_back(char(stroke & 0xFF));
    return s;
}

}  // namespace

void Kernel::output(int handle, const uint8_t* bytes, size_t n) {
    if (n == 0) return;
    // ESC [ 6 n written on its own asks where the cursor is: the answer,
    // ESC [ row ; column R, comes as console input, and the bytes go
    // nowhere else (a terminal that mirrors the console would answer too).
    static const uint8_t kReport[] = {0x1B, '[', '6', 'n'};
    if (n == sizeof kReport && std::equal(bytes, bytes + n, kReport)) {
        std::string answer = "\x1b[" + std::to_string(screen_.cursorRow() + 1) + ";" +
                             std::to_string(screen_.cursorColumn() + 1) + "R";
        pending_.insert(pending_.end(), answer.begin(), answer.end());
        return;
    }
    if (sink_) sink_(handle, reinterpret_cast<const char*>(bytes), n);
    screen_.write(bytes, n);
    moveTextCursor();
}

// The text controller's cursor follows the console's after each write
// (the controller is told only what changed).
void Kernel::moveTextCursor() {
    const uint16_t at = screen_.cursorOffset();
    if (at != shownCursor_) {
        shownCursor_ = at;
        bios_.setTextCursor(at);
    }
    if (screen_.cursorHidden() != cursorHidden_) {
        cursorHidden_ = screen_.cursorHidden();
        bios_.showTextCursor(!cursorHidden_);
    }
}

bool Kernel::consoleReady() {
    if (!pending_.empty()) return true;
    uint16_t stroke = 0;
    while (bios_.peekKey(&stroke)) {
        if (!BytesOf(keys_, stroke).empty()) return true;
        bios_.takeKey(&stroke);  // a key that gives the console nothing
    }
    bios_.notePollEmpty();
    return false;
}

bool Kernel::consoleRead(bool wait, uint8_t* byte) {
    while (pending_.empty()) {
        uint16_t stroke = 0;
        if (wait) {
            stroke = bios_.waitKey();
        } else if (!bios_.takeKey(&stroke)) {
            bios_.notePollEmpty();
            return false;
        }
        for (char c : BytesOf(keys_, stroke)) pending_.push_back(uint8_t(c));
    }
    *byte = pending_.front();
    pending_.pop_front();
    return true;
}

bool Kernel::readStandard(uint8_t* byte) {
    bool atEnd = false;
    return readRedirected(byte, &atEnd);
}

bool Kernel::consoleService(Regs& r) {
    uint8_t byte = 0;
    switch (r.ah()) {
        case 0x01:
            if (!readStandard(&byte)) consoleRead(true, &byte);
            writeStandard(1, &byte, 1);
            r.setAl(byte);
            return true;
        case 0x02:
            byte = r.dl();
            writeStandard(1, &byte, 1);
            return true;
        case 0x06:
            if (r.dl() != 0xFF) {
                byte = r.dl();
                writeStandard(1, &byte, 1);
            } else if (consoleRead(false, &byte)) {
                r.setAl(byte);
                r.setZero(false);
            } else {
                r.setAl(0);
                r.setZero(true);
            }
            return true;
        case 0x07:
        case 0x08:
            if (!readStandard(&byte)) consoleRead(true, &byte);
            r.setAl(byte);
            return true;
        case 0x09: {
            std::vector<uint8_t> text = g_.dollarString(r.ds, r.dx);
            writeStandard(1, text.data(), text.size());
            return true;
        }
        case 0x0B: r.setAl(consoleReady() ? 0xFF : 0x00); return true;
        case 0x0C: {
            uint16_t stroke = 0;
            pending_.clear();
            while (bios_.takeKey(&stroke)) {
            }
            uint8_t then = r.al();
            if (then == 0x01 || then == 0x06 || then == 0x07 || then == 0x08) {
                r.setAh(then);
                return consoleService(r);
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace pc98::dos
