/*
 * Works out from an instruction's raw bytes how long it is, which prefixes it carries and what
 * memory it addresses, without running it. DecodeInstruction comes first: its result tells
 * Lockable and MemoryOffset where the opcode and the ModR/M byte lie, while StackAccess takes the
 * bare bytes and decodes them itself. The code check uses the answers to refuse an instruction
 * before the library runs it, and the interrupt callback to tell a stack fault from a general
 * protection fault. No state is kept between calls, and registers are only read.
 */
#include "platform/machine/cpu/cpu_decode.h"

namespace pc98 {

namespace {

bool IsPrefix(uint8_t b) {
    switch (b) {
    case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65:
    case 0x66: case 0x67: case 0xF0: case 0xF2: case 0xF3: return true;
    default: return false;
    }
}

// One-byte opcodes with a ModR/M byte.
bool HasModrm(uint8_t op) {
    // In the arithmetic rows low bits 0 to 3 are the register and memory forms; 4 and 5 take an
    // immediate for AL or (E)AX, and 6 and 7 have no operand bytes.
    if (op < 0x40) return (op & 7) < 4;
    return op == 0x62 || op == 0x63 || op == 0x69 || op == 0x6B || (op >= 0x80 && op <= 0x8F) ||
           op == 0xC0 || op == 0xC1 || (op >= 0xC4 && op <= 0xC7) || (op >= 0xD0 && op <= 0xD3) ||
           (op >= 0xD8 && op <= 0xDF) || op == 0xF6 || op == 0xF7 || op == 0xFE || op == 0xFF;
}

// Immediate bytes of a one-byte opcode; `z` is the operand size (2 or 4),
// `a` the address size.
unsigned Immediate(uint8_t op, uint8_t modrm, unsigned z, unsigned a) {
    if (op < 0x40 && (op & 7) == 4) return 1;
    if (op < 0x40 && (op & 7) == 5) return z;
    switch (op) {
    case 0x6A: case 0x6B: case 0x80: case 0x82: case 0x83: case 0xA8: case 0xC0: case 0xC1:
    case 0xC6: case 0xCD: case 0xD4: case 0xD5: case 0xEB: return 1;
    case 0x68: case 0x69: case 0x81: case 0xA9: case 0xC7: case 0xE8: case 0xE9: return z;
    case 0xC2: case 0xCA: return 2;
    case 0xC8: return 3;
    case 0x9A: case 0xEA: return z + 2;
    // The direct offset of MOV AL/AX follows the address size, so 67h widens it and 66h does not.
    case 0xA0: case 0xA1: case 0xA2: case 0xA3: return a;
    // Only TEST (/0 and /1) has an immediate in this group; NOT, NEG, MUL and DIV share the opcode
    // without one.
    case 0xF6: return ((modrm >> 3) & 7) < 2 ? 1 : 0;
    case 0xF7: return ((modrm >> 3) & 7) < 2 ? z : 0;
    default: break;
    }
    if ((op >= 0x70 && op <= 0x7F) || (op >= 0xB0 && op <= 0xB7) || (op >= 0xE0 && op <= 0xE7)) return 1;
    if (op >= 0xB8 && op <= 0xBF) return z;
    return 0;
}

// ModR/M, SIB and displacement bytes.
unsigned AddressBytes(const uint8_t* m, bool address32) {
    const unsigned mod = m[0] >> 6, rm = m[0] & 7;
    if (mod == 3) return 1;
    if (!address32) return 1 + (mod == 1 ? 1 : mod == 2 || (mod == 0 && rm == 6) ? 2 : 0);
    unsigned n = 1;
    if (rm == 4) {
        ++n;
        if (mod == 0 && (m[1] & 7) == 5) n += 4;
    }
    return n + (mod == 1 ? 1 : mod == 2 || (mod == 0 && rm == 5) ? 4 : 0);
}

}  // namespace

// The length includes the prefixes: 66 81 06 34 12 and a 4-byte immediate give 1 + 1 + 3 + 4 = 9.
// After 15 prefixes the opcode is still looked at, so `code` must be readable up to code[18] (0Fh,
// second opcode byte, ModR/M, SIB).
Decoded DecodeInstruction(const uint8_t* code) {
    Decoded d;
    unsigned i = 0;
    for (; i <= kMaxInstruction && IsPrefix(code[i]); ++i) {
        switch (code[i]) {
        // A later segment prefix replaces an earlier one.
        case 0x26: d.segment = R_ES_INDEX; break;
        case 0x2E: d.segment = R_CS_INDEX; break;
        case 0x36: d.segment = R_SS_INDEX; break;
        case 0x3E: d.segment = R_DS_INDEX; break;
        case 0x64: d.segment = R_FS_INDEX; break;
        case 0x65: d.segment = R_GS_INDEX; break;
        case 0x66: ++d.operandPrefixes; break;
        case 0x67: ++d.addressPrefixes; break;
        case 0xF0: d.lock = true; break;
        default: d.rep = true; break;
        }
    }
    d.prefixes = i;
    // However often a size prefix is repeated, it selects 32 bits once; the counts are kept beside
    // it.
    d.operand32 = d.operandPrefixes > 0;
    d.address32 = d.addressPrefixes > 0;
    // Sixteen prefixes: the length is already over the limit, which is all the caller needs to
    // refuse it, and no opcode is read.
    if (i > kMaxInstruction) {
        d.length = i;
        return d;
    }
    const unsigned z = d.operand32 ? 4 : 2, a = d.address32 ? 4 : 2;
    const uint8_t op = code[i];
    unsigned n = i + 1;
    if (op == 0x0F) {
        const uint8_t op2 = code[n++];
        d.opcodeBytes = 2;
        // Near Jcc has a displacement of the operand size and no ModR/M byte.
        if (op2 >= 0x80 && op2 <= 0x8F) return d.length = n + z, d;
        d.modrm = !(op2 == 0x06 || op2 == 0x08 || op2 == 0x09 || op2 == 0x0B || op2 == 0x31 || op2 == 0xA0 ||
                    op2 == 0xA1 || op2 == 0xA2 || op2 == 0xA8 || op2 == 0xA9 || op2 == 0xAA ||
                    (op2 >= 0xC8 && op2 <= 0xCF));
        if (d.modrm) n += AddressBytes(code + n, d.address32);
        if (op2 == 0xA4 || op2 == 0xAC || op2 == 0xBA) ++n;
        d.length = n;
        return d;
    }
    d.modrm = HasModrm(op);
    const uint8_t modrm = code[n];
    if (d.modrm) n += AddressBytes(code + n, d.address32);
    d.length = n + Immediate(op, modrm, z, a);
    return d;
}

bool Lockable(const uint8_t* code, const Decoded& d) {
    const uint8_t* op = code + d.prefixes;
    const uint8_t modrm = op[d.opcodeBytes];
    if (!d.modrm || (modrm >> 6) == 3) return false;
    const unsigned reg = (modrm >> 3) & 7;
    if (d.opcodeBytes == 2) {
        // In the BAh group /4 is BT, which only reads; /5 to /7 are BTS, BTR and BTC.
        return op[1] == 0xAB || op[1] == 0xB3 || op[1] == 0xBB || (op[1] == 0xBA && reg >= 5);
    }
    const uint8_t o = op[0];
    if (o < 0x40) return (o & 7) < 2 && (o >> 3) != 7;  // ADD ... XOR to memory, not CMP
    return (o >= 0x80 && o <= 0x83 && reg != 7) || o == 0x86 || o == 0x87 ||
           ((o == 0xF6 || o == 0xF7) && (reg == 2 || reg == 3)) || ((o == 0xFE || o == 0xFF) && reg < 2);
}

// The operand must be memory (mod not 3); callers check this first. A 16-bit offset wraps within
// 64 KiB, so BX=FFF0h with SI=0020h gives 0010h, while a 32-bit one is returned whole for the
// caller to hold against the limit.
uint32_t MemoryOffset(const x86emu_t* e, const uint8_t* code, const Decoded& d, int* segment) {
    const uint8_t* m = code + d.prefixes + d.opcodeBytes;
    const unsigned mod = m[0] >> 6, rm = m[0] & 7;
    bool stack = false;
    uint32_t offset = 0;
    if (!d.address32) {
        static constexpr int8_t kBase[8] = {3, 3, 5, 5, 6, 7, 5, 3};   // BX BX BP BP SI DI BP BX
        static constexpr int8_t kIndex[8] = {6, 7, 6, 7, -1, -1, -1, -1};
        auto reg16 = [e](int n) -> uint16_t {
            switch (n) {
            case 3: return e->x86.R_BX;
            case 5: return e->x86.R_BP;
            case 6: return e->x86.R_SI;
            default: return e->x86.R_DI;
            }
        };
        // This encoding is a bare 16-bit displacement in place of [BP], so it defaults to DS, not
        // SS.
        if (mod == 0 && rm == 6) {
            offset = uint16_t(m[1] | m[2] << 8);
        } else {
            offset = reg16(kBase[rm]);
            if (kIndex[rm] >= 0) offset += reg16(kIndex[rm]);
            if (mod == 1) offset += uint32_t(int8_t(m[1]));
            if (mod == 2) offset += uint32_t(m[1] | m[2] << 8);
            stack = rm == 2 || rm == 3 || rm == 6;
        }
        offset &= 0xFFFF;
    } else {
        const Registers32 registers(e);
        const uint32_t* const regs = registers.r;
        unsigned at = 1;
        if (rm == 4) {
            const uint8_t sib = m[at++];
            const unsigned base = sib & 7, index = (sib >> 3) & 7, scale = sib >> 6;
            // Index 4 means no index; ESP cannot be one.
            if (index != 4) offset += regs[index] << scale;
            if (base == 5 && mod == 0) {
                offset += uint32_t(m[at] | m[at + 1] << 8 | m[at + 2] << 16 | uint32_t(m[at + 3]) << 24);
                at += 4;
            } else {
                offset += regs[base];
                // Only the base chooses SS: EBP as a scaled index leaves the default at DS.
                stack = base == 4 || base == 5;
            }
        } else if (rm == 5 && mod == 0) {
            offset = uint32_t(m[at] | m[at + 1] << 8 | m[at + 2] << 16 | uint32_t(m[at + 3]) << 24);
            at += 4;
        } else {
            offset = regs[rm];
            stack = rm == 5;
        }
        // The sign extension makes a displacement of FEh subtract 2 through unsigned wrap-around.
        if (mod == 1) offset += uint32_t(int8_t(m[at]));
        if (mod == 2) offset += uint32_t(m[at] | m[at + 1] << 8 | m[at + 2] << 16 | uint32_t(m[at + 3]) << 24);
    }
    *segment = d.segment >= 0 ? d.segment : stack ? R_SS_INDEX : R_DS_INDEX;
    return offset;
}

// `linear` is the address of the first access that faulted. Instructions that push or pop count as
// stack accesses outright, unless they also have a memory operand, which may lie in another
// segment.
bool StackAccess(const x86emu_t* e, const uint8_t* code, uint32_t linear) {
    const Decoded d = DecodeInstruction(code);
    const uint8_t op = code[d.prefixes];
    const uint8_t next = code[d.prefixes + 1];
    const unsigned reg = (next >> 3) & 7;
    const bool implicit =
        (op >= 0x50 && op <= 0x61) || op == 0x06 || op == 0x07 || op == 0x0E || op == 0x16 || op == 0x17 ||
        op == 0x1E || op == 0x1F || op == 0x68 || op == 0x6A || op == 0x8F || op == 0x9A || op == 0x9C ||
        op == 0x9D || op == 0xC2 || op == 0xC3 || (op >= 0xC8 && op <= 0xCF) || op == 0xE8 ||
        (op == 0xFF && (reg == 2 || reg == 3 || reg == 6)) ||
        (op == 0x0F && (next == 0xA0 || next == 0xA1 || next == 0xA8 || next == 0xA9));
    const bool memory = d.modrm && d.opcodeBytes == 1 && (next >> 6) != 3;
    if (implicit) {
        if (!memory) return true;
        const uint32_t offset = linear - e->x86.R_SS_BASE;
        // PUSH, POP or CALL through memory touches two places, so an address from 16 bytes below
        // ESP to 15 above is taken as the stack's. The mask handles the wrap: ESP=0 and offset
        // FFFEh give 000Eh, which is inside.
        if (((offset - e->x86.R_ESP + 16) & 0xFFFF) < 32) return true;
    }
    if (!memory) return false;
    int segment = -1;
    MemoryOffset(e, code, d, &segment);
    return segment == R_SS_INDEX;
}

}  // namespace pc98
