// What the real-mode implementation's files share: the assembly routines of
// entry.cpp, the values the start-up leaves, and the fatal-error exit.
#pragma once

#include <cstdint>

#include "platform/api.h"
#include "platform/program_image.h"

extern "C" {
// Loads the frame's registers, then executes `int how` (viaInt) or pushes
// the flags and calls the far address how = segment:offset; stores the
// registers and flags back into the frame.
void nz_regs_call(Regs* r, uint32_t how, uint32_t viaInt);
// The shared part of every handler entry that bindHandler writes.
void nz_entry();
// Top of the stack the program started on (the handlers' "caller's stack"
// when they are called from another program).
extern uint16_t nz_stack_top;
// Defined per program by the build: its image and its stack size.
extern const pc98::ProgramImage* const nz_image;
extern const uint16_t nz_stack_bytes;
}

namespace realmode {
// Writes "program error: <what>" to standard error and ends the program.
[[noreturn]] void Fail(const char* what);
}  // namespace realmode
