// Shift-JIS, the console's double-byte form, and JIS, the form text VRAM
// and the kanji generator take: a first byte 81h-9Fh or E0h-FCh and a
// second byte 40h-7Eh or 80h-FCh stand for JIS row (21h-98h) and cell
// (21h-7Eh).  Rows past 7Eh (the user-defined and vendor areas) convert
// the same way, so every pair goes there and back unchanged.
#pragma once

#include <cstdint>

namespace pc98::dos {

// JIS code (row high, cell low) of a Shift-JIS pair; 0 for no pair.
uint16_t SjisToJis(uint8_t lead, uint8_t trail);
// The Shift-JIS pair (lead high) of a JIS code; 0 for a code no pair has.
uint16_t JisToSjis(uint16_t jis);

}  // namespace pc98::dos
