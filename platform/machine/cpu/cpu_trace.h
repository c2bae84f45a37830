// The lines of the processor's trace (`.trace`): each executed instruction,
// INT n, port access, hardware interrupt, host handler and single-step trap
// of guest code, all made here so that their forms stay one family.
#pragma once

#include <cstdint>
#include <string>

#include "platform/api.h"

struct x86emu_s;

namespace pc98 {

// "CS:IP" then up to six code bytes from `memory` (of `memorySize` bytes),
// then the registers.
std::string TraceInstruction(const x86emu_s* e, const uint8_t* memory, uint32_t memorySize);
std::string TracePort(bool write, uint16_t port, unsigned bytes, uint32_t value);
std::string TraceSoftInterrupt(uint8_t number, uint16_t ax);
std::string TraceHardInterrupt(int vector, FarPtr target);
// A host handler reached from guest code at CS:IP, with its registers.
std::string TraceHostCall(FarPtr at, const Regs& r);
std::string TraceSingleStep();
std::string TraceEnd();

}  // namespace pc98
