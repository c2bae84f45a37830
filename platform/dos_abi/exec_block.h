// The parameter block of DOS function 4Bh 00h (load and execute), as a
// program that starts another lays it out for DOS to read at ES:BX.
#pragma once

#include <cstddef>

#include "platform/dos_abi/le.h"

namespace dos {

struct ExecBlock {
    u16le environment;  // 0: the child gets a copy of the parent's
    FarField tail;      // the command tail: a count byte, the text, 0Dh
    FarField fcb1;      // the two FCBs DOS copies into the child's PSP
    FarField fcb2;
};
static_assert(sizeof(ExecBlock) == 14, "exec parameter block");
static_assert(offsetof(ExecBlock, tail) == 2 && offsetof(ExecBlock, fcb1) == 6 && offsetof(ExecBlock, fcb2) == 10,
              "exec parameter block layout");

constexpr uint16_t kExecEnvironment = offsetof(ExecBlock, environment);
constexpr uint16_t kExecTail = offsetof(ExecBlock, tail);

}  // namespace dos
