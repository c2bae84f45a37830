// The memory and string functions the compiler calls for copies and clears
// of objects (struct assignment, zero-initialised locals) and that the
// runtime's own take (rt/string.cpp), in the program's own segment, where
// DS = ES and the direction flag is clear.  Copies and fills are string
// instructions that move double words, then the odd bytes.
#include <cstddef>
#include <cstdint>

#include "platform/startup_only.h"

namespace {

inline uint16_t Near(const void* p) { return uint16_t(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

extern "C" {

void* memcpy(void* d, const void* s, size_t n) {
    uint16_t di = Near(d), si = Near(s), cx = uint16_t(n >> 2);
    asm volatile("rep movsl\n\tmovw %w3, %%cx\n\trep movsb"
                 : "+D"(di), "+S"(si), "+c"(cx)
                 : "r"(uint16_t(n & 3))
                 : "memory");
    return d;
}

void* memmove(void* d, const void* s, size_t n) {
    uintptr_t a = reinterpret_cast<uintptr_t>(d), b = reinterpret_cast<uintptr_t>(s);
    if (a <= b || a >= b + n) return memcpy(d, s, n);
    uint16_t di = uint16_t(a + n - 1), si = uint16_t(b + n - 1), cx = uint16_t(n);
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(di), "+S"(si), "+c"(cx) : : "memory");
    return d;
}

void* memset(void* d, int c, size_t n) {
    uint16_t di = Near(d), cx = uint16_t(n >> 2);
    uint32_t v = uint8_t(c) * 0x01010101u;
    asm volatile("rep stosl\n\tmovw %w3, %%cx\n\trep stosb"
                 : "+D"(di), "+c"(cx)
                 : "a"(v), "r"(uint16_t(n & 3))
                 : "memory");
    return d;
}

int memcmp(const void* a, const void* b, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(a);
    const uint8_t* q = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    return 0;
}

// Four bytes a step once aligned (an aligned double word never leaves the
// segment); a scan instruction would be charged its whole count at once.
// Only the start of a resident program measures strings: it is not kept.
NZ_STARTUP_CODE size_t strlen(const char* s) {
    const char* p = s;
    for (; Near(p) & 3; ++p)
        if (*p == 0) return size_t(p - s);
    using Word = uint32_t __attribute__((may_alias));
    const Word* w = reinterpret_cast<const Word*>(p);
    while (((*w - 0x01010101u) & ~*w & 0x80808080u) == 0) ++w;
    for (p = reinterpret_cast<const char*>(w); *p != 0; ++p) {}
    return size_t(p - s);
}

}  // extern "C"
