// The four memory functions the compiler may call for copies and clears of
// objects (struct assignment, zero-initialised locals).  String moves in
// the program's own segment, where DS = ES.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* d, const void* s, size_t n) {
    uint16_t di = uint16_t(reinterpret_cast<uintptr_t>(d)), si = uint16_t(reinterpret_cast<uintptr_t>(s));
    uint16_t cx = uint16_t(n);
    asm volatile("rep movsb" : "+D"(di), "+S"(si), "+c"(cx) : : "memory");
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
    uint16_t di = uint16_t(reinterpret_cast<uintptr_t>(d)), cx = uint16_t(n);
    asm volatile("rep stosb" : "+D"(di), "+c"(cx) : "a"(uint8_t(c)) : "memory");
    return d;
}

int memcmp(const void* a, const void* b, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(a);
    const uint8_t* q = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    return 0;
}

}  // extern "C"
