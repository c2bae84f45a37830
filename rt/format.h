// The formatter behind the printf family: it writes into a sink that either
// holds a bounded buffer (snprintf) or passes full chunks on (console, files).
#pragma once

#include <cstdarg>
#include <cstddef>

namespace rt::detail {

struct Sink {
    char* buf;                  // chunk being filled
    size_t cap;                 // bytes the chunk holds
    size_t len;                 // bytes in the chunk now
    size_t total;               // bytes produced so far
    void (*flush)(Sink&);       // empties a full chunk; null: extra bytes are dropped
    void* target;               // the flush function's destination
    int handle;
};

void SinkPut(Sink& s, char c);
// Formats into the sink; returns the number of bytes produced.
size_t Format(Sink& s, const char* fmt, va_list ap);

// A conversion's length modifier, shared by printing and scanning: steps
// over "hh", "h", "l" or "ll" and tells which it was (-2 hh, -1 h, 0 none,
// 1 l; "ll" counts as l, since long is the widest type here).
inline int ReadLengthModifier(const char*& f) {
    if (*f == 'h') {
        ++f;
        if (*f != 'h') return -1;
        ++f;
        return -2;
    }
    if (*f == 'l') {
        ++f;
        if (*f == 'l') ++f;
        return 1;
    }
    return 0;
}

}  // namespace rt::detail
