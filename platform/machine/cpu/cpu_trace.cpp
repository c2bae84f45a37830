/*
 * Formats processor events as one-line strings for the trace. Each function builds its line in a
 * local buffer with snprintf and returns a copy as a std::string; nothing is kept between calls
 * and nothing is written out here.
 */
#include "platform/machine/cpu/cpu_trace.h"

#include <x86emu.h>

#include <cstdio>

namespace pc98 {

// Shows the registers as they stand at the call, so R_EIP must still be at the instruction.
std::string TraceInstruction(const x86emu_s* e, const uint8_t* memory, uint32_t memorySize) {
    const uint32_t linear = e->x86.R_CS_BASE + e->x86.R_EIP;
    char line[120];
    int n = std::snprintf(line, sizeof line, "%04X:%04X ", e->x86.R_CS, uint16_t(e->x86.R_EIP));
    // Always six bytes, whatever the instruction's length, so a short one is followed by bytes of
    // the next; fewer only at the end of memory.
    for (uint32_t i = 0; i < 6 && linear + i < memorySize; ++i)
        n += std::snprintf(line + n, sizeof line - size_t(n), "%02X", memory[linear + i]);
    // At most 10 + 12 + 81 = 103 characters, so n stays inside the buffer and the size left cannot
    // wrap.
    std::snprintf(line + n, sizeof line - size_t(n),
                  "  AX=%04X BX=%04X CX=%04X DX=%04X SI=%04X DI=%04X SP=%04X DS=%04X ES=%04X FL=%04X", e->x86.R_AX,
                  e->x86.R_BX, e->x86.R_CX, e->x86.R_DX, e->x86.R_SI, e->x86.R_DI, e->x86.R_SP, e->x86.R_DS,
                  e->x86.R_ES, uint16_t(e->x86.R_FLG));
    return line;
}

std::string TracePort(bool write, uint16_t port, unsigned bytes, uint32_t value) {
    char line[48];
    // The width follows the access: value 5 prints as 05 for one byte, 0005 for two.
    std::snprintf(line, sizeof line, "%s %04X %s %0*X", write ? "out" : "in ", port, write ? "<-" : "->",
                  int(bytes * 2), value);
    return line;
}

std::string TraceSoftInterrupt(uint8_t number, uint16_t ax) {
    char line[32];
    std::snprintf(line, sizeof line, "int %02X AX=%04X", number, ax);
    return line;
}

std::string TraceHardInterrupt(int vector, FarPtr target) {
    char line[48];
    std::snprintf(line, sizeof line, "irq vector %02X -> %04X:%04X", vector, target.seg, target.off);
    return line;
}

std::string TraceHostCall(FarPtr at, const Regs& r) {
    char line[64];
    std::snprintf(line, sizeof line, "host %04X:%04X AX=%04X BX=%04X CX=%04X DX=%04X", at.seg, at.off, r.ax, r.bx,
                  r.cx, r.dx);
    return line;
}

std::string TraceSingleStep() { return "trap 01 (single step)"; }

std::string TraceEnd() { return "trace ends"; }

}  // namespace pc98
