// The cursor picture in plane form and the frame record that carries it.
// The same bytes stand in cursor-set files and in the driver's memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_abi/le.h"

// A 16x16 picture: five planes of 32 bytes (mask, colour planes 1-4).  Row y
// is bytes 2y and 2y+1 of a plane; pixel x is bit 7 - (x mod 8) of byte
// 2y + x/8.  A mask bit of 1 is a transparent pixel; otherwise the colour is
// the sum of 1, 2, 4, 8 for the colour planes whose bit is set (planes 1-4
// go to the screen planes A800h, B000h, B800h, E000h).
struct CursorImage {
    static constexpr int kPlaneBytes = 32;
    uint8_t mask[kPlaneBytes];
    uint8_t colour[4][kPlaneBytes];
};
static_assert(sizeof(CursorImage) == 160);

// One frame of a cursor set, 176 bytes.
struct CursorFrame {
    CursorImage image;      // 0   the picture
    u16le reserved0;        // 160 written 0
    s16le delay;            // 162 mouse interrupts the frame stays on show
    s16le hotX;             // 164 picture left = pointer x - hotX
    s16le hotY;             // 166 picture top = pointer y - hotY
    s16le next;             // 168 step in records to the frame shown after this one
    u16le reserved1[3];     // 170 written 0
};
static_assert(sizeof(CursorFrame) == 176);
static_assert(offsetof(CursorFrame, delay) == 162);
static_assert(offsetof(CursorFrame, hotX) == 164);
static_assert(offsetof(CursorFrame, hotY) == 166);
static_assert(offsetof(CursorFrame, next) == 168);
static_assert(offsetof(CursorFrame, reserved1) == 170);

constexpr uint16_t kCursorFrameSize = sizeof(CursorFrame);
// All steps between frames stay in one 64 KiB segment: at most 360 records.
constexpr int kMaxCursorFrames = 360;

// A standard application cursor: 16 words of screen mask, then 16 words of
// cursor mask, bit 15 of each word the leftmost pixel, words low byte first.
constexpr int kStandardShapeBytes = 64;
