// The real-mode build's ports and far accessors, inline: each is a few
// instructions, cheaper than a call, and the driver's redraw makes many.
// The real-mode build includes this ahead of every source
// (cmake/RealMode.cmake), so that what includes platform/api.h gets them
// without the interface naming its implementation; the long copies are in
// api.cpp.
#pragma once

#include "platform/api.h"

namespace sys {

namespace realmode_detail {
constexpr size_t kLongCopy = 0xFF00;  // longer string moves go on in pieces
void copyToFarLong(FarPtr dst, const void* src, size_t n);
void copyFromFarLong(void* dst, FarPtr src, size_t n);
void fillFarLong(FarPtr dst, uint8_t v, size_t n);
}  // namespace realmode_detail

inline uint8_t inp(uint16_t port) {
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port) : "memory");
    return v;
}

inline void outp(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port) : "memory"); }

inline void outpBytes(uint16_t port, const void* bytes, size_t n) {
    uint16_t si = uint16_t(reinterpret_cast<uintptr_t>(bytes)), cx = uint16_t(n);
    asm volatile("rep outsb" : "+S"(si), "+c"(cx) : "d"(port) : "memory");
}

inline void cli() { asm volatile("cli" : : : "memory"); }
inline void sti() { asm volatile("sti" : : : "memory"); }

inline uint8_t peek8(FarPtr p) {
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(v) : "r"(p.seg), "b"(p.off) : "memory");
    return v;
}

inline void poke8(FarPtr p, uint8_t v) {
    asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%2)" : : "r"(p.seg), "q"(v), "b"(p.off) : "memory");
}

// A word at offset FFFFh would leave the segment: two bytes, wrapped.
inline uint16_t peek16(FarPtr p) {
    if (p.off == 0xFFFF) return uint16_t(peek8(p) | peek8(p + 1) << 8);
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(v) : "r"(p.seg), "b"(p.off) : "memory");
    return v;
}

inline void poke16(FarPtr p, uint16_t v) {
    if (p.off == 0xFFFF) {
        poke8(p, uint8_t(v));
        poke8(p + 1, uint8_t(v >> 8));
        return;
    }
    asm volatile("movw %w0, %%fs\n\tmovw %1, %%fs:(%2)" : : "r"(p.seg), "r"(v), "b"(p.off) : "memory");
}

inline uint16_t nearOffset(const void* p) { return uint16_t(reinterpret_cast<uintptr_t>(p)); }

inline uint16_t ownSegment() {
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

inline void copyToFar(FarPtr dst, const void* src, size_t n) {
    if (n > realmode_detail::kLongCopy) return realmode_detail::copyToFarLong(dst, src, n);
    uint16_t di = dst.off, si = nearOffset(src), cx = uint16_t(n);
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb\n\tpopw %%es"
                 : "+D"(di), "+S"(si), "+c"(cx)
                 : "r"(dst.seg)
                 : "memory");
}

inline void copyFromFar(void* dst, FarPtr src, size_t n) {
    if (n > realmode_detail::kLongCopy) return realmode_detail::copyFromFarLong(dst, src, n);
    uint16_t di = nearOffset(dst), si = src.off, cx = uint16_t(n);
    asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
                 : "+D"(di), "+S"(si), "+c"(cx)
                 : "r"(src.seg)
                 : "memory");
}

// Rows in one loop, two a turn (an odd first row alone): CX first the far
// segment, then the row length from AX; BX and DX what each side skips after
// a row; the rows left in a word on the stack, which stays reachable through
// SS while DS is the far segment.
#define NZ_ONE_ROW "movw %%ax, %%cx\n\trep movsb\n\taddw %%bx, %%di\n\taddw %%dx, %%si\n\t"
#define NZ_ROWS_LOOP(sreg)                                                                 \
    "pushw %[rows]\n\tpushw %%" sreg "\n\tmovw %%cx, %%" sreg "\n\t"                           \
    "testb $1, 2(%%esp)\n\tjz 1f\n\t" NZ_ONE_ROW "decw 2(%%esp)\n\tjz 2f\n"                    \
    "1:\n\t" NZ_ONE_ROW NZ_ONE_ROW "subw $2, 2(%%esp)\n\tjnz 1b\n"                             \
    "2:\n\tpopw %%" sreg "\n\taddw $2, %%sp"
#define NZ_ROWS_OPERANDS                                                                 \
    : "+D"(di), "+S"(si), "+c"(cx)                                                       \
    : "a"(n), "b"(uint16_t(diStride - n)), "d"(uint16_t(siStride - n)), [rows] "g"(rows)  \
    : "memory", "cc"

inline void copyRowsToFar(FarPtr dst, uint16_t dstStride, const void* src, uint16_t srcStride, uint16_t n, uint16_t rows) {
    if (!rows) return;
    if (__builtin_constant_p(n) && n == 1 && __builtin_constant_p(srcStride) && srcStride == 1) {
        // Packed bytes down a column (a glyph's plane): a move and a step each.
        uint16_t di = dst.off, si = nearOffset(src), cx = rows;
        asm volatile("pushw %%es\n\tmovw %w3, %%es\n1:\n\tmovsb\n\taddw %4, %%di\n\tloop 1b\n\tpopw %%es"
                     : "+D"(di), "+S"(si), "+c"(cx)
                     : "r"(dst.seg), "r"(uint16_t(dstStride - 1))
                     : "memory", "cc");
        return;
    }
    uint16_t di = dst.off, si = nearOffset(src), cx = dst.seg, diStride = dstStride, siStride = srcStride;
    asm volatile(NZ_ROWS_LOOP("es") NZ_ROWS_OPERANDS);
}

inline void copyRowsFromFar(void* dst, uint16_t dstStride, FarPtr src, uint16_t srcStride, uint16_t n, uint16_t rows) {
    if (!rows) return;
    uint16_t di = nearOffset(dst), si = src.off, cx = src.seg, diStride = dstStride, siStride = srcStride;
    asm volatile(NZ_ROWS_LOOP("ds") NZ_ROWS_OPERANDS);
}

#undef NZ_ONE_ROW
#undef NZ_ROWS_LOOP
#undef NZ_ROWS_OPERANDS

inline void fillFar(FarPtr dst, uint8_t v, size_t n) {
    if (n > realmode_detail::kLongCopy) return realmode_detail::fillFarLong(dst, v, n);
    uint16_t di = dst.off, cx = uint16_t(n);
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep stosb\n\tpopw %%es"
                 : "+D"(di), "+c"(cx)
                 : "a"(v), "r"(dst.seg)
                 : "memory");
}

}  // namespace sys
