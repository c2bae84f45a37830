// Console output through DOS function 40h on handles 1 and 2, keyboard
// input through functions 07h and 0Bh.  Output bytes pass unchanged.
#include "rt/format.h"
#include "rt/state.h"

namespace rt {
namespace detail {

// Sends output to DOS in chunks and reads single keys. DOS takes a buffer as an offset in the
// program's own segment, so writeHandle first copies the caller's bytes into the shared
// State::console area. The formatted printing functions go through vhprintf, whose sink hands full
// chunks to writeHandle. The shared area holds one chunk at a time, so its bytes must reach DOS
// before the next copy.
uint16_t DosWriteNear(uint16_t handle, uint16_t offset, uint16_t n) {
    Regs r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = n;
    r.ds = sys::ownSegment();
    r.dx = offset;
    if (Dos(r)) return 0;
    return r.ax;
}

uint16_t DosReadNear(uint16_t handle, uint16_t offset, uint16_t n, bool* failed) {
    Regs r;
    r.ax = 0x3F00;
    r.bx = handle;
    r.cx = n;
    r.ds = sys::ownSegment();
    r.dx = offset;
    *failed = Dos(r);
    if (*failed) return 0;
    return r.ax <= n ? r.ax : n;
}

namespace {

void FlushToHandle(Sink& s) {
    writeHandle(s.handle, s.buf, s.len);
    s.len = 0;
}

}  // namespace
}  // namespace detail

using namespace detail;

void writeHandle(int handle, const void* bytes, size_t n) {
    State& s = St();
    auto* p = static_cast<const uint8_t*>(bytes);
    uint16_t offset = sys::nearOffset(s.console);
    while (n > 0) {
        uint16_t chunk = n < kConsoleChunk ? uint16_t(n) : kConsoleChunk;
        memcpy(s.console, p, chunk);
        // A failed write gives 0 and so ends the loop just as a short one does; the remaining
        // bytes are not tried.
        if (DosWriteNear(uint16_t(handle), offset, chunk) != chunk) return;
        p += chunk;
        n -= chunk;
    }
}

int vhprintf(int handle, const char* fmt, va_list ap) {
    char chunk[kConsoleChunk];
    Sink s{chunk, sizeof chunk, 0, 0, FlushToHandle, nullptr, handle};
    size_t total = Format(s, fmt, ap);
    // Format leaves the last partial chunk in the sink; without this call a short text would never
    // reach DOS.
    if (s.len) FlushToHandle(s);
    return int(total);
}

int hprintf(int handle, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vhprintf(handle, fmt, ap);
    va_end(ap);
    return n;
}

int printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vhprintf(kStdout, fmt, ap);
    va_end(ap);
    return n;
}

int eprintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vhprintf(kStderr, fmt, ap);
    va_end(ap);
    return n;
}

int puts(const char* s) {
    size_t n = strlen(s);
    writeHandle(kStdout, s, n);
    return int(n);
}

int putchar(int c) {
    char b = char(c);
    writeHandle(kStdout, &b, 1);
    return uint8_t(b);
}

// An extended key gives 0 first, and the next call gives its scan code.
int getch() {
    Regs r;
    r.ax = 0x0700;
    Dos(r);
    return r.al();
}

bool kbhit() {
    Regs r;
    r.ax = 0x0B00;
    Dos(r);
    return r.al() != 0;
}

}  // namespace rt
