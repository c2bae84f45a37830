/*
 * A ring kept wholly in the machine's memory: PushKey() writes at the tail, PopKey() advances the
 * head. Both pointers are equal when the ring is empty and when it is full, so the count byte
 * tells the two apart. Push, peek and pop all pass through KeyCount() first, which repairs the
 * ring before a pointer is followed.
 */
#include "platform/bios/key_buffer.h"

#include "platform/bios/bios_data.h"

namespace pc98::bios {

namespace {

uint16_t Read16(const uint8_t* m, uint32_t a) { return uint16_t(m[a] | (m[a + 1] << 8)); }
void Write16(uint8_t* m, uint32_t a, uint16_t v) {
    m[a] = uint8_t(v);
    m[a + 1] = uint8_t(v >> 8);
}

bool ValidPointer(uint16_t p) { return p >= kKeyBuffer && p < kKeyBufferEnd && (p - kKeyBuffer) % 2 == 0; }

uint16_t Next(uint16_t p) {
    p = uint16_t(p + 2);
    return p >= kKeyBufferEnd ? uint16_t(kKeyBuffer) : p;
}

// Empties the buffer when its pointers and count do not fit together.
void Sanitise(uint8_t* m) {
    uint16_t head = Read16(m, kKeyHead), tail = Read16(m, kKeyTail);
    int count = m[kKeyCount];
    bool ok = ValidPointer(head) && ValidPointer(tail) && count <= kKeyBufferWords;
    if (ok) {
        // Adding the ring's 32 bytes keeps a wrapped difference positive: head 0520h and tail
        // 0504h give 4 bytes, 2 strokes.
        int span = (tail - head + 2 * kKeyBufferWords) % (2 * kKeyBufferWords) / 2;
        ok = count == kKeyBufferWords ? span == 0 : span == count;
    }
    if (!ok) ResetKeyBuffer(m);
}

}  // namespace

void ResetKeyBuffer(uint8_t* m) {
    Write16(m, kKeyHead, uint16_t(kKeyBuffer));
    Write16(m, kKeyTail, uint16_t(kKeyBuffer));
    m[kKeyCount] = 0;
}

// Not a pure read: an inconsistent buffer is reset here and then reports 0.
int KeyCount(uint8_t* m) {
    Sanitise(m);
    return m[kKeyCount];
}

bool KeyBufferFull(uint8_t* m) { return KeyCount(m) >= kKeyBufferWords; }

bool PushKey(uint8_t* m, uint16_t stroke) {
    if (KeyBufferFull(m)) return false;
    uint16_t tail = Read16(m, kKeyTail);
    // The tail is a checked address by now, since KeyBufferFull() ran Sanitise().
    Write16(m, tail, stroke);
    Write16(m, kKeyTail, Next(tail));
    m[kKeyCount] = uint8_t(m[kKeyCount] + 1);
    return true;
}

bool PeekKey(uint8_t* m, uint16_t* stroke) {
    if (KeyCount(m) == 0) return false;
    *stroke = Read16(m, Read16(m, kKeyHead));
    return true;
}

bool PopKey(uint8_t* m, uint16_t* stroke) {
    if (!PeekKey(m, stroke)) return false;
    Write16(m, kKeyHead, Next(Read16(m, kKeyHead)));
    m[kKeyCount] = uint8_t(m[kKeyCount] - 1);
    return true;
}

}  // namespace pc98::bios
