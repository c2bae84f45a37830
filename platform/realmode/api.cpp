// platform/api.h as real-mode code: ports through in/out, far memory through
// a segment register (FS for single accesses; DS/ES for string moves, put
// back at once because the compiler's code takes CS = DS = ES = SS), software
// interrupts and far calls through the register-frame routine of entry.cpp.
// Offsets wrap within their segment as 16-bit address arithmetic does.  The
// small accessors are inline (inline_access.h).
#include "platform/api.h"

#include "platform/realmode/realmode.h"
#include "platform/startup_only.h"

namespace sys {
namespace {

// True when [linear, linear + n) lies below the graphic planes and inside
// conventional memory, where a backward move is as good as a forward one.
inline bool PlainMemory(FarPtr p, size_t n) { return p.off + n <= 0x10000u && p.linear() + n <= 0xA0000u; }

NZ_STARTUP_DATA constexpr char kOutsideWindow[] = "bindHandler: offset outside the program's code window";
NZ_STARTUP_DATA constexpr char kNoHandler[] = "bindHandler: no handler";
NZ_STARTUP_DATA constexpr char kStackOutside[] = "bindHandler: private stack outside the program's segment";

}  // namespace

bool interruptsEnabled() {
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0" : "=r"(flags) : : "memory");
    return (flags & Regs::kInterrupt) != 0;
}

FarPtr peekFar(FarPtr p) { return FarPtr{peek16(p), peek16(p + 2)}; }

void pokeFar(FarPtr p, FarPtr v) {
    poke16(p, v.off);
    poke16(p + 2, v.seg);
}

// The long moves: piece after piece, each going on where the last stopped.
namespace realmode_detail {

void copyToFarLong(FarPtr dst, const void* src, size_t n) {
    for (size_t done = 0; done < n; done += kLongCopy)
        copyToFar(dst + uint16_t(done), static_cast<const uint8_t*>(src) + done, n - done < kLongCopy ? n - done : kLongCopy);
}

void copyFromFarLong(void* dst, FarPtr src, size_t n) {
    for (size_t done = 0; done < n; done += kLongCopy)
        copyFromFar(static_cast<uint8_t*>(dst) + done, src + uint16_t(done), n - done < kLongCopy ? n - done : kLongCopy);
}

void fillFarLong(FarPtr dst, uint8_t v, size_t n) {
    for (size_t done = 0; done < n; done += kLongCopy)
        fillFar(dst + uint16_t(done), v, n - done < kLongCopy ? n - done : kLongCopy);
}

}  // namespace realmode_detail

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
        uint16_t cx = n > realmode_detail::kLongCopy ? uint16_t(realmode_detail::kLongCopy) : uint16_t(n);
        n -= cx;
        asm volatile(
            "pushw %%ds\n\tpushw %%es\n\tmovw %w3, %%ds\n\tmovw %w4, %%es\n\t"
            "rep movsb\n\tpopw %%es\n\tpopw %%ds"
            : "+D"(di), "+S"(si), "+c"(cx)
            : "r"(src.seg), "r"(dst.seg)
            : "memory");
    }
}

void intr(uint8_t vector, Regs& r) { nz_regs_call(&r, vector, 1); }

void callFar(FarPtr target, Regs& r) { nz_regs_call(&r, uint32_t(target.seg) << 16 | target.off, 0); }

// Handlers are bound while a program starts: a resident program keeps no
// code for it.
NZ_STARTUP_CODE FarPtr bindHandler(uint16_t offset, Handler h, HandlerStack stack) {
    switch (CheckBinding(offset, h, stack)) {
    case BindRefusal::None: break;
    case BindRefusal::OutsideWindow: realmode::Fail(kOutsideWindow);
    case BindRefusal::NoHandler: realmode::Fail(kNoHandler);
    case BindRefusal::StackOutside: realmode::Fail(kStackOutside);
    }
    const uint16_t entry = nearOffset(reinterpret_cast<const void*>(&nz_entry));
    const realmode::HandlerEntry written = {
        0xE8,
        uint16_t(entry - (offset + offsetof(realmode::HandlerEntry, handler))),
        nearOffset(reinterpret_cast<const void*>(h)),
        stack.size != 0 ? uint16_t(stack.bottom + stack.size) : nearOffset(__stack_top),
        stack.size != 0 ? stack.bottom : uint16_t(0),
    };
    FarPtr at{offset, ownSegment()};
    copyToFar(at, &written, sizeof written);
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

}  // namespace sys
