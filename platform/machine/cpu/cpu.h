// The machine's processor: a 386 in real mode (libx86emu) running guest code
// on the board's own memory and ports.
//
// Guest and host code call each other freely:
// - guest code that reaches a bound address (through INT n, a far call or a
//   jump) runs the host handler with a register frame made from the
//   processor's registers and returns as IRET does;
// - host code that calls an address with nothing bound (Machine::Impl::runAt)
//   runs guest code there until its IRET comes back.
// Each nesting level has its own emulator state, so a host handler called
// from guest code may call guest code again.  Host handlers never run inside
// the library's frames: the library stops before a bound address and the
// handler runs from our loop, so C++ exceptions (a program's end) unwind
// through our code only.
//
// Time: each instruction costs the model's average (see CpuModel); a REP
// string instruction costs one per repetition it does (a REPE or REPNE
// compare that stops early, only those).  Hardware interrupts are taken
// between instructions while IF is set, one instruction after STI, and never
// between an instruction that loads SS (MOV SS, POP SS) and the next, which
// sets SP to match.  With TF set, INT 1 follows each instruction (the
// single-step trap; after MOV SS or POP SS it waits for the next one too).
//
// The library decodes as a 386 does except where the code check steps in
// (cpu_decode.h): BOUND, LOCK, a repeated 66h or 67h, the 15-byte limit.
//
// Not modelled: protected mode (a program that sets PE is stopped), the single-step trap inside a REP string
// instruction (it comes after the last repetition), the 8086's segment wrap
// at 1 MiB (A20 is on: FFFF:0010 and up reach the extra 64 KiB).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/machine/machine.h"

struct x86emu_s;

namespace pc98 {

class Cpu {
public:
    static constexpr Nanos kDefaultCallLimit = 5'000'000'000;  // 5 s
    explicit Cpu(Machine::Impl& board);
    ~Cpu();
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    // Host code calling guest code at `target` with the frame's FLAGS pushed
    // and a return address of ours, as INT n or a chaining far call does;
    // returns when the guest's IRET comes back, with the registers in `r`.
    void call(FarPtr target, Regs& r);
    // Runs a program from its first instruction; returns only by an
    // exception (the program's end thrown by DOS, or a GuestFault).
    void start(const GuestStart& s);

    // Bound addresses, kept in step with Machine::bind and unbindRange.
    void noteBound(uint32_t linear);
    void noteUnbound(uint32_t linear);

    void setModel(const CpuModel& m);
    const CpuModel& model() const { return model_; }
    uint64_t instructions() const { return instructions_; }
    bool tracing() const { return traceLeft_ != 0; }
    // Where host code's calls into guest code push their frames when no
    // guest code is running (host-compiled programs have no real stack).
    void setHostStack(FarPtr top) { hostStack_ = top; }
    // Virtual time a call from host code may run before it is stopped as a
    // handler that never returns (0: no limit).
    void setCallLimit(Nanos limit) { callLimit_ = limit; }

    // Tracing: each executed instruction, INT and port access of guest code
    // is written to the sink as a line, for the next `count` instructions.
    void setTrace(std::function<void(const std::string&)> sink, uint64_t count);

    struct Level;
    // Ends the innermost level (the run's guard calls it, also on unwinding).
    void leaveLevel();

private:
    friend struct CpuCallbacks;
    Level& enter();
    void run(Level& l);
    void syncTime(Level& l);
    void hostCall(Level& l, uint32_t linear);
    bool interruptReady() const;
    bool deliverInterrupt(Level& l);
    void singleStep(Level& l);
    void raiseDivideError(Level& l, FarPtr at);
    void bound(Level& l);
    void stopAtTheLimit(Level& l);
    void enterHandler(x86emu_s* e, FarPtr target);
    void halted(Level& l);
    [[noreturn]] void fault(Level& l, FaultKind kind, FarPtr at, uint8_t exception = 0);
    void ensureMap();
    void loadRegs(x86emu_s* e, const Regs& r);
    // The frame's registers over cleared 32-bit registers and FS/GS, as a
    // new run of guest code starts.
    void freshRegs(x86emu_s* e, const Regs& r);
    void storeRegs(x86emu_s* e, Regs& r) const;
    void push16(x86emu_s* e, uint16_t v);
    uint16_t pop16(x86emu_s* e);
    void traceLine(const std::string& s);

    Machine::Impl& board_;
    CpuModel model_;
    uint64_t picosPerInstruction_ = 250'000;
    uint64_t picosCarry_ = 0;
    uint64_t instructions_ = 0;
    FarPtr hostStack_{0x1000, 0x0000};  // below 1000h, until the system says where
    Nanos callLimit_ = kDefaultCallLimit;
    std::vector<std::unique_ptr<Level>> levels_;
    int depth_ = 0;
    // Per linear address: bound, return trap, not executable (see cpu.cpp).
    std::vector<uint8_t> map_;
    std::function<void(const std::string&)> traceSink_;
    uint64_t traceLeft_ = 0;
};

}  // namespace pc98
