// Bytes typed at a host terminal (in raw mode) turned into PC-98 key strokes.
// The map, by what the terminal sends:
//   printable ASCII            the key of the JIS layout, with SHIFT where needed
//   Return (CR or LF)          RETURN
//   BackSpace (DEL or ^H)      BS
//   Tab / Shift-Tab            TAB / SHIFT+TAB
//   Esc alone                  ESC (told from a sequence by a short pause)
//   other Ctrl+key             CTRL + that key (^A: CTRL+A, ^@: CTRL+@ ...)
//   cursor keys                the cursor keys (Shift, Ctrl and Alt = GRPH kept)
//   Insert Delete              INS DEL
//   Home End                   HOME/CLR HELP
//   PageUp PageDown            ROLL UP ROLL DOWN
//   F1-F10, F11, F12           f1-f10, VF1, VF2
// Sequences not in the map are read to their end and dropped, and so are
// bytes of characters outside ASCII (no PC-98 key gives them directly).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/text/keys.h"

namespace host {

constexpr uint8_t kScanStop = 0x60;

struct TerminalKey {
    uint8_t scan;
    bool shift;
    bool ctrl;
    bool grph = false;  // Alt on a cursor key
    bool operator==(const TerminalKey& o) const {
        return scan == o.scan && shift == o.shift && ctrl == o.ctrl && grph == o.grph;
    }
};
// What Ctrl-C at the terminal gives the machine.
constexpr TerminalKey kStopKey{kScanStop, false, false};

class TerminalKeyDecoder {
public:
    // Appends the keys completed by `bytes`; an unfinished escape sequence is
    // held for the next call.
    void feed(std::string_view bytes, std::vector<TerminalKey>& out);
    // Bytes are held that may still grow into a sequence.
    bool pending() const { return !held_.empty(); }
    // No more bytes came in time: an ESC held alone is the Esc key; a longer
    // unfinished sequence is ESC followed by its bytes as typed.
    void timeOut(std::vector<TerminalKey>& out);

private:
    void plain(uint8_t c, std::vector<TerminalKey>& out);
    void sequence(std::vector<TerminalKey>& out);

    std::vector<uint8_t> held_;  // an escape sequence so far, from its ESC
    bool skipping_ = false;      // inside a sequence too long to be a key
};

}  // namespace host
