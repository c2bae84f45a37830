// The programmable keys of the NEC DOS console: a string for each function
// key f1-f10, each SHIFT f1-f10 and eleven editing keys.  The console
// delivers a key whose string is not empty as that string's bytes.
//
// Table (386 bytes, the whole-table form of INT DCh CL=0Ch/0Dh):
//   0-159    f1..f10,        16 bytes each   (key numbers 01h-0Ah)
//   160-319  SHIFT f1..f10,  16 bytes each   (key numbers 0Bh-14h)
//   320-385  6 bytes each: ROLL UP 15h, ROLL DOWN 16h, INS 17h, DEL 18h,
//            up 19h, left 1Ah, right 1Bh, down 1Ch, HOME/CLR 1Dh,
//            HELP 1Eh, SHIFT HOME/CLR 1Fh
// An entry's string runs to its first NUL or to the end of the entry.
//
// Defaults: f1-f10 ESC followed by S T U V W E J P Q Z; SHIFT f1-f10
// empty; INS 12h, DEL 7Fh, up 0Bh, left 08h, right 0Ch, down 0Ah,
// HOME/CLR 1Ah, SHIFT HOME/CLR 1Eh; ROLL UP, ROLL DOWN and HELP empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc98::dos {

class FunctionKeys {
public:
    static constexpr size_t kTableSize = 386;

    FunctionKeys() { reset(); }
    void reset();

    // Offset and length of a key number's entry in the table; false for a
    // key number that names no key (0 = the whole table).
    static bool entry(uint16_t keyNumber, size_t* offset, size_t* length);
    // Key number of a BIOS stroke, 0 for a key that has no string.
    static uint16_t keyNumberOf(uint16_t stroke);

    uint8_t* table() { return table_.data(); }
    const uint8_t* table() const { return table_.data(); }
    // The bytes a stroke delivers when its key has a string set.
    std::string stringFor(uint16_t stroke) const;

private:
    std::array<uint8_t, kTableSize> table_{};
};

}  // namespace pc98::dos
