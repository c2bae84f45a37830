// Start-up of a real-mode program: DOS has loaded the .COM image at 0100h
// of a block that holds all free memory.  The program keeps only what it
// is: image, zeroed data (its near areas among them), its own stack and,
// past the stack, what a resident program needs only while it starts; the
// block is shrunk to that before anything can stay resident.
#include "platform/dos_abi/errors.h"
#include "platform/dos_abi/psp.h"
#include "platform/realmode/realmode.h"
#include "platform/startup_only.h"

extern "C" {
extern uint8_t __bss_start[];
extern uint8_t __bss_end[];
// From the linker script: the top of the stack the start-up runs on (the
// program's own, __stack_top, unless the program keeps its start-up part
// apart) and the end of everything.
extern uint8_t __startup_stack_top[];
extern uint8_t __program_end[];
}

namespace {

NZ_STARTUP_DATA constexpr char kNoMemory[] = "Not enough memory\r\n";
NZ_STARTUP_DATA constexpr char kProgramError[] = "program error: ";
NZ_STARTUP_DATA constexpr char kNewLine[] = "\r\n";


NZ_STARTUP_CODE void WriteError(const char* text) {
    uint16_t n = 0;
    while (text[n]) ++n;
    Regs r;
    r.ax = 0x4000;
    r.bx = 2;
    r.cx = n;
    r.dx = sys::nearOffset(text);
    r.ds = sys::ownSegment();
    sys::intr(0x21, r);
}

[[noreturn]] NZ_STARTUP_CODE void Exit(uint8_t code) {
    Regs r;
    r.ax = uint16_t(0x4C00 | code);
    for (;;) sys::intr(0x21, r);
}

}  // namespace

extern "C" {

// Runs on the stack DOS gave: returns the top of the program's own stack,
// or ends the program when the block cannot hold it.
NZ_STARTUP_CODE uint16_t nz_layout() {
    uint16_t psp = sys::ownSegment();
    uint16_t end = sys::peek16(MakeFar(psp, dos::kPspMemoryTop));
    uint32_t available = end > psp ? uint32_t(end - psp) * 16u : 0;
    if (available > 0x10000u) available = 0x10000u;
    uint32_t need = uint32_t(reinterpret_cast<uintptr_t>(__program_end));
    if (need > 0xFFF0u || need > available) {
        WriteError(kNoMemory);
        Exit(dos::kErrNoMemory);
    }
    return uint16_t(reinterpret_cast<uintptr_t>(__startup_stack_top));
}

// Runs on the start-up's stack (its top as nz_layout gave it).
[[noreturn]] NZ_STARTUP_CODE void nz_run() {
    uint8_t* p = __bss_start;
    while (p < __bss_end) *p++ = 0;
    Regs r;
    r.ax = 0x4A00;
    r.es = sys::ownSegment();
    r.bx = uint16_t((uint32_t(reinterpret_cast<uintptr_t>(__program_end)) + 15u) >> 4);
    sys::intr(0x21, r);
    nz_image->start();
    Exit(0);
}

}  // extern "C"

NZ_STARTUP_CODE uint16_t sys::residentParagraphs() {
    return uint16_t((uint32_t(reinterpret_cast<uintptr_t>(__stack_top)) + 15u) >> 4);
}

namespace realmode {

NZ_STARTUP_CODE void Fail(const char* what) {
    WriteError(kProgramError);
    WriteError(what);
    WriteError(kNewLine);
    Exit(0xFF);
}

}  // namespace realmode
