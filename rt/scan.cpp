// scanf-style reading from a string or a file, and strtol/atoi.
// Conversions: %d %i %u %x %X %o %s %c %n and %%, with '*' (no assignment),
// a width, and the size letters h, hh and l.  Numbers that overflow are held
// at the limit of their type, as strtol and strtoul do; longs are 32 bits.
#include <cstdint>

#include "rt/format.h"
#include "rt/state.h"

namespace rt {
namespace detail {

namespace {

struct Source {
    const char* s;   // string source, or null for a file
    File* f;
    int consumed;    // bytes taken, for %n
};

int Peek(Source& in) {
    if (!in.f) return *in.s ? uint8_t(*in.s) : kEof;
    int c = FileGet(in.f);
    if (c != kEof) FileUnget(in.f, c);
    return c;
}

void Advance(Source& in) {
    ++in.consumed;
    if (!in.f) ++in.s;
    else FileGet(in.f);
}

int DigitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

void SkipSpace(Source& in) {
    while (Peek(in) != kEof && isspace(Peek(in))) Advance(in);
}

struct Number {
    uint32_t magnitude;
    bool negative;
    bool overflow;
};

// Adds the digits of `base` that follow, at most `left` of them, to the
// number; a value past 32 bits is marked as overflow.  False when none came.
bool ReadDigits(Source& in, int& left, unsigned base, Number* out) {
    bool any = false;
    while (left > 0 && DigitValue(Peek(in)) < int(base)) {
        unsigned d = unsigned(DigitValue(Peek(in)));
        if (out->magnitude > (0xFFFFFFFFu - d) / base) out->overflow = true;
        else out->magnitude = out->magnitude * base + d;
        Advance(in);
        --left;
        any = true;
    }
    return any;
}

// Reads an optionally signed number of at most `width` bytes (0 = no limit)
// in `base` (0: C's prefixes decide).  False when no digit was read.
bool ReadNumber(Source& in, int width, unsigned base, Number* out) {
    int left = width > 0 ? width : 0x7FFF;
    *out = Number{0, false, false};
    int c = Peek(in);
    if (left > 0 && (c == '+' || c == '-')) {
        out->negative = c == '-';
        Advance(in);
        --left;
    }
    if (left > 0 && Peek(in) == '0' && (base == 0 || base == 16)) {
        Advance(in);
        --left;
        int x = Peek(in);
        if (left >= 2 && (x == 'x' || x == 'X')) {
            // "0x" counts as a prefix only when a hex digit follows; the
            // 'x' cannot be given back, so a bare "0x" reads as 0.
            Advance(in);
            --left;
            if (DigitValue(Peek(in)) >= 16) return true;
            base = 16;
        } else {
            if (base == 0) base = 8;
            // the '0' itself is a digit of the number
            ReadDigits(in, left, base, out);
            return true;
        }
    }
    if (base == 0) base = 10;
    return ReadDigits(in, left, base, out);
}

int32_t SignedValue(const Number& n) {
    if (n.negative) return n.overflow || n.magnitude > 0x80000000u ? INT32_MIN : int32_t(0u - n.magnitude);
    return n.overflow || n.magnitude > 0x7FFFFFFFu ? INT32_MAX : int32_t(n.magnitude);
}

uint32_t UnsignedValue(const Number& n) {
    if (n.overflow) return 0xFFFFFFFFu;
    return n.negative ? 0u - n.magnitude : n.magnitude;
}

void StoreSigned(va_list& ap, int size, int32_t v) {
    if (size == 1) *va_arg(ap, long*) = v;
    else if (size == -1) *va_arg(ap, short*) = short(v);
    else if (size == -2) *va_arg(ap, signed char*) = static_cast<signed char>(v);
    else *va_arg(ap, int*) = v;
}

void StoreUnsigned(va_list& ap, int size, uint32_t v) {
    if (size == 1) *va_arg(ap, unsigned long*) = v;
    else if (size == -1) *va_arg(ap, unsigned short*) = static_cast<unsigned short>(v);
    else if (size == -2) *va_arg(ap, unsigned char*) = static_cast<unsigned char>(v);
    else *va_arg(ap, unsigned*) = v;
}

int Scan(Source& in, const char* fmt, va_list apIn) {
    va_list ap;
    va_copy(ap, apIn);
    int assigned = 0;
    bool converted = false;   // a conversion was tried with input present
    const char* f = fmt;
    int result = 0;
    for (;;) {
        if (!*f) {
            result = assigned;
            break;
        }
        if (isspace(uint8_t(*f))) {
            while (isspace(uint8_t(*f))) ++f;
            SkipSpace(in);
            continue;
        }
        if (*f != '%' || f[1] == '%') {
            if (*f == '%') {
                ++f;
                SkipSpace(in);
            }
            int c = Peek(in);
            if (c == kEof) {
                result = converted ? assigned : kEof;
                break;
            }
            if (c != uint8_t(*f)) {
                result = assigned;
                break;
            }
            Advance(in);
            ++f;
            continue;
        }
        ++f;
        bool store = true;
        if (*f == '*') {
            store = false;
            ++f;
        }
        int width = 0;
        while (isdigit(uint8_t(*f))) {
            if (width < 10000) width = width * 10 + (*f - '0');
            ++f;
        }
        int size = ReadLengthModifier(f);
        char conv = *f;
        if (conv) ++f;
        if (conv == 'n') {
            if (store) StoreSigned(ap, size, in.consumed);
            continue;
        }
        if (conv != 'c') SkipSpace(in);
        if (Peek(in) == kEof) {
            result = converted ? assigned : kEof;
            break;
        }
        converted = true;
        bool ok = true;
        switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            unsigned base = conv == 'i' ? 0 : conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
            Number n;
            ok = ReadNumber(in, width, base, &n);
            if (ok && store) {
                if (conv == 'd' || conv == 'i') StoreSigned(ap, size, SignedValue(n));
                else StoreUnsigned(ap, size, UnsignedValue(n));
            }
            break;
        }
        case 's': {
            char* out = store ? va_arg(ap, char*) : nullptr;
            int left = width > 0 ? width : 0x7FFF;
            while (left > 0 && Peek(in) != kEof && !isspace(Peek(in))) {
                if (out) *out++ = char(Peek(in));
                Advance(in);
                --left;
            }
            if (out) *out = 0;
            break;
        }
        case 'c': {
            char* out = store ? va_arg(ap, char*) : nullptr;
            int left = width > 0 ? width : 1;
            while (left > 0 && Peek(in) != kEof) {
                if (out) *out++ = char(Peek(in));
                Advance(in);
                --left;
            }
            break;
        }
        default:
            ok = false;
            break;
        }
        if (!ok) {
            result = assigned;
            break;
        }
        if (store) ++assigned;
    }
    va_end(ap);
    return result;
}

}  // namespace

int ScanFile(File* f, const char* fmt, va_list ap) {
    Source in{nullptr, f, 0};
    return Scan(in, fmt, ap);
}

}  // namespace detail

int vsscanf(const char* s, const char* fmt, va_list ap) {
    detail::Source in{s, nullptr, 0};
    return detail::Scan(in, fmt, ap);
}

int sscanf(const char* s, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vsscanf(s, fmt, ap);
    va_end(ap);
    return n;
}

long strtol(const char* s, char** end, int base) {
    const char* p = s;
    while (isspace(uint8_t(*p))) ++p;
    if (base < 0 || base == 1 || base > 36) base = 10;
    detail::Source in{p, nullptr, 0};
    detail::Number n;
    bool ok = base <= 16 ? detail::ReadNumber(in, 0, unsigned(base), &n) : false;
    if (end) *end = const_cast<char*>(ok ? in.s : s);
    return ok ? long(detail::SignedValue(n)) : 0;
}

int atoi(const char* s) { return int(strtol(s, nullptr, 10)); }

}  // namespace rt
