// printf-style formatting: %d %i %u %x %X %o %c %s %% with the flags
// '-', '0', '+', ' ' and '#', width and precision (either may be '*'), and
// the size letters h, hh and l.  A long is printed as 32 bits, the width it
// has on the real machine.  Bytes of the pattern and of %s arguments pass
// through unchanged, so Shift-JIS texts come out as written.
#include "rt/format.h"

#include <cstdint>

#include "rt/rt.h"

namespace rt::detail {

// Turns a pattern and its arguments into bytes and passes them one at a time to a sink. Format
// parses each conversion and hands it to PutNumber or PutText, which add padding and end in
// SinkPut. Each byte is counted before it is stored or dropped, so the total is the full length
// even when a buffer is too small. A chunk is flushed only when a further byte needs room, so
// callers with a flush function must send the remainder themselves.
void SinkPut(Sink& s, char c) {
    ++s.total;
    if (s.len == s.cap) {
        if (!s.flush) return;
        s.flush(s);
        // A flush that did not make room costs this byte instead of a write past the chunk.
        if (s.len == s.cap) return;
    }
    s.buf[s.len++] = c;
}

namespace {

constexpr unsigned kLeft = 1, kZero = 2, kPlus = 4, kSpace = 8, kAlt = 16;

void PutRepeat(Sink& s, char c, int n) {
    for (int i = 0; i < n; ++i) SinkPut(s, c);
}

void PutText(Sink& s, const char* text, int n, unsigned flags, int width) {
    int pad = width > n ? width - n : 0;
    if (!(flags & kLeft)) PutRepeat(s, ' ', pad);
    for (int i = 0; i < n; ++i) SinkPut(s, text[i]);
    if (flags & kLeft) PutRepeat(s, ' ', pad);
}

// One integer conversion: magnitude, sign and base already decided.
void PutNumber(Sink& s, uint32_t magnitude, bool negative, unsigned base, bool upper,
               unsigned flags, int width, int precision) {
    // The longest case is octal: 32 bits need 11 digits. They are stored lowest first and printed
    // backwards.
    char digits[12];
    int n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    for (uint32_t v = magnitude; v != 0; v /= base) digits[n++] = set[v % base];
    // An explicit precision of 0 prints no digit for the value 0.
    if (precision < 0 && n == 0) digits[n++] = '0';

    char prefix[3];
    int p = 0;
    if (negative) prefix[p++] = '-';
    else if (flags & kPlus) prefix[p++] = '+';
    else if (flags & kSpace) prefix[p++] = ' ';
    if ((flags & kAlt) && base == 16 && magnitude != 0) {
        prefix[p++] = '0';
        prefix[p++] = upper ? 'X' : 'x';
    }
    int zeros = precision > n ? precision - n : 0;
    // Octal '#' needs a leading 0 only if there is none yet: 8 gives "010", plain 0 stays "0", and
    // 0 with precision 0 gives "0".
    if ((flags & kAlt) && base == 8 && zeros == 0 && (n == 0 || digits[n - 1] != '0')) zeros = 1;

    int body = p + zeros + n;
    int pad = width > body ? width - body : 0;
    // Zero padding goes between sign and digits: "%06d" with -42 has a body of 3, so 3 zeros make
    // "-00042". A precision or '-' turns it off.
    if ((flags & kZero) && !(flags & kLeft) && precision < 0) {
        zeros += pad;
        pad = 0;
    }
    if (!(flags & kLeft)) PutRepeat(s, ' ', pad);
    for (int i = 0; i < p; ++i) SinkPut(s, prefix[i]);
    PutRepeat(s, '0', zeros);
    while (n > 0) SinkPut(s, digits[--n]);
    if (flags & kLeft) PutRepeat(s, ' ', pad);
}

int ReadCount(const char*& f, va_list& ap, bool* given) {
    *given = false;
    if (*f == '*') {
        ++f;
        *given = true;
        return va_arg(ap, int);
    }
    int v = 0;
    while (isdigit(uint8_t(*f))) {
        *given = true;
        // Stops the value growing on long digit runs: 123456 reads as 12345, while the remaining
        // digits are still stepped over.
        if (v < 10000) v = v * 10 + (*f - '0');
        ++f;
    }
    return v;
}

}  // namespace

size_t Format(Sink& s, const char* fmt, va_list apIn) {
    va_list ap;
    // ReadCount takes the list by reference. Where va_list is an array type, a parameter of that
    // type is really a pointer and could not be passed so; the local copy can.
    va_copy(ap, apIn);
    const char* f = fmt;
    while (*f) {
        if (*f != '%') {
            SinkPut(s, *f++);
            continue;
        }
        const char* spec = f++;
        unsigned flags = 0;
        for (;; ++f) {
            if (*f == '-') flags |= kLeft;
            else if (*f == '0') flags |= kZero;
            else if (*f == '+') flags |= kPlus;
            else if (*f == ' ') flags |= kSpace;
            else if (*f == '#') flags |= kAlt;
            else break;
        }
        bool given = false;
        int width = ReadCount(f, ap, &given);
        // A negative width from '*' means left-aligned: -8 acts as '-' with width 8.
        if (width < 0) {
            flags |= kLeft;
            width = -width;
        }
        int precision = -1;
        if (*f == '.') {
            ++f;
            // A dot without digits gives precision 0; a negative '*' value counts as no precision.
            precision = ReadCount(f, ap, &given);
            if (precision < 0) precision = -1;
        }
        int size = ReadLengthModifier(f);
        char conv = *f;
        // The closing NUL is not stepped over, so a pattern ending in "%5" prints those two
        // characters and the loop stops.
        if (conv) ++f;
        switch (conv) {
        case 'd':
        case 'i': {
            int32_t v = size == 1 ? int32_t(va_arg(ap, long)) : int32_t(va_arg(ap, int));
            // Cuts the promoted argument back to its short width: 70000 with h prints 4464.
            if (size == -1) v = int16_t(v);
            if (size == -2) v = int8_t(v);
            // Negating as unsigned also works for the lowest value, -2147483648, whose magnitude
            // does not fit int32_t.
            uint32_t magnitude = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
            PutNumber(s, magnitude, v < 0, 10, false, flags, width, precision);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            uint32_t v = size == 1 ? uint32_t(va_arg(ap, unsigned long)) : uint32_t(va_arg(ap, unsigned));
            if (size == -1) v = uint16_t(v);
            if (size == -2) v = uint8_t(v);
            unsigned base = conv == 'u' ? 10 : conv == 'o' ? 8 : 16;
            PutNumber(s, v, false, base, conv == 'X', flags & ~(kPlus | kSpace), width, precision);
            break;
        }
        case 'c': {
            char c = char(va_arg(ap, int));
            PutText(s, &c, 1, flags, width);
            break;
        }
        case 's': {
            const char* text = va_arg(ap, const char*);
            if (!text) text = "(null)";
            int n = 0;
            while (text[n] && (precision < 0 || n < precision)) ++n;
            PutText(s, text, n, flags, width);
            break;
        }
        case '%':
            SinkPut(s, '%');
            break;
        default:
            // Not a conversion we know: show the pattern as written.
            while (spec < f) SinkPut(s, *spec++);
            break;
        }
    }
    va_end(ap);
    return s.total;
}

}  // namespace rt::detail

namespace rt {

int vsnprintf(char* buf, size_t size, const char* fmt, va_list ap) {
    // One byte is kept for the NUL: size 4 and "hello" store "hel" and return 5. With size 0 buf
    // is not touched, so a call can just measure the length.
    detail::Sink s{buf, size ? size - 1 : 0, 0, 0, nullptr, nullptr, 0};
    size_t total = detail::Format(s, fmt, ap);
    if (size) buf[s.len] = 0;
    return int(total);
}

int snprintf(char* buf, size_t size, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, size, fmt, ap);
    va_end(ap);
    return n;
}

}  // namespace rt
