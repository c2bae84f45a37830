// The numbers the real-mode assembly and linker scripts take from the C++
// side, so that they are written once: for entry.cpp the register frame's
// offsets, the status-flag mask and the handler entry's descriptor; for
// cmake/realmode*.ld the block's layout.  Compiled to assembly only; cmake/extract_constants.py writes the marked
// lines out as a header and a linker-script fragment.
#include <cstddef>

#include "platform/api.h"
#include "platform/realmode/realmode.h"

// "@asm NAME value": a constant of the header; "@ld NAME value": a symbol
// of the linker-script fragment.
#define NZ_ASM(name, value) asm volatile("\n@asm " #name " %c0" : : "i"(value))
#define NZ_LD(name, value) asm volatile("\n@ld " #name " %c0" : : "i"(value))

void nz_constants() {
    NZ_ASM(REGS_AX, offsetof(Regs, ax));
    NZ_ASM(REGS_BX, offsetof(Regs, bx));
    NZ_ASM(REGS_CX, offsetof(Regs, cx));
    NZ_ASM(REGS_DX, offsetof(Regs, dx));
    NZ_ASM(REGS_SI, offsetof(Regs, si));
    NZ_ASM(REGS_DI, offsetof(Regs, di));
    NZ_ASM(REGS_BP, offsetof(Regs, bp));
    NZ_ASM(REGS_DS, offsetof(Regs, ds));
    NZ_ASM(REGS_ES, offsetof(Regs, es));
    NZ_ASM(REGS_FLAGS, offsetof(Regs, flags));
    NZ_ASM(REGS_SIZE, sizeof(Regs));
    NZ_ASM(STATUS_FLAGS, Regs::kStatusFlags);
    // Offsets in a handler entry's descriptor, from the call's return address.
    using realmode::HandlerEntry;
    NZ_ASM(DESCRIPTOR_HANDLER, offsetof(HandlerEntry, handler) - offsetof(HandlerEntry, handler));
    NZ_ASM(DESCRIPTOR_TOP, offsetof(HandlerEntry, stackTop) - offsetof(HandlerEntry, handler));
    NZ_ASM(DESCRIPTOR_BOTTOM, offsetof(HandlerEntry, stackBottom) - offsetof(HandlerEntry, handler));

    NZ_LD(__nz_code_window_start, sys::kCodeWindowStart);
    NZ_LD(__nz_handler_entries_end, sys::kHandlerEntriesEnd);
    NZ_LD(__nz_code_window_end, sys::kCodeWindowEnd);
    NZ_LD(__nz_runtime_near, sys::kRuntimeNearOffset);
    NZ_LD(__nz_runtime_near_size, sys::kRuntimeNearSize);
    NZ_LD(__nz_program_near, sys::kProgramNearOffset);
}
