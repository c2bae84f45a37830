// What the real-mode implementation's files share: the assembly routines of
// entry.cpp, the values the start-up leaves, and the fatal-error exit.
#pragma once

#include <cstdint>

#include "platform/api.h"
#include "platform/program_image.h"

// The routines called from assembly, or calling into it, take their
// arguments on the stack whatever the build's register convention.
#define NZ_STACK_ARGS __attribute__((regparm(0)))

extern "C" {
// Loads the frame's registers, then executes `int how` (viaInt) or pushes
// the flags and calls the far address how = segment:offset; stores the
// registers and flags back into the frame.
NZ_STACK_ARGS void nz_regs_call(Regs* r, uint32_t how, uint32_t viaInt);
// Start-up (see start.cpp).
NZ_STACK_ARGS uint16_t nz_layout();
[[noreturn]] NZ_STACK_ARGS void nz_run();
// The shared part of every handler entry that bindHandler writes; it passes
// the frame's address both in EAX and on the stack.
void nz_entry();
// Top of the stack that stays with the program (the handlers' "caller's
// stack" when they are called from another program).
extern uint8_t __stack_top[];
// Defined per program by the build: its image (the linker script places
// the stack).
extern const pc98::ProgramImage* const nz_image;
}

namespace realmode {
// A handler entry as bindHandler writes it into the code window: a call of
// nz_entry, whose return address is that of the descriptor after it, which
// nz_entry reads.
struct [[gnu::packed]] HandlerEntry {
    uint8_t call;        // E8h: call near, relative
    uint16_t toEntry;    // nz_entry less the end of the call
    uint16_t handler;    // the descriptor: the handler's near offset,
    uint16_t stackTop;   // the top of its stack,
    uint16_t stackBottom;  // and a private stack's bottom (0: the caller's stack)
};
static_assert(sizeof(HandlerEntry) == sys::kHandlerEntryBytes);

// Writes "program error: <what>" to standard error and ends the program
// (start-up only: a resident program keeps no code for it).
[[noreturn]] void Fail(const char* what);
}  // namespace realmode
