// The program-facing interface of the machine: the only door through which
// the five DOS programs (and rt/) reach ports, far memory, interrupts, DOS and
// the BIOS.  Two implementations: in the host build every call goes to the
// machine that is current on this thread (platform/machine/api.cpp, see
// MachineScope); in the real-mode build (NZ_REAL_MODE, platform/realmode/)
// each call is an `in`/`out`, a segment load or an `int`, the small ones
// inline (platform/realmode/inline_access.h, which that build puts ahead of
// every source).
//
// Rules for program code (driver/, util/, tools/, formats/, common/, rt/):
// freestanding headers only, no exceptions, RTTI, virtual functions,
// new/delete, floating point or 64-bit division; far memory only through the
// accessors below; near data (the program's own record) is the one object
// reached with plain member access, see sys::ProgramData.
#pragma once

#include <cstddef>
#include <cstdint>

// A 16-bit x86 register frame as an interrupt handler sees it.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t si = 0, di = 0, bp = 0;
    uint16_t ds = 0, es = 0;
    uint16_t flags = kInterrupt | kAlwaysSet;

    // FLAGS:  ---- ODIT SZ-A -P-C
    static constexpr uint16_t kCarry = 0x0001;
    static constexpr uint16_t kAlwaysSet = 0x0002;  // reserved bit 1, set in every FLAGS image
    static constexpr uint16_t kZero = 0x0040;
    static constexpr uint16_t kTrap = 0x0100;       // single step
    static constexpr uint16_t kInterrupt = 0x0200;  // hardware interrupts taken
    static constexpr uint16_t kDirection = 0x0400;  // string instructions step down
    // The status flags (CF PF AF ZF SF OF): what a handler hands back to the
    // interrupted code through the frame; the control flags stay its own.
    static constexpr uint16_t kStatusFlags = 0x08D5;
    // The flags a FLAGS image carries from one context to another: the
    // status flags and TF IF DF (bits 12-15 and the reserved ones are not).
    static constexpr uint16_t kKeptFlags = kStatusFlags | kTrap | kInterrupt | kDirection;

    uint8_t al() const { return uint8_t(ax); }
    uint8_t ah() const { return uint8_t(ax >> 8); }
    uint8_t bl() const { return uint8_t(bx); }
    uint8_t bh() const { return uint8_t(bx >> 8); }
    uint8_t cl() const { return uint8_t(cx); }
    uint8_t ch() const { return uint8_t(cx >> 8); }
    uint8_t dl() const { return uint8_t(dx); }
    uint8_t dh() const { return uint8_t(dx >> 8); }
    void setAl(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    void setAh(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    void setBl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
    void setBh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
    void setCl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
    void setCh(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
    void setDl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
    void setDh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
    bool carry() const { return (flags & kCarry) != 0; }
    void setCarry(bool on) { flags = on ? uint16_t(flags | kCarry) : uint16_t(flags & ~kCarry); }
    bool zero() const { return (flags & kZero) != 0; }
    void setZero(bool on) { flags = on ? uint16_t(flags | kZero) : uint16_t(flags & ~kZero); }
};

// A real-mode far pointer.  In memory it is stored offset word first, then
// segment word (as in the WorkArea and the vector table).
struct FarPtr {
    uint16_t off = 0;
    uint16_t seg = 0;
    constexpr uint32_t linear() const { return uint32_t(seg) * 16u + off; }
    constexpr bool isNull() const { return off == 0 && seg == 0; }
    constexpr FarPtr operator+(uint16_t d) const { return FarPtr{uint16_t(off + d), seg}; }
    friend constexpr bool operator==(FarPtr a, FarPtr b) { return a.off == b.off && a.seg == b.seg; }
};
constexpr FarPtr MakeFar(uint16_t seg, uint16_t off) { return FarPtr{off, seg}; }

namespace sys {

// ---- ports ---------------------------------------------------------------
uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);
// n bytes of the program's own memory to one port, first to last (a string
// output: a register loaded byte after byte, such as the charger's tiles).
void outpBytes(uint16_t port, const void* bytes, size_t n);

// ---- interrupt flag ------------------------------------------------------
void cli();
void sti();
bool interruptsEnabled();

// ---- far memory (any segment:offset; the machine keeps every access inside
// its own 1 MiB + 64 KiB array and routes graphic-plane addresses through the
// graphic charger) -----------------------------------------------------------
uint8_t peek8(FarPtr p);
uint16_t peek16(FarPtr p);
void poke8(FarPtr p, uint8_t v);
void poke16(FarPtr p, uint16_t v);
FarPtr peekFar(FarPtr p);             // offset word at p, segment word at p+2
void pokeFar(FarPtr p, FarPtr v);     // offset first, segment second
void copyToFar(FarPtr dst, const void* src, size_t n);
void copyFromFar(void* dst, FarPtr src, size_t n);
void copyFar(FarPtr dst, FarPtr src, size_t n);
void fillFar(FarPtr dst, uint8_t v, size_t n);
// Rows of n bytes: `rows` times, then both sides step on by their own stride
// (a rectangle of the screen to or from a packed buffer).  Each far row starts
// at the far offset plus a multiple of its stride, wrapped within the segment;
// the bytes and bus operations are those of one copyToFar/copyFromFar a row.
void copyRowsToFar(FarPtr dst, uint16_t dstStride, const void* src, uint16_t srcStride, uint16_t n, uint16_t rows);
void copyRowsFromFar(void* dst, uint16_t dstStride, FarPtr src, uint16_t srcStride, uint16_t n, uint16_t rows);

// ---- interrupts ----------------------------------------------------------
// Software interrupt: reads the vector and runs what is bound at its address
// with the frame (IF cleared inside, the caller's IF restored afterwards).
// An address with nothing bound behaves as a bare IRET.
void intr(uint8_t vector, Regs& r);
// A far call with the flags pushed, as used to chain to a saved vector.
void callFar(FarPtr target, Regs& r);

// A handler is a plain function taking the frame by reference.  It runs with
// the program that bound it as the current program (own segment, data).
using Handler = void (*)(Regs&);

// The stack a handler runs on when it interrupts or is called by code of
// another segment; the program's own code keeps its stack unless the handler
// has a private stack and the code is not on it (an interrupt landing in the
// program's INT 33h code starts at the private stack's top, so the two
// stacks never hold each other's frames).  A private stack is a buffer in
// the program's near data, for shallow hardware-interrupt handlers that may
// land on any program's stack; the caller's stack (size 0) is, for a call
// from another program, the stack the handler's program started with, kept
// in its block when resident.  The host build checks the buffer; its
// handlers run on the host's stack.
struct HandlerStack {
    uint16_t bottom = 0;  // near offset of the buffer's first byte
    uint16_t size = 0;    // bytes; 0 = the caller's stack
};
constexpr HandlerStack kCallerStack{};

// Binds `h` to own-segment:offset and returns that far address; the offset
// must lie in the code window's part for handler entries (kCodeWindowStart
// .. kHandlerEntriesEnd) with room for an entry (kHandlerEntryBytes) before
// that part ends.  A binding CheckBinding refuses is a program error.
FarPtr bindHandler(uint16_t offset, Handler h, HandlerStack stack = kCallerStack);

// Raw vector table access (DOS functions 25h/35h are the usual way).
FarPtr getVector(uint8_t vector);
void setVector(uint8_t vector, FarPtr value);

// ---- the running program -------------------------------------------------
// Segment of the program segment prefix; the program's block starts here and
// its near data segment is the same (as for a .COM program).
uint16_t ownSegment();
// Paragraphs from the PSP on that hold what a program keeps when it goes
// resident: its whole block, less the start-up part that a resident
// program's real-mode image places at its end.
uint16_t residentParagraphs();

// Layout of a program's block: PSP, a code window for handler addresses,
// the runtime's near area, then the program's own near data.  The same in
// both builds, so that far addresses into a program's data are too: in the
// real-mode build the window is the first 256 bytes of the image (start-up
// jumps over it) and the linker script puts the near areas at their offsets,
// ahead of the code (the scripts take these numbers from the build, see
// platform/realmode/constants.cpp).
constexpr uint16_t kCodeWindowStart = 0x0100;
// Handler entries take the window's first bytes, up to here, in every
// program; a resident program's real-mode image puts code in the rest.
constexpr uint16_t kHandlerEntriesEnd = 0x0130;
constexpr uint16_t kCodeWindowEnd = 0x0200;
constexpr uint16_t kHandlerEntryBytes = 9;
constexpr uint16_t kRuntimeNearOffset = 0x0200;
constexpr uint16_t kRuntimeNearSize = 0x1000;
constexpr uint16_t kProgramNearOffset = kRuntimeNearOffset + kRuntimeNearSize;

// Why bindHandler refuses a binding: one check for both builds, so that
// the host build refuses what the real one does (each says it in its own
// words).
enum class BindRefusal : uint8_t { None, OutsideWindow, NoHandler, StackOutside };
constexpr BindRefusal CheckBinding(uint16_t offset, Handler h, HandlerStack stack) {
    if (offset < kCodeWindowStart || offset > kHandlerEntriesEnd - kHandlerEntryBytes) return BindRefusal::OutsideWindow;
    if (!h) return BindRefusal::NoHandler;
    if (stack.size != 0 && (stack.size & 1u || uint32_t(stack.bottom) + stack.size > 0x10000u))
        return BindRefusal::StackOutside;
    return BindRefusal::None;
}

// Offset of a pointer into the program's own segment.
uint16_t nearOffset(const void* p);
inline FarPtr farOf(const void* p) { return FarPtr{nearOffset(p), ownSegment()}; }

#if defined(NZ_REAL_MODE)
// Pointer to own-segment:offset (the runtime's heap is addressed by offset).
inline void* nearPointer(uint16_t offset, size_t) { return reinterpret_cast<void*>(uintptr_t(offset)); }

// The near areas are ordinary zero-initialised objects of the image, which
// the linker script places at kRuntimeNearOffset and kProgramNearOffset.
template <class T>
T& ProgramData() {
    static T data;
    return data;
}
template <class T>
T& RuntimeData() {
    static_assert(sizeof(T) <= kRuntimeNearSize, "runtime near area too small");
    static T data;
    return data;
}
#else
// Host pointer to own-segment:offset (bounds are checked against the block).
void* nearPointer(uint16_t offset, size_t size);

// The program's own near data record of type T, placed at
// kProgramNearOffset of its block.  T must be made of byte-sized members
// (see platform/dos_abi/le.h) so that its bytes are the same in both builds.
template <class T>
T& ProgramData() {
    return *static_cast<T*>(nearPointer(kProgramNearOffset, sizeof(T)));
}
// The runtime's own near area (rt/ only).
template <class T>
T& RuntimeData() {
    static_assert(sizeof(T) <= kRuntimeNearSize, "runtime near area too small");
    return *static_cast<T*>(nearPointer(kRuntimeNearOffset, sizeof(T)));
}
#endif

// A private handler stack: `size` bytes of the program's near data at `buffer`.
inline HandlerStack PrivateStack(void* buffer, uint16_t size) { return HandlerStack{nearOffset(buffer), size}; }

}  // namespace sys
