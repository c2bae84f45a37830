// What the processor's run loop and the library's callbacks share: one
// nesting level's emulator state and why its run stopped, and the marks
// per linear address that the code check reads.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "platform/machine/board.h"
#include "platform/machine/cpu/cpu.h"

namespace pc98 {

// Marks per linear address (Cpu::map_), and per first instruction byte
// (the code check ORs the two, so their bits differ).
constexpr uint8_t kMapBound = 0x01;    // a host handler is bound here
constexpr uint8_t kMapReturn = 0x02;   // the return address of host-to-guest calls
constexpr uint8_t kMapNoCode = 0x04;   // planes, text memory, ROM: no code to run
constexpr uint8_t kOpPrefix = 0x08;    // a prefix: maybe a REP string instruction
constexpr uint8_t kOpFlags = 0x10;     // STI, POPF, IRET: interrupts may become deliverable
constexpr uint8_t kOpZero = 0x20;      // 00h: maybe a run into empty memory
constexpr uint8_t kOpDivide = 0x40;    // AAM, IDIV's group: maybe a divide error the library cannot raise
constexpr uint8_t kOpSpecial = 0x80;   // MOV Sreg, POP SS, 0Fh, BOUND: looked at more closely

// Where guest code called from host code returns to: an address in ROM
// space with nothing there, which the code check stops at.
constexpr FarPtr kReturnTrap{0xFFF0, 0xF000};

// Instructions at most between two looks at the clock, the interrupt
// controllers and the stack.
constexpr uint64_t kMaxSlice = 20'000;

struct Cpu::Level {
    enum class Stop { None, Bound, Return, NoCode, Empty, Stack, TooLong, Fault, DivideError, BoundRange };

    Cpu* cpu = nullptr;
    x86emu_s* emu = nullptr;
    uint8_t* memory = nullptr;  // the board's array, and the marks per address: read before
    const uint8_t* map = nullptr;  // every instruction, so kept at hand
    Stop stop = Stop::None;
    uint32_t stopLinear = 0;
    uint8_t faultNumber = 0;
    FarPtr faultAt{};
    // The first access of an instruction that faults past a limit.
    bool faultAccessSeen = false;
    uint32_t faultLinear = 0;
    std::exception_ptr error;   // thrown by host work inside a callback, rethrown after the run
    uint64_t chargedTsc = 0;    // instructions already charged as time
    uint64_t repExtra = 0;      // REP repetitions beyond the first, not yet charged
    // The last instruction left something to settle before the next: the
    // count of a REPE/REPNE compare (repBefore, with ECX or CX), prefix
    // bytes shown to the library otherwise (see LookCloser).
    bool settle = false;
    bool repWide = false;
    uint64_t repBefore = ~uint64_t(0);
    // A REP with ECX given only the repetitions inside its limit: those
    // left, the fault to raise after it, at the instruction (StopAtTheLimit).
    uint32_t clampLeft = 0;
    uint8_t clampFault = 0;
    bool clampCompare = false;
    FarPtr clampAt{};
    unsigned patches = 0;
    uint32_t patchAt[2] = {};
    uint8_t patchByte[2] = {};
    bool returns = false;       // a call from host code: the return trap ends it
    bool interrupted = false;   // an INT or exception entered its handler in this slice
    // The instruction count at a boundary that takes no hardware interrupt
    // (after STI, MOV SS, POP SS) and one that takes no single-step trap
    // (after MOV SS, POP SS).
    uint64_t interruptHold = ~uint64_t(0);
    uint64_t trapHold = ~uint64_t(0);
    bool savedIf = false;       // the board's interrupt flag when the level began
    // Hardware interrupts this level pushed into guest handlers: a handler
    // still running when an exception unwinds the level is ended at its
    // controller, so that its line and the lower ones are not blocked.
    struct Delivered {
        int8_t masterLine, slaveLine;
        uint16_t ss, sp;   // the frame's place: the handler runs while SP <= sp
    };
    std::vector<Delivered> delivered;
    Nanos deadline = kNever;    // a call from host code that runs past this is stopped
    uint16_t startSs = 0;
    // SP below the floor (in SS as it started) is a stack that ran away into
    // the program's image, when it came down to it through the watched
    // stretch above (floor < SP < stackWatch).  One that got there without
    // passing it was put there by the program: a stack of its own inside its
    // image, which then has no floor.
    uint16_t stackFloor = 0;
    uint16_t stackWatch = 0;
    bool stackNear = false;
};

constexpr uint64_t kNoRep = ~uint64_t(0);

// Puts back the prefix bytes the code check showed the library otherwise.
inline void RestorePatches(Cpu::Level& l) {
    for (unsigned k = 0; k < l.patches; ++k) l.memory[l.patchAt[k]] = l.patchByte[k];
    l.patches = 0;
}

std::unique_ptr<Cpu::Level> NewLevel(Cpu& cpu);
// Chooses the level's code check: with or without the trace.
void ArmTrace(Cpu::Level& l);

}  // namespace pc98
