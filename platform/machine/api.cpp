// The program-facing calls of platform/api.h, forwarded to the machine that
// is current on this thread.  Far accesses wrap their offset within the
// segment, as 16-bit address arithmetic does, so every byte reached lies in
// the machine's memory.
#include "platform/api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/machine/board.h"

namespace sys {
namespace {

using pc98::Machine;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "pc98: program error: %s\n", what);
    std::abort();
}

Machine& M() {
    Machine* m = pc98::CurrentMachine();
    if (!m) Fail("no machine is current on this thread");
    return *m;
}

Machine::Impl& I() { return M().impl(); }

// True when n bytes from p stay in the segment and need no charger.
inline bool Plain(FarPtr p, size_t n) {
    return p.off + n <= 0x10000 && p.linear() + n <= pc98::plane::kLowWindow;
}

}  // namespace

uint8_t inp(uint16_t port) { return M().in(port); }
void outp(uint16_t port, uint8_t value) { M().out(port, value); }

void cli() { M().setInterruptFlag(false); }
void sti() { M().setInterruptFlag(true); }
bool interruptsEnabled() { return M().interruptFlag(); }

uint8_t peek8(FarPtr p) { return I().read8(p.linear()); }

uint16_t peek16(FarPtr p) {
    Machine::Impl& m = I();
    return uint16_t(m.read8(p.linear()) | m.read8((p + 1).linear()) << 8);
}

void poke8(FarPtr p, uint8_t v) { I().write8(p.linear(), v); }

void poke16(FarPtr p, uint16_t v) {
    Machine::Impl& m = I();
    m.write8(p.linear(), uint8_t(v));
    m.write8((p + 1).linear(), uint8_t(v >> 8));
}

FarPtr peekFar(FarPtr p) { return FarPtr{peek16(p), peek16(p + 2)}; }

void pokeFar(FarPtr p, FarPtr v) {
    poke16(p, v.off);
    poke16(p + 2, v.seg);
}

void copyToFar(FarPtr dst, const void* src, size_t n) {
    Machine::Impl& m = I();
    const uint8_t* s = static_cast<const uint8_t*>(src);
    if (Plain(dst, n)) {
        std::memmove(m.mem.data() + dst.linear(), s, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) m.write8((dst + uint16_t(i)).linear(), s[i]);
}

void copyFromFar(void* dst, FarPtr src, size_t n) {
    Machine::Impl& m = I();
    uint8_t* d = static_cast<uint8_t*>(dst);
    if (Plain(src, n)) {
        std::memmove(d, m.mem.data() + src.linear(), n);
        return;
    }
    for (size_t i = 0; i < n; ++i) d[i] = m.read8((src + uint16_t(i)).linear());
}

void copyFar(FarPtr dst, FarPtr src, size_t n) {
    Machine::Impl& m = I();
    if (Plain(dst, n) && Plain(src, n)) {
        std::memmove(m.mem.data() + dst.linear(), m.mem.data() + src.linear(), n);
        return;
    }
    // Byte by byte, forwards, as a string move does.
    for (size_t i = 0; i < n; ++i)
        m.write8((dst + uint16_t(i)).linear(), m.read8((src + uint16_t(i)).linear()));
}

void fillFar(FarPtr dst, uint8_t v, size_t n) {
    Machine::Impl& m = I();
    if (Plain(dst, n)) {
        std::memset(m.mem.data() + dst.linear(), v, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) m.write8((dst + uint16_t(i)).linear(), v);
}

void intr(uint8_t vector, Regs& r) { M().softInterrupt(vector, r); }
void callFar(FarPtr target, Regs& r) { M().callFar(target, r); }

FarPtr bindHandler(uint16_t offset, Handler h) {
    if (offset < kCodeWindowStart || offset >= kCodeWindowEnd)
        Fail("bindHandler: offset outside the program's code window");
    if (!h) Fail("bindHandler: no handler");
    Machine& m = M();
    uint16_t seg = ownSegment();
    FarPtr at{offset, seg};
    m.bind(at, [h](Regs& r) { h(r); }, seg);
    return at;
}

FarPtr getVector(uint8_t vector) { return M().vector(vector); }
void setVector(uint8_t vector, FarPtr value) { M().setVector(vector, value); }

uint16_t ownSegment() {
    Machine& m = M();
    if (m.impl().contexts.empty()) Fail("no program is running");
    return m.context().segment;
}

void* nearPointer(uint16_t offset, size_t size) {
    Machine& m = M();
    uint32_t linear = uint32_t(ownSegment()) * 16u + offset;
    if (size > 0x10000u - offset || linear + size > pc98::kMemorySize)
        Fail("near access beyond the program's segment");
    return m.memory() + linear;
}

uint16_t nearOffset(const void* p) {
    Machine& m = M();
    const uint8_t* base = m.memory() + uint32_t(ownSegment()) * 16u;
    const uint8_t* q = static_cast<const uint8_t*>(p);
    const uint8_t* end = m.memory() + pc98::kMemorySize;
    if (q < base || q >= base + 0x10000 || q >= end) Fail("pointer outside the program's segment");
    return uint16_t(q - base);
}

void* hostPointer(FarPtr p, size_t n) {
    Machine& m = M();
    uint32_t linear = p.linear();
    if (n > pc98::kMemorySize - linear) return nullptr;
    return m.memory() + linear;
}

FarPtr farFromHost(const void* p) {
    Machine& m = M();
    const uint8_t* q = static_cast<const uint8_t*>(p);
    const uint8_t* base = m.memory();
    if (q < base || q >= base + pc98::kMemorySize) return FarPtr{};
    uint32_t linear = uint32_t(q - base);
    if (linear > 0x10FFEF) return FarPtr{};  // beyond what FFFF:FFFF reaches
    if (linear >= 0x100000) return FarPtr{uint16_t(linear - 0xFFFF0), 0xFFFF};
    return FarPtr{uint16_t(linear & 15), uint16_t(linear >> 4)};
}

}  // namespace sys
