// Editing of one line of text in a window of one screen row, aware of
// Shift-JIS double-byte characters.  The editing keys of the keyboard are
// given control-character strings for the time of the input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_abi/le.h"

// What the caller hands to LineInput; byte-packed, 19 bytes.
struct LineInputField {
    FarField text;          // 00h the caller's NUL-terminated buffer, edited in place
    u16le maxLength;        // 04h most bytes the text may hold (above 255: 255)
    uint8_t left;           // 06h first screen column of the window
    uint8_t right;          // 07h last screen column of the window
    uint8_t row;            // 08h screen row of the window
    s16le column;           // 09h cursor column inside the window (0 = left)
    s16le position;         // 0Bh cursor position in the text, in bytes
    uint8_t overwrite;      // 0Dh 0 insert, 1 overwrite
    uint8_t silent;         // 0Eh 1 = no beep
    uint8_t reserved[2];    // 0Fh 0
    u16le endKey;           // 11h the key that ended the input
};
static_assert(sizeof(LineInputField) == 19);
static_assert(offsetof(LineInputField, maxLength) == 0x04);
static_assert(offsetof(LineInputField, column) == 0x09);
static_assert(offsetof(LineInputField, overwrite) == 0x0D);
static_assert(offsetof(LineInputField, endKey) == 0x11);

// Keys that end the input.
constexpr uint16_t kLineInputReturn = 0x0D;
constexpr uint16_t kLineInputEscape = 0x1B;
constexpr uint16_t kLineInputUp = 0x05;
constexpr uint16_t kLineInputDown = 0x18;

// Runs the input until one of the end keys; returns it and stores it in
// field.endKey.  column, position and overwrite are left as the user left them.
uint16_t LineInput(LineInputField& field);
