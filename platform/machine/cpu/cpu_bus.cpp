// The library's callbacks: memory on the board's own array (plane windows
// through the charger, as host-compiled programs reach them), ports through
// the board's port paths with their cost, the code check before every
// instruction, and the interrupt callback.  Nothing here lets a C++
// exception into the library's frames.
#include <x86emu.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/machine/board.h"
#include "platform/machine/cpu/cpu_decode.h"
#include "platform/machine/cpu/cpu_level.h"
#include "platform/machine/cpu/cpu_trace.h"

namespace pc98 {

namespace {

constexpr std::array<uint8_t, 256> kOpcodeMarks = [] {
    std::array<uint8_t, 256> t{};
    for (uint8_t p : {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3}) t[p] = kOpPrefix;
    for (uint8_t p : {0xFB, 0x9D, 0xCF}) t[p] = kOpFlags;
    t[0x00] = kOpZero;
    t[0xD4] = kOpDivide;
    t[0xF7] = kOpDivide;
    for (uint8_t p : {0x8E, 0x17, 0x0F, 0x62}) t[p] = kOpSpecial;
    return t;
}();

// The divide errors the library would compute on the host, where they trap
// the whole process: AAM 0, and IDIV of the most negative dividend (no
// divisor of the operand's width gives a quotient that fits, so the 386
// raises the error whatever the operand).
bool TrapsTheHost(const x86emu_t* e, const uint8_t* op, bool operand32) {
    if (op[0] == 0xD4) return op[1] == 0;
    if (op[0] != 0xF7 || ((op[1] >> 3) & 7) != 7) return false;
    if (operand32) return e->x86.R_EDX == 0x80000000u && e->x86.R_EAX == 0;
    return e->x86.R_DX == 0x8000 && e->x86.R_AX == 0;
}

bool IsCompareString(uint8_t op) { return op == 0xA6 || op == 0xA7 || op == 0xAE || op == 0xAF; }

bool IsStringOp(uint8_t op) { return (op >= 0xA4 && op <= 0xA7) || (op >= 0xAA && op <= 0xAF) || (op >= 0x6C && op <= 0x6F); }

// POP SS, or MOV SS with its ModR/M byte's register field 2.
bool LoadsSs(const uint8_t* op) { return op[0] == 0x17 || (op[0] == 0x8E && ((op[1] >> 3) & 7) == 2); }

// Nothing is taken between an instruction that loads SS and the next (which
// sets SP to match): neither a hardware interrupt nor the single-step trap.
void HoldAfterStackLoad(x86emu_t* e, Cpu::Level& l) { l.interruptHold = l.trapHold = e->x86.R_TSC + 1; }

constexpr uint64_t kRealModeEnd = 0x10FFF0;  // FFFF:FFFF and one


}  // namespace

// The callbacks guest code reaches at every access and instruction run
// millions of times a second; a fuzzing build learns nothing from their
// few branches, and tracing them would cost most of its time.
#if defined(__clang__)
#define NZ_HOT_CALLBACK __attribute__((no_sanitize("coverage")))
#else
#define NZ_HOT_CALLBACK
#endif

struct CpuCallbacks {
    static Cpu::Level& L(x86emu_t* e) { return *static_cast<Cpu::Level*>(e->_private); }

    // The flags word that POPF (9Dh) or IRET (CFh) is about to take from the stack.
    static uint16_t PoppedFlags(const Cpu& cpu, const x86emu_t* e, uint8_t op) {
        const uint16_t at = uint16_t(e->x86.R_SP + (op == 0xCF ? 4 : 0));
        const uint8_t* mem = cpu.board_.mem.data();
        return uint16_t(mem[e->x86.R_SS_BASE + at] | mem[e->x86.R_SS_BASE + uint16_t(at + 1)] << 8);
    }

    // Every access of guest code, instruction fetches included: plain
    // memory below the plane windows inline, the rest byte by byte through
    // the board (the charger counts each byte as the host path does).
    NZ_HOT_CALLBACK static unsigned Memory(x86emu_t* e, u32 addr, u32* val, unsigned type) {
        Cpu::Level& l = L(e);
        if (addr < plane::kLowWindow - 4 && !(e->x86.intr_type & INTR_TYPE_FAULT)) [[likely]] {
            uint8_t* p = l.memory + addr;
            switch (type) {
            case X86EMU_MEMIO_X | X86EMU_MEMIO_8:
            case X86EMU_MEMIO_R | X86EMU_MEMIO_8:
            case X86EMU_MEMIO_R | X86EMU_MEMIO_8_NOPERM: *val = p[0]; return 0;
            case X86EMU_MEMIO_X | X86EMU_MEMIO_16:
            case X86EMU_MEMIO_R | X86EMU_MEMIO_16: *val = uint32_t(p[0] | p[1] << 8); return 0;
            case X86EMU_MEMIO_X | X86EMU_MEMIO_32:
            case X86EMU_MEMIO_R | X86EMU_MEMIO_32: {
                uint32_t v;
                std::memcpy(&v, p, 4);
                *val = v;
                return 0;
            }
            case X86EMU_MEMIO_W | X86EMU_MEMIO_8:
            case X86EMU_MEMIO_W | X86EMU_MEMIO_8_NOPERM: p[0] = uint8_t(*val); return 0;
            case X86EMU_MEMIO_W | X86EMU_MEMIO_16:
                p[0] = uint8_t(*val);
                p[1] = uint8_t(*val >> 8);
                return 0;
            case X86EMU_MEMIO_W | X86EMU_MEMIO_32: {
                uint32_t v = *val;
                std::memcpy(p, &v, 4);
                return 0;
            }
            default: break;
            }
        }
        return Bus(e, l, addr, val, type);
    }

    [[gnu::noinline]] static unsigned Bus(x86emu_t* e, Cpu::Level& l, u32 addr, u32* val, unsigned type) {
        Machine::Impl& b = l.cpu->board_;
        const unsigned kind = type & ~0xFFu;
        const unsigned size = type & 0xFFu;
        if (kind >= X86EMU_MEMIO_I) {
            if (e->x86.intr_type & INTR_TYPE_FAULT) {
                *val = 0xFFFFFFFFu;
                return 0;
            }
            return Port(e, l, addr, val, kind, size);
        }
        const unsigned bytes = size == X86EMU_MEMIO_32 ? 4 : size == X86EMU_MEMIO_16 ? 2 : 1;
        // An access past the last byte real mode reaches (FFFF:FFFF) went
        // past its segment's limit, wrapping the 32-bit offset round, where
        // the library's limit check sees none.
        if (uint64_t(addr) + bytes > kRealModeEnd && !(e->x86.intr_type & INTR_TYPE_FAULT))
            x86emu_intr_raise(e, 0x0D, INTR_TYPE_FAULT | INTR_MODE_RESTART | INTR_MODE_ERRCODE, 0);
        // The instruction faults: what it would still read or write (the
        // library goes on to the end of it, and of every repetition of a
        // REP) is left undone, as the processor stops at the access.
        if (e->x86.intr_type & INTR_TYPE_FAULT) {
            if (!l.faultAccessSeen) {
                l.faultAccessSeen = true;
                l.faultLinear = addr;
            }
            *val = 0;
            return 0;
        }
        if (kind == X86EMU_MEMIO_W) {
            for (unsigned i = 0; i < bytes; ++i) b.write8(addr + i, uint8_t(*val >> (8 * i)));
            return 0;
        }
        uint32_t v = 0;
        for (unsigned i = 0; i < bytes; ++i) v |= uint32_t(b.read8(addr + i)) << (8 * i);
        *val = v;
        return 0;
    }

    // A word or double word access is two or four byte accesses on the
    // 8-bit bus, each with its cost.
    static unsigned Port(x86emu_t* e, Cpu::Level& l, u32 port, u32* val, unsigned kind, unsigned size) {
        Cpu& cpu = *l.cpu;
        Machine::Impl& b = cpu.board_;
        const unsigned bytes = size == X86EMU_MEMIO_32 ? 4 : size == X86EMU_MEMIO_16 ? 2 : 1;
        if (l.error) {
            if (kind == X86EMU_MEMIO_I) *val = 0xFFFFFFFFu;
            return 0;
        }
        try {
            cpu.syncTime(l);
            if (kind == X86EMU_MEMIO_O) {
                for (unsigned i = 0; i < bytes; ++i) b.portWrite(uint16_t(port + i), uint8_t(*val >> (8 * i)));
            } else {
                uint32_t v = 0;
                for (unsigned i = 0; i < bytes; ++i) v |= uint32_t(b.portRead(uint16_t(port + i))) << (8 * i);
                *val = v;
            }
            if (cpu.traceLeft_) cpu.traceLine(TracePort(kind == X86EMU_MEMIO_O, uint16_t(port), bytes, *val));
        } catch (...) {
            l.error = std::current_exception();
            x86emu_stop(e);
            return 0;
        }
        // A request the access made deliverable is taken after this instruction.
        if ((e->x86.R_FLG & Regs::kInterrupt) && b.requestWaiting()) e->max_instr = std::min<u64>(e->max_instr, e->x86.R_TSC + 1);
        return 0;
    }

    static int Code(x86emu_t* e) {
        Cpu::Level& l = L(e);
        if (l.settle) [[unlikely]] Settle(e, l);
        const uint32_t linear = e->x86.R_CS_BASE + e->x86.R_EIP;
        if (linear >= kMemorySize - 16) return Stop(l, Cpu::Level::Stop::NoCode, linear);
        if (e->x86.R_SP < l.stackWatch) [[unlikely]] {
            // Near or below the program's image (SP 0 is the last RET of a
            // .COM, which pops the word at FFFEh).
            const uint16_t sp = uint16_t(e->x86.R_SP);
            if (sp != 0 && e->x86.R_SS == l.startSs) {
                if (sp > l.stackFloor) {
                    l.stackNear = true;
                } else if (sp < l.stackFloor) {
                    if (l.stackNear) return Stop(l, Cpu::Level::Stop::Stack, linear);
                    l.stackFloor = l.stackWatch = 0;
                }
            }
        }
        const uint8_t marks = l.map[linear] | kOpcodeMarks[l.memory[linear]];
        if (!marks) return 0;
        return Marked(e, l, linear, marks);
    }

    // A REP string instruction with ECX (67h) that would go past its
    // segment's limit: the library would do every repetition in one go (4
    // billion of them, at most) before its fault.  It is given only those
    // that stay inside; the run loop then raises the fault with ECX at the
    // repetitions left, as the processor stops at the access.  *count:
    // the repetitions it will do.
    static int StopAtTheLimit(x86emu_t* e, Cpu::Level& l, const uint8_t* code, unsigned opAt, uint32_t linear,
                              uint32_t* count) {
        const uint8_t op = code[opAt];
        const Decoded d = DecodeInstruction(CodeBytes(e, l.cpu->board_.mem.data(), e->x86.R_EIP).b);
        const uint32_t size = (op & 1) == 0 ? 1 : d.operand32 ? 4 : 2;
        const bool down = (e->x86.R_FLG & 0x400) != 0;
        auto within = [&](uint32_t offset) -> uint64_t {
            if (offset > 0x10000 - size) return 0;
            return down ? offset / size + 1 : (0x10000 - size - offset) / size + 1;
        };
        // Which registers the instruction steps: source DS:ESI (or its
        // override), destination ES:EDI.
        const bool source = op == 0xA4 || op == 0xA5 || op == 0xA6 || op == 0xA7 || op == 0xAC || op == 0xAD ||
                            op == 0x6E || op == 0x6F;
        const bool destination = !(op == 0xAC || op == 0xAD || op == 0x6E || op == 0x6F);
        const int sourceSegment = d.segment >= 0 ? d.segment : R_DS_INDEX;
        uint64_t fits = *count;
        uint8_t number = 13;
        if (source && within(e->x86.R_ESI) < fits) {
            fits = within(e->x86.R_ESI);
            number = sourceSegment == R_SS_INDEX ? 12 : 13;
        }
        if (destination && within(e->x86.R_EDI) < fits) {
            fits = within(e->x86.R_EDI);
            number = 13;
        }
        if (fits >= *count) return 0;
        const FarPtr here{uint16_t(e->x86.R_EIP), e->x86.R_CS};
        if (fits == 0) return Raise(l, number, here, linear);
        l.clampLeft = *count - uint32_t(fits);
        l.clampFault = number;
        l.clampAt = here;
        l.clampCompare = IsCompareString(op);
        e->x86.R_ECX = uint32_t(fits);
        e->max_instr = std::min<u64>(e->max_instr, e->x86.R_TSC + 1);
        // A compare that stops early is charged by what it did, counted
        // against the count it had.
        if (!l.clampCompare) *count = uint32_t(fits);
        return 0;
    }

    // A processor exception the code check raises before the instruction:
    // the program is stopped, as for one the library raises.
    static int Raise(Cpu::Level& l, uint8_t number, FarPtr at, uint32_t linear) {
        l.faultNumber = number;
        l.faultAt = at;
        return Stop(l, Cpu::Level::Stop::Fault, linear);
    }

    // What the last instruction left to look at once it ran: the
    // repetitions a REPE/REPNE compare did, the prefixes shown otherwise.
    static void Settle(x86emu_t* e, Cpu::Level& l) {
        if (l.repBefore != kNoRep) {
            const uint32_t done = l.repBefore - (l.repWide ? e->x86.R_ECX : e->x86.R_CX);
            if (done > 1) l.repExtra += done - 1;
            l.repBefore = kNoRep;
        }
        RestorePatches(l);
        l.settle = false;
    }

    static int CodeTraced(x86emu_t* e) {
        Cpu::Level& l = L(e);
        Cpu& cpu = *l.cpu;
        if (cpu.traceLeft_) {
            cpu.traceLine(TraceInstruction(e, cpu.board_.mem.data(), kMemorySize));
            if (--cpu.traceLeft_ == 0) {
                cpu.traceLine(TraceEnd());
                for (auto& level : cpu.levels_) ArmTrace(*level);
            }
        }
        return Code(e);
    }

    static int Stop(Cpu::Level& l, Cpu::Level::Stop why, uint32_t linear) {
        l.stop = why;
        l.stopLinear = linear;
        return 1;
    }

    // Instructions whose effect the run loop must see at once: a load of SS
    // holds off what would come between it and the next instruction; one
    // that can set PE in CR0 (MOV CR0, LMSW) ends the slice, so that
    // nothing runs in protected mode.  BOUND, which the library does not
    // know, the run loop carries out.
    static int Special(x86emu_t* e, Cpu::Level& l, const uint8_t* op, uint32_t linear) {
        if (LoadsSs(op)) {
            HoldAfterStackLoad(e, l);
        } else if (op[0] == 0x0F) {
            const unsigned reg = (op[2] >> 3) & 7;
            if ((op[1] == 0x22 && reg == 0) || (op[1] == 0x01 && reg == 6))
                e->max_instr = std::min<u64>(e->max_instr, e->x86.R_TSC + 1);
        } else if (op[0] == 0x62) {
            return Stop(l, Cpu::Level::Stop::BoundRange, linear);
        }
        return 0;
    }

    // An instruction of many prefixes, LOCK, 67h or a repeated 66h: its
    // length counts (more than 15 bytes is refused), LOCK must stand before
    // a read-modify-write of memory, a 32-bit offset must lie within the
    // segment's limit, and a repeated size prefix selects 32
    // bits as one does, where the library toggles at each: one of an even
    // number of them is shown to the library as LOCK (which it ignores)
    // while it runs the instruction, and put back at the next look.
    static int LookCloser(x86emu_t* e, Cpu::Level& l, uint32_t linear, unsigned operandPrefixes,
                          unsigned addressPrefixes) {
        uint8_t* mem = l.cpu->board_.mem.data();
        const CodeBytes code(e, mem, e->x86.R_EIP);
        const Decoded d = DecodeInstruction(code.b);
        if (d.length > kMaxInstruction) return Stop(l, Cpu::Level::Stop::TooLong, linear);
        const FarPtr here{uint16_t(e->x86.R_EIP), e->x86.R_CS};
        if (d.lock && !Lockable(code.b, d)) return Raise(l, 6, here, linear);
        // A 32-bit offset past FFFFh is past the limit; one that wraps round
        // 4 GiB the library's own check misses, so all are refused here
        // (LEA takes no memory).
        const uint8_t op = code.b[d.prefixes], modrm = code.b[d.prefixes + d.opcodeBytes];
        if (d.address32 && d.modrm && (modrm >> 6) != 3 && !(d.opcodeBytes == 1 && op == 0x8D)) {
            int segment = 0;
            if (MemoryOffset(e, code.b, d, &segment) > 0xFFFF)
                return Raise(l, segment == R_SS_INDEX ? 12 : 13, here, linear);
        }
        for (uint8_t prefix : {uint8_t(0x66), uint8_t(0x67)}) {
            const unsigned n = prefix == 0x66 ? operandPrefixes : addressPrefixes;
            if (n < 2 || n % 2 != 0) continue;
            for (unsigned k = 0; k < d.prefixes; ++k) {
                if (code.b[k] != prefix) continue;
                const uint32_t at = (e->x86.R_CS_BASE + uint16_t(e->x86.R_EIP + k)) % kMemorySize;
                l.patchAt[l.patches] = at;
                l.patchByte[l.patches++] = mem[at];
                mem[at] = 0xF0;
                l.settle = true;
                break;
            }
        }
        return 0;
    }

    static int Marked(x86emu_t* e, Cpu::Level& l, uint32_t linear, uint8_t marks) {
        Cpu& cpu = *l.cpu;
        if (marks & kMapBound) return Stop(l, Cpu::Level::Stop::Bound, linear);
        if (marks & kMapReturn) return Stop(l, l.returns ? Cpu::Level::Stop::Return : Cpu::Level::Stop::NoCode, linear);
        if (marks & kMapNoCode) return Stop(l, Cpu::Level::Stop::NoCode, linear);
        // The instruction's bytes as the processor fetches them: IP wraps
        // within the code segment, so past CS:FFFFh come those at CS:0000.
        uint8_t bytes[kMaxInstruction + 1];
        const uint8_t* code = cpu.board_.mem.data() + linear;
        if (uint16_t(e->x86.R_EIP) > 0xFFFF - kMaxInstruction) [[unlikely]] {
            const uint32_t base = e->x86.R_CS_BASE;
            for (unsigned k = 0; k < sizeof bytes; ++k)
                bytes[k] = cpu.board_.mem[(base + uint16_t(e->x86.R_EIP + k)) % kMemorySize];
            code = bytes;
        }
        if (marks & kOpPrefix) {
            bool rep = false, wide = false, lock = false;
            unsigned operandPrefixes = 0, addressPrefixes = 0;
            unsigned i = 0;
            for (; i < kMaxInstruction && (kOpcodeMarks[code[i]] & kOpPrefix); ++i) {
                if (code[i] == 0xF2 || code[i] == 0xF3) rep = true;
                if (code[i] == 0xF0) lock = true;
                if (code[i] == 0x67) wide = true, ++addressPrefixes;
                if (code[i] == 0x66) ++operandPrefixes;
            }
            // The processor refuses an instruction longer than 15 bytes
            // (and the library's instruction buffer would overflow).
            if (i == kMaxInstruction) return Stop(l, Cpu::Level::Stop::TooLong, linear);
            if (i >= 4 || lock || wide || operandPrefixes > 1) [[unlikely]] {
                if (int stop = LookCloser(e, l, linear, operandPrefixes, addressPrefixes)) return stop;
            }
            if ((kOpcodeMarks[code[i]] & kOpDivide) && TrapsTheHost(e, code + i, operandPrefixes > 0))
                return Stop(l, Cpu::Level::Stop::DivideError, linear);
            if (rep && IsStringOp(code[i])) {
                uint32_t count = wide ? e->x86.R_ECX : e->x86.R_CX;
                if (wide && count > 1) {
                    if (int stop = StopAtTheLimit(e, l, code, i, linear, &count)) return stop;
                }
                if (IsCompareString(code[i])) {
                    // REPE/REPNE may stop early: the repetitions done are
                    // counted at the next instruction.
                    l.settle = true;
                    l.repWide = wide;
                    l.repBefore = count;
                } else if (count > 1) {
                    l.repExtra += count - 1;
                }
            } else if (kOpcodeMarks[code[i]] & kOpSpecial) {
                if (int stop = Special(e, l, code + i, linear)) return stop;
            }
        } else if (marks & kOpSpecial) {
            if (int stop = Special(e, l, code, linear)) return stop;
        } else if (marks & kOpDivide) {
            if (TrapsTheHost(e, code, false)) return Stop(l, Cpu::Level::Stop::DivideError, linear);
        } else if (marks & kOpZero) {
            // Sixteen zero bytes are no code anyone wrote: the processor has
            // run into empty memory (a vector into a freed block, say).
            static const uint8_t kZeros[16] = {};
            if (std::memcmp(code, kZeros, sizeof kZeros) == 0) return Stop(l, Cpu::Level::Stop::Empty, linear);
        } else if (marks & kOpFlags) {
            // STI with IF clear: the boundary after it takes no interrupt.
            if (code[0] == 0xFB && !(e->x86.R_FLG & Regs::kInterrupt)) l.interruptHold = e->x86.R_TSC + 1;
            // POPF or IRET that sets TF: the slice ends after it, so that
            // stepping starts with the next instruction.
            if (code[0] != 0xFB && (PoppedFlags(cpu, e, code[0]) & Regs::kTrap))
                e->max_instr = std::min<u64>(e->max_instr, e->x86.R_TSC + 1);
            if (cpu.board_.requestWaiting()) {
                // After STI the processor takes interrupts one instruction later.
                const u64 end = e->x86.R_TSC + (code[0] == 0xFB ? 2 : 1);
                e->max_instr = std::min<u64>(e->max_instr, end);
            }
        }
        return 0;
    }

    static int Interrupt(x86emu_t* e, u8 number, unsigned type) {
        Cpu::Level& l = L(e);
        // A processor exception (a division by zero raises one too) goes to
        // a handler of guest code that a program installed; where only the
        // system's bare IRET waits it would come back for ever: a fault.
        const bool exception = (type & INTR_TYPE_FAULT) || (type & INTR_MODE_RESTART);
        if (exception && (type & INTR_TYPE_FAULT || l.cpu->board_.bindings.count(l.cpu->board_.vector(number).linear()))) {
            l.stop = Cpu::Level::Stop::Fault;
            // Past the limit of SS the processor raises the stack fault.
            if (number == 0x0D && l.faultAccessSeen &&
                StackAccess(e, CodeBytes(e, l.cpu->board_.mem.data(), e->x86.saved_eip).b, l.faultLinear))
                number = 0x0C;
            l.faultAccessSeen = false;
            l.faultNumber = number;
            l.faultAt = FarPtr{uint16_t(e->x86.saved_eip), e->x86.saved_cs};
            x86emu_stop(e);
            return 1;
        }
        // Counted as the host's own INT n calls are (the host watches
        // programs that poll the mouse).
        ++l.cpu->board_.softCounts[number];
        if (l.cpu->traceLeft_) l.cpu->traceLine(TraceSoftInterrupt(number, e->x86.R_AX));
        l.interrupted = true;
        return 0;  // through the vector table
    }
};

std::unique_ptr<Cpu::Level> NewLevel(Cpu& cpu) {
    auto l = std::make_unique<Cpu::Level>();
    l->cpu = &cpu;
    x86emu_t* e = x86emu_new(X86EMU_PERM_RWX, 0);
    // Ports go through our handler, never the library's permission map and
    // counters: 576 KiB a level that a program nesting deep would multiply.
    std::free(e->io.map);
    std::free(e->io.stats_i);
    std::free(e->io.stats_o);
    e->io.map = nullptr;
    e->io.stats_i = e->io.stats_o = nullptr;
    e->_private = l.get();
    x86emu_set_memio_handler(e, CpuCallbacks::Memory);
    x86emu_set_intr_handler(e, CpuCallbacks::Interrupt);
    x86emu_set_code_handler(e, CpuCallbacks::Code);
    l->emu = e;
    return l;
}

void ArmTrace(Cpu::Level& l) {
    x86emu_set_code_handler(l.emu, l.cpu->tracing() ? CpuCallbacks::CodeTraced : CpuCallbacks::Code);
}

}  // namespace pc98
