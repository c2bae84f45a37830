// The BIOS key buffer in low memory: a ring of 16 strokes (scan code high,
// character low) with head, tail and count words that programs may read.
// Every operation first checks the pointers; a buffer whose pointers a
// program has scrambled is emptied rather than read out of bounds.
#pragma once

#include <cstdint>

namespace pc98::bios {

void ResetKeyBuffer(uint8_t* memory);
int KeyCount(uint8_t* memory);
bool KeyBufferFull(uint8_t* memory);
bool PushKey(uint8_t* memory, uint16_t stroke);   // false when full
bool PeekKey(uint8_t* memory, uint16_t* stroke);  // false when empty
bool PopKey(uint8_t* memory, uint16_t* stroke);   // false when empty

}  // namespace pc98::bios
