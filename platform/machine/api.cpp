// The program-facing calls of platform/api.h, forwarded to the machine that
// is current on this thread.  Far accesses wrap their offset within the
// segment, as 16-bit address arithmetic does, so every byte reached lies in
// the machine's memory.
#include "platform/api.h"

#include <algorithm>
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

// The board of the current machine, read once per call.
inline Machine::Impl& I() {
    Machine::Impl* m = pc98::tCurrentBoard;
    if (!m) [[unlikely]] Fail("no machine is current on this thread");
    return *m;
}

Machine& M() { return *I().self; }

// True when n bytes from p stay in the segment and need no charger.
inline bool Plain(FarPtr p, size_t n) {
    return p.off + n <= 0x10000 && p.linear() + n <= pc98::plane::kLowWindow;
}

// True when the host bytes [h, h + n) share any byte with the machine's
// memory at [linear, linear + n): such a copy goes byte by byte, as the
// forward loop of a string move would.
inline bool Overlaps(const Machine::Impl& m, const void* h, uint32_t linear, size_t n) {
    uintptr_t a = reinterpret_cast<uintptr_t>(h);
    uintptr_t b = reinterpret_cast<uintptr_t>(m.mem.data()) + linear;
    return a < b + n && b < a + n;
}

// memmove, with the few bytes of a picture row (a cursor's 3, a loupe's 7)
// moved in place instead of through a library call: a head and a tail
// piece that may overlap, both read before either is written.
template <class Piece>
inline void MoveEnds(uint8_t* d, const uint8_t* s, size_t n) {
    Piece head, tail;
    std::memcpy(&head, s, sizeof head);
    std::memcpy(&tail, s + n - sizeof tail, sizeof tail);
    std::memcpy(d, &head, sizeof head);
    std::memcpy(d + n - sizeof tail, &tail, sizeof tail);
}

inline void Move(uint8_t* d, const uint8_t* s, size_t n) {
    if (n >= 8) {
        if (n == 8) return MoveEnds<uint64_t>(d, s, n);
        std::memmove(d, s, n);
    } else if (n >= 4) {
        MoveEnds<uint32_t>(d, s, n);
    } else if (n >= 2) {
        MoveEnds<uint16_t>(d, s, n);
    } else if (n == 1) {
        *d = *s;
    }
}

// Bytes of [linear, linear + n) inside the plane windows, for runs that
// reach past one window.
[[gnu::noinline]] uint64_t WindowBytesAcross(uint32_t linear, size_t n) {
    auto overlap = [&](uint32_t first, uint32_t end) -> uint64_t {
        uint64_t a = std::max<uint64_t>(linear, first), b = std::min<uint64_t>(uint64_t(linear) + n, end);
        return a < b ? b - a : 0;
    };
    using namespace pc98::plane;
    return overlap(kLowWindow, kLowWindowEnd) + overlap(kBase[3], kBase[3] + kSize);
}

// The same, at once for a run inside one window (a row of a picture).
inline uint64_t WindowBytes(uint32_t linear, size_t n) {
    using namespace pc98::plane;
    if (linear >= kLowWindow && linear + n <= kLowWindowEnd) return n;
    if (linear >= kBase[3] && linear + n <= kBase[3] + kSize) return n;
    return WindowBytesAcross(linear, n);
}

// Calls fn(linear, index, length) for each run of a far range that stays
// within its segment: the offset wraps at 64 KiB as 16-bit arithmetic does.
template <class Fn>
inline void ForEachSegmentRun(FarPtr p, size_t n, Fn fn) {
    size_t done = 0;
    uint16_t off = p.off;
    while (done < n) {
        size_t len = std::min<size_t>(n - done, 0x10000u - off);
        fn(uint32_t(p.seg) * 16u + off, done, len);
        done += len;
        off = 0;
    }
}

[[gnu::noinline]] uint16_t Peek16ByBytes(Machine::Impl& m, FarPtr p) {
    return uint16_t(m.read8(p.linear()) | m.read8((p + 1).linear()) << 8);
}

// The general copies, out of line so that the fast paths stay small: run
// by run of the segment, the charger's windows byte by byte where it is on.
[[gnu::noinline]] void CopyToFarByRuns(Machine::Impl& m, FarPtr dst, const uint8_t* s, size_t n) {
    ForEachSegmentRun(dst, n, [&](uint32_t at, size_t i, size_t len) {
        if (!Overlaps(m, s + i, at, len)) return m.writeBlock(at, s + i, len);
        for (size_t k = 0; k < len; ++k) m.write8(at + uint32_t(k), s[i + k]);
    });
}

[[gnu::noinline]] void CopyFromFarByRuns(Machine::Impl& m, uint8_t* d, FarPtr src, size_t n) {
    ForEachSegmentRun(src, n, [&](uint32_t at, size_t i, size_t len) {
        if (!Overlaps(m, d + i, at, len)) return m.readBlock(at, d + i, len);
        for (size_t k = 0; k < len; ++k) d[i + k] = m.read8(at + uint32_t(k));
    });
}

}  // namespace

uint8_t inp(uint16_t port) { return I().portRead(port); }
void outp(uint16_t port, uint8_t value) { I().portWrite(port, value); }
void outpBytes(uint16_t port, const void* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) outp(port, static_cast<const uint8_t*>(bytes)[i]);
}

void cli() { M().setInterruptFlag(false); }
void sti() { M().setInterruptFlag(true); }
bool interruptsEnabled() { return I().interruptFlag; }

uint8_t peek8(FarPtr p) { return I().read8(p.linear()); }

uint16_t peek16(FarPtr p) {
    Machine::Impl& m = I();
    uint32_t linear = p.linear();
    if (p.off != 0xFFFF && linear + 1 < pc98::plane::kLowWindow)
        return uint16_t(m.mem[linear] | m.mem[linear + 1] << 8);
    return Peek16ByBytes(m, p);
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
    uint32_t linear = dst.linear();
    if (dst.off + n <= 0x10000) {
        uint8_t* at = m.mem.data() + linear;
        if (linear + n <= pc98::plane::kLowWindow) return Move(at, s, n);
        if (linear + n <= m.directWriteEnd && !Overlaps(m, s, linear, n)) {
            // One run with the charger off: planes and memory alike are the array.
            m.planeWrites += WindowBytes(linear, n);
            return Move(at, s, n);
        }
    }
    CopyToFarByRuns(m, dst, s, n);
}

void copyFromFar(void* dst, FarPtr src, size_t n) {
    Machine::Impl& m = I();
    uint8_t* d = static_cast<uint8_t*>(dst);
    uint32_t linear = src.linear();
    if (src.off + n <= 0x10000) {
        const uint8_t* at = m.mem.data() + linear;
        if (linear + n <= pc98::plane::kLowWindow) return Move(d, at, n);
        if (linear + n <= m.directReadEnd && !Overlaps(m, d, linear, n)) {
            // One run that the charger leaves alone: plain reads of the array.
            return Move(d, at, n);
        }
    }
    CopyFromFarByRuns(m, d, src, n);
}

void copyRowsToFar(FarPtr dst, uint16_t dstStride, const void* src, uint16_t srcStride, uint16_t n, uint16_t rows) {
    const uint8_t* s = static_cast<const uint8_t*>(src);
    for (; rows; --rows, s += srcStride, dst.off = uint16_t(dst.off + dstStride)) copyToFar(dst, s, n);
}

void copyRowsFromFar(void* dst, uint16_t dstStride, FarPtr src, uint16_t srcStride, uint16_t n, uint16_t rows) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    for (; rows; --rows, d += dstStride, src.off = uint16_t(src.off + srcStride)) copyFromFar(d, src, n);
}

void copyFar(FarPtr dst, FarPtr src, size_t n) {
    Machine::Impl& m = I();
    if (Plain(dst, n) && Plain(src, n)) {
        std::memmove(m.mem.data() + dst.linear(), m.mem.data() + src.linear(), n);
        return;
    }
    bool oneRunEach = dst.off + n <= 0x10000 && src.off + n <= 0x10000;
    if (oneRunEach && m.moveBlock(dst.linear(), src.linear(), n)) return;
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
    uint32_t linear = dst.linear();
    if (dst.off + n <= 0x10000 && linear >= pc98::plane::kLowWindow && linear + n <= pc98::plane::kLowWindowEnd &&
        m.grcg.on()) {
        // A line of a picture drawn through the charger.
        m.planeWrites += n;
        const uint32_t offset = linear - pc98::plane::kLowWindow;
        const pc98::Grcg charger = m.grcg;
        uint8_t* const base = m.mem.data();
        for (size_t i = 0; i < n; ++i)
            Machine::Impl::ChargedWrite(base, charger, (offset + uint32_t(i)) & (pc98::plane::kSize - 1), v);
        return;
    }
    ForEachSegmentRun(dst, n, [&](uint32_t linear, size_t, size_t len) { m.fillBlock(linear, v, len); });
}

void intr(uint8_t vector, Regs& r) { M().softInterrupt(vector, r); }
void callFar(FarPtr target, Regs& r) { M().callFar(target, r); }

// Handlers run on the host's stack here; a private stack is only checked to
// be a buffer of the program's segment, as the real-mode entry needs.
FarPtr bindHandler(uint16_t offset, Handler h, HandlerStack stack) {
    switch (CheckBinding(offset, h, stack)) {
    case BindRefusal::None: break;
    case BindRefusal::OutsideWindow: Fail("bindHandler: offset outside the program's code window");
    case BindRefusal::NoHandler: Fail("bindHandler: no handler");
    case BindRefusal::StackOutside: Fail("bindHandler: private stack outside the program's segment");
    }
    Machine& m = M();
    uint16_t seg = ownSegment();
    FarPtr at{offset, seg};
    m.bind(at, [h](Regs& r) { h(r); }, seg);
    return at;
}

FarPtr getVector(uint8_t vector) { return M().vector(vector); }
void setVector(uint8_t vector, FarPtr value) { M().setVector(vector, value); }

uint16_t ownSegment() {
    Machine::Impl& m = I();
    if (m.contexts.empty()) Fail("no program is running");
    return m.contexts.back().segment;
}

uint16_t residentParagraphs() {
    uint16_t psp = ownSegment();
    return peek16(MakeFar(uint16_t(psp - 1), 3));
}

void* nearPointer(uint16_t offset, size_t size) {
    Machine::Impl& m = I();
    uint32_t linear = uint32_t(ownSegment()) * 16u + offset;
    if (size > 0x10000u - offset || linear + size > pc98::kMemorySize)
        Fail("near access beyond the program's segment");
    return m.mem.data() + linear;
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
