// What the code check needs to know of an instruction before the library
// runs it, where the library decodes otherwise than a 386 in real mode:
// its length (a 386 refuses more than 15 bytes), whether LOCK may stand
// before it, where its memory operand lies (BOUND, which the library does
// not know), and whether an access past a limit went through SS.  Real
// mode only: 16-bit code, 66h and 67h switch to 32 bits however often
// they are repeated.
#pragma once

#include <x86emu.h>

#include <cstdint>

#include "platform/machine/machine.h"

namespace pc98 {

constexpr unsigned kMaxInstruction = 15;

// The bytes at CS:IP on, as the processor fetches them (IP wraps within
// the segment), enough for any instruction and its prefixes.
struct CodeBytes {
    uint8_t b[32];
    CodeBytes(const x86emu_t* e, const uint8_t* mem, uint32_t eip) {
        for (unsigned k = 0; k < sizeof b; ++k) b[k] = mem[(e->x86.R_CS_BASE + uint16_t(eip + k)) % kMemorySize];
    }
};

// The 32-bit general registers by their number in ModR/M and SIB bytes
// (EAX ECX EDX EBX ESP EBP ESI EDI).
struct Registers32 {
    uint32_t r[8];
    explicit Registers32(const x86emu_t* e)
        : r{e->x86.R_EAX, e->x86.R_ECX, e->x86.R_EDX, e->x86.R_EBX,
            e->x86.R_ESP, e->x86.R_EBP, e->x86.R_ESI, e->x86.R_EDI} {}
};

struct Decoded {
    unsigned prefixes = 0;   // bytes of prefixes
    unsigned operandPrefixes = 0, addressPrefixes = 0;
    bool operand32 = false, address32 = false;
    bool lock = false, rep = false;
    int segment = -1;        // an override prefix's register index, else -1
    unsigned length = 0;     // the whole instruction; more than 15: refused
    bool modrm = false;      // has a ModR/M byte at code[prefixes + opcodeBytes]
    unsigned opcodeBytes = 1;
};

// Decodes the bytes at `code` (at least 32 readable: prefixes beyond 15 are
// counted to the 16th).
Decoded DecodeInstruction(const uint8_t* code);

// Whether LOCK may stand before the instruction (a read-modify-write of a
// memory operand); elsewhere the 386 raises the invalid opcode.
bool Lockable(const uint8_t* code, const Decoded& d);

// The offset of the instruction's memory operand and the register index of
// its segment (BP, EBP and ESP bases default to SS).
uint32_t MemoryOffset(const x86emu_t* e, const uint8_t* code, const Decoded& d, int* segment);

// Whether the access at `linear` that went past a limit was one through SS:
// the stack of PUSH, POP, CALL, RET, INT, IRET, ENTER, LEAVE and the like,
// or a memory operand in SS.  An instruction with both (PUSH [BX]) is told
// by where the access fell.
bool StackAccess(const x86emu_t* e, const uint8_t* code, uint32_t linear);

}  // namespace pc98
