// The parameter block of DOS function 4Bh 00h (load and execute), as a
// program that starts another lays it out for DOS to read.
#pragma once

#include "platform/dos_abi/le.h"

struct ExecBlock {
    u16le environment;  // 0: the child gets a copy of the parent's
    FarField tail;      // the command tail: a count byte, the text, 0Dh
    FarField fcb1;      // the two FCBs DOS copies into the child's PSP
    FarField fcb2;
};
static_assert(sizeof(ExecBlock) == 14);
