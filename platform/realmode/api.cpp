// platform/api.h as real-mode code: ports through in/out, far memory through
// a segment register (FS for single accesses; DS/ES for string moves, put
// back at once because the compiler's code takes CS = DS = ES = SS), software
// interrupts and far calls through the register-frame routine of entry.cpp.
// Offsets wrap within their segment as 16-bit address arithmetic does.
#include "platform/api.h"

#include "platform/realmode/realmode.h"

namespace sys {
namespace {

// Longest string move done at once; longer ones go on from where it stopped.
constexpr uint16_t kChunk = 0xFF00;

inline uint16_t Chunk(size_t n) { return n > kChunk ? kChunk : uint16_t(n); }

// True when [linear, linear + n) lies below the graphic planes and inside
// conventional memory, where a backward move is as good as a forward one.
inline bool PlainMemory(FarPtr p, size_t n) { return p.off + n <= 0x10000u && p.linear() + n <= 0xA0000u; }

}  // namespace

uint8_t inp(uint16_t port) {
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port) : "memory");
    return v;
}

void outp(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port) : "memory"); }

void cli() { asm volatile("cli" : : : "memory"); }
void sti() { asm volatile("sti" : : : "memory"); }

bool interruptsEnabled() {
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0" : "=r"(flags) : : "memory");
    return (flags & Regs::kInterrupt) != 0;
}

uint8_t peek8(FarPtr p) {
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(v) : "r"(p.seg), "b"(p.off) : "memory");
    return v;
}

uint16_t peek16(FarPtr p) {
    // A word at offset FFFFh would leave the segment: two bytes, wrapped.
    if (p.off == 0xFFFF) return uint16_t(peek8(p) | peek8(p + 1) << 8);
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(v) : "r"(p.seg), "b"(p.off) : "memory");
    return v;
}

void poke8(FarPtr p, uint8_t v) {
    asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%2)" : : "r"(p.seg), "q"(v), "b"(p.off) : "memory");
}

void poke16(FarPtr p, uint16_t v) {
    if (p.off == 0xFFFF) {
        poke8(p, uint8_t(v));
        poke8(p + 1, uint8_t(v >> 8));
        return;
    }
    asm volatile("movw %w0, %%fs\n\tmovw %1, %%fs:(%2)" : : "r"(p.seg), "r"(v), "b"(p.off) : "memory");
}

FarPtr peekFar(FarPtr p) { return FarPtr{peek16(p), peek16(p + 2)}; }

void pokeFar(FarPtr p, FarPtr v) {
    poke16(p, v.off);
    poke16(p + 2, v.seg);
}

void copyToFar(FarPtr dst, const void* src, size_t n) {
    uint16_t di = dst.off, si = nearOffset(src);
    while (n) {
        uint16_t cx = Chunk(n);
        n -= cx;
        asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb\n\tpopw %%es"
                     : "+D"(di), "+S"(si), "+c"(cx)
                     : "r"(dst.seg)
                     : "memory");
    }
}

void copyFromFar(void* dst, FarPtr src, size_t n) {
    uint16_t di = nearOffset(dst), si = src.off;
    while (n) {
        uint16_t cx = Chunk(n);
        n -= cx;
        asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
                     : "+D"(di), "+S"(si), "+c"(cx)
                     : "r"(src.seg)
                     : "memory");
    }
}

void copyFar(FarPtr dst, FarPtr src, size_t n) {
    uint32_t d = dst.linear(), s = src.linear();
    if (d > s && d < s + n && PlainMemory(dst, n) && PlainMemory(src, n)) {
        // Overlapping with the destination above: from the end, as memmove.
        uint16_t di = uint16_t(dst.off + n - 1), si = uint16_t(src.off + n - 1), cx = uint16_t(n);
        asm volatile(
            "pushw %%ds\n\tpushw %%es\n\tmovw %w3, %%ds\n\tmovw %w4, %%es\n\t"
            "std\n\trep movsb\n\tcld\n\tpopw %%es\n\tpopw %%ds"
            : "+D"(di), "+S"(si), "+c"(cx)
            : "r"(src.seg), "r"(dst.seg)
            : "memory");
        return;
    }
    uint16_t di = dst.off, si = src.off;
    while (n) {
        uint16_t cx = Chunk(n);
        n -= cx;
        asm volatile(
            "pushw %%ds\n\tpushw %%es\n\tmovw %w3, %%ds\n\tmovw %w4, %%es\n\t"
            "rep movsb\n\tpopw %%es\n\tpopw %%ds"
            : "+D"(di), "+S"(si), "+c"(cx)
            : "r"(src.seg), "r"(dst.seg)
            : "memory");
    }
}

void fillFar(FarPtr dst, uint8_t v, size_t n) {
    uint16_t di = dst.off;
    while (n) {
        uint16_t cx = Chunk(n);
        n -= cx;
        asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep stosb\n\tpopw %%es"
                     : "+D"(di), "+c"(cx)
                     : "a"(v), "r"(dst.seg)
                     : "memory");
    }
}

void intr(uint8_t vector, Regs& r) { nz_regs_call(&r, vector, 1); }

void callFar(FarPtr target, Regs& r) { nz_regs_call(&r, uint32_t(target.seg) << 16 | target.off, 0); }

FarPtr bindHandler(uint16_t offset, Handler h, HandlerStack stack) {
    if (offset < kCodeWindowStart || offset > kCodeWindowEnd - kHandlerEntryBytes)
        realmode::Fail("bindHandler: offset outside the program's code window");
    if (!h) realmode::Fail("bindHandler: no handler");
    if (stack.size != 0 && (stack.size & 1u || uint32_t(stack.bottom) + stack.size > 0x10000u))
        realmode::Fail("bindHandler: private stack outside the program's segment");
    // call nz_entry, then the entry's descriptor: handler, stack bottom, size.
    uint16_t entry = nearOffset(reinterpret_cast<const void*>(&nz_entry));
    uint16_t handler = nearOffset(reinterpret_cast<const void*>(h));
    uint16_t rel = uint16_t(entry - (offset + 3));
    const uint8_t stub[kHandlerEntryBytes] = {
        0xE8,          uint8_t(rel),          uint8_t(rel >> 8),          uint8_t(handler),   uint8_t(handler >> 8),
        uint8_t(stack.bottom), uint8_t(stack.bottom >> 8), uint8_t(stack.size), uint8_t(stack.size >> 8)};
    FarPtr at{offset, ownSegment()};
    copyToFar(at, stub, sizeof stub);
    return at;
}

FarPtr getVector(uint8_t vector) { return peekFar(MakeFar(0, uint16_t(vector * 4u))); }

void setVector(uint8_t vector, FarPtr value) {
    // No interrupt may be taken through a half-written vector.
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(flags) : : "memory");
    pokeFar(MakeFar(0, uint16_t(vector * 4u)), value);
    asm volatile("pushw %0\n\tpopfw" : : "r"(flags) : "memory", "cc");
}

uint16_t ownSegment() {
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

uint16_t nearOffset(const void* p) { return uint16_t(reinterpret_cast<uintptr_t>(p)); }

void* hostPointer(FarPtr p, size_t n) {
    uint32_t base = uint32_t(ownSegment()) * 16u, linear = p.linear();
    if (linear < base || linear - base + n > 0x10000u) return nullptr;
    return reinterpret_cast<void*>(uintptr_t(linear - base));
}

FarPtr farFromHost(const void* p) {
    uint32_t linear = uint32_t(ownSegment()) * 16u + nearOffset(p);
    return FarPtr{uint16_t(linear & 15), uint16_t(linear >> 4)};
}

}  // namespace sys
