// String, memory and character-class functions.  Characters are taken as
// unsigned bytes.  Case changes and case-blind comparisons touch ASCII
// letters only and step over Shift-JIS double-byte characters whole, so a
// second byte in the letter range (as in ア, 83h 41h) is never changed.
//
// Lengths, copies, fills and comparisons of memory go to the compiler's
// built-in forms: the host's C library in the host build, the string
// instructions of platform/realmode/libc.cpp in the real one.
#include "rt/rt.h"

namespace rt {

size_t strlen(const char* s) { return __builtin_strlen(s); }

char* strcpy(char* d, const char* s) { return static_cast<char*>(memcpy(d, s, strlen(s) + 1)); }

char* strncpy(char* d, const char* s, size_t n) {
    size_t i = 0;
    for (; i < n && s[i]; ++i) {}
    memcpy(d, s, i);
    memset(d + i, 0, n - i);
    return d;
}

char* strcat(char* d, const char* s) {
    strcpy(d + strlen(d), s);
    return d;
}

int strcmp(const char* a, const char* b) {
    // The largest size_t as the limit means only a difference or the terminator ends the
    // comparison.
    return strncmp(a, b, size_t(-1));
}

int strncmp(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

int stricmp(const char* a, const char* b) {
    return strnicmp(a, b, size_t(-1));
}

// Folds case byte by byte except in second bytes, which must match exactly: 83h 41h against 83h
// 61h gives -1, although 41h and 61h are 'A' and 'a'.
int strnicmp(const char* a, const char* b, size_t n) {
    bool trail = false;   // a[i] and b[i] are second bytes of equal characters
    for (size_t i = 0; i < n; ++i) {
        uint8_t ca = uint8_t(a[i]), cb = uint8_t(b[i]);
        int x = trail ? ca : tolower(ca), y = trail ? cb : tolower(cb);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
        // Testing a alone is enough because the bytes at i are equal here. Without !trail, a
        // second byte that is itself in the lead range would be taken for the start of another
        // character.
        trail = !trail && sjisCharBytes(a + i) == 2;
    }
    return 0;
}

char* strchr(const char* s, int c) {
    char ch = char(c);
    for (;; ++s) {
        // The match is tested before the terminator, so searching for 0 returns the end of the
        // string, not null.
        if (*s == ch) return const_cast<char*>(s);
        if (*s == 0) return nullptr;
    }
}

char* strrchr(const char* s, int c) {
    char ch = char(c);
    const char* found = nullptr;
    for (;; ++s) {
        if (*s == ch) found = s;
        if (*s == 0) return const_cast<char*>(found);
    }
}

namespace {

template <int (*Change)(int)>
char* ChangeCase(char* s) {
    for (char* p = s; *p; ++p) {
        // A length of 2 implies a nonzero second byte, so the extra step cannot jump over the
        // terminator.
        if (sjisCharBytes(p) == 2) {
            ++p;
            continue;
        }
        *p = char(Change(uint8_t(*p)));
    }
    return s;
}

}  // namespace

char* strlwr(char* s) { return ChangeCase<tolower>(s); }
char* strupr(char* s) { return ChangeCase<toupper>(s); }

void* memcpy(void* d, const void* s, size_t n) { return __builtin_memcpy(d, s, n); }
void* memmove(void* d, const void* s, size_t n) { return __builtin_memmove(d, s, n); }
void* memset(void* d, int c, size_t n) { return __builtin_memset(d, c, n); }
int memcmp(const void* a, const void* b, size_t n) {
    int r = __builtin_memcmp(a, b, n);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int tolower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
int toupper(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
bool isdigit(int c) { return c >= '0' && c <= '9'; }
bool isxdigit(int c) { return isdigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isspace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isalpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSjisLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The first byte alone decides most characters, so it is tested first.
size_t sjisCharBytes(const char* s) {
    if (!isSjisLead(uint8_t(s[0]))) return 1;
    uint8_t next = uint8_t(s[1]);
    return (next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC) ? 2 : 1;
}

}  // namespace rt
