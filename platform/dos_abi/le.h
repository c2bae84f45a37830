// Little-endian fields for byte-packed records that live in the machine's
// memory (the WorkArea, frames, control blocks).  Each field is made of bytes,
// so a record built from them has no padding and the same bytes on any host,
// and `work.pointerX += dx` reads the same as it would on the real machine.
#pragma once

#include <cstdint>

#include "platform/api.h"

template <class T>
struct LeField {
    static_assert(sizeof(T) == 2, "16-bit fields only");
    uint8_t bytes[2];

    constexpr T get() const { return T(uint16_t(bytes[0] | (bytes[1] << 8))); }
    constexpr void set(T v) {
        bytes[0] = uint8_t(uint16_t(v));
        bytes[1] = uint8_t(uint16_t(v) >> 8);
    }
    constexpr operator T() const { return get(); }
    constexpr LeField& operator=(T v) { set(v); return *this; }
    constexpr LeField& operator+=(int d) { set(T(get() + d)); return *this; }
    constexpr LeField& operator-=(int d) { set(T(get() - d)); return *this; }
    constexpr LeField& operator|=(int m) { set(T(get() | m)); return *this; }
    constexpr LeField& operator&=(int m) { set(T(get() & m)); return *this; }
    constexpr LeField& operator++() { set(T(get() + 1)); return *this; }
    constexpr LeField& operator--() { set(T(get() - 1)); return *this; }
};

using u16le = LeField<uint16_t>;
using s16le = LeField<int16_t>;

// A 32-bit field: low word, then high word.
struct u32le {
    u16le low;
    u16le high;
    constexpr uint32_t get() const { return uint32_t(low.get()) | uint32_t(high.get()) << 16; }
    constexpr operator uint32_t() const { return get(); }
    constexpr u32le& operator=(uint32_t v) { low = uint16_t(v); high = uint16_t(v >> 16); return *this; }
};

// A far pointer field: offset word, then segment word.
struct FarField {
    u16le off;
    u16le seg;
    constexpr FarPtr get() const { return FarPtr{off.get(), seg.get()}; }
    constexpr operator FarPtr() const { return get(); }
    // Offset first, segment second, as the other programs expect the writes.
    constexpr FarField& operator=(FarPtr p) { off = p.off; seg = p.seg; return *this; }
};

static_assert(sizeof(u16le) == 2 && alignof(u16le) == 1);
static_assert(sizeof(u32le) == 4 && alignof(u32le) == 1);
static_assert(sizeof(FarField) == 4 && alignof(FarField) == 1);
