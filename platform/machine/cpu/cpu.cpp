// The processor's run loop: slices of guest instructions between events,
// hardware interrupts at their boundaries, host handlers reached from guest
// code, and calls from host code into guest code.
#include "platform/machine/cpu/cpu.h"

#include <x86emu.h>

#include <algorithm>
#include <exception>

#include "platform/machine/board.h"
#include "platform/machine/cpu/cpu_decode.h"
#include "platform/machine/cpu/cpu_level.h"
#include "platform/machine/cpu/cpu_trace.h"

namespace pc98 {

namespace {

// A stack that runs away comes down in steps smaller than this (pushes,
// calls, frames of locals), so it is seen in the stretch this long above
// the image before it reaches the image.
constexpr uint32_t kStackWatch = 1024;
constexpr uint32_t kNoCodeRanges[][2] = {{0xA0000, 0xD0000}, {0xE0000, kMemorySize}};

}  // namespace

Cpu::Cpu(Machine::Impl& board) : board_(board) { setModel(model_); }

Cpu::~Cpu() {
    for (auto& l : levels_)
        if (l->emu) x86emu_done(l->emu);
}

void Cpu::setModel(const CpuModel& m) {
    model_ = m;
    picosPerInstruction_ = uint64_t(m.cyclesPerInstructionTenths()) * 100'000 / std::max<uint32_t>(m.mhz, 1);
}

void Cpu::ensureMap() {
    if (!map_.empty()) return;
    map_.assign(kMemorySize, 0);
    for (const auto& r : kNoCodeRanges)
        for (uint32_t a = r[0]; a < r[1]; ++a) map_[a] |= kMapNoCode;
    map_[kReturnTrap.linear()] |= kMapReturn;
    for (const auto& [linear, binding] : board_.bindings)
        if (linear < kMemorySize) map_[linear] |= kMapBound;
}

void Cpu::noteBound(uint32_t linear) {
    if (!map_.empty() && linear < kMemorySize) map_[linear] |= kMapBound;
}

void Cpu::noteUnbound(uint32_t linear) {
    if (!map_.empty() && linear < kMemorySize) map_[linear] &= uint8_t(~kMapBound);
}

void Cpu::setTrace(std::function<void(const std::string&)> sink, uint64_t count) {
    traceSink_ = std::move(sink);
    traceLeft_ = traceSink_ ? count : 0;
    for (auto& l : levels_) ArmTrace(*l);
}

void Cpu::traceLine(const std::string& s) {
    if (traceSink_) traceSink_(s);
}

// ---- levels ----------------------------------------------------------------

Cpu::Level& Cpu::enter() {
    ensureMap();
    if (levels_.size() <= size_t(depth_)) levels_.push_back(NewLevel(*this));
    Level& l = *levels_[size_t(depth_)];
    l.memory = board_.mem.data();
    l.map = map_.data();
    ++depth_;
    ArmTrace(l);
    l.savedIf = board_.interruptFlag;
    board_.interruptFlag = false;  // hardware interrupts wait for an instruction boundary
    l.chargedTsc = l.emu->x86.R_TSC;
    l.repExtra = 0;
    l.settle = false;
    l.repBefore = kNoRep;
    l.clampLeft = 0;
    l.error = nullptr;
    l.stop = Level::Stop::None;
    l.delivered.clear();
    l.interruptHold = l.trapHold = ~uint64_t(0);
    return l;
}

void Cpu::leaveLevel() {
    Level& l = *levels_[size_t(depth_ - 1)];
    RestorePatches(l);
    syncTime(l);
    if (std::uncaught_exceptions()) {
        const x86emu_s* e = l.emu;
        for (const Level::Delivered& d : l.delivered) {
            if (d.ss == e->x86.R_SS && e->x86.R_SP > d.sp) continue;  // that handler had returned
            board_.endInService(d.masterLine, d.slaveLine);
        }
    }
    board_.interruptFlag = l.savedIf;
    --depth_;
}

namespace {
struct LevelGuard {
    Cpu& cpu;
    ~LevelGuard() { cpu.leaveLevel(); }
};
}  // namespace


void Cpu::freshRegs(x86emu_s* e, const Regs& r) {
    // The processor in real mode as it comes out of reset, whatever code
    // run before left in it (protected mode, a moved interrupt table).
    for (u32& cr : e->x86.crx) cr = 0;
    e->x86.R_IDT_BASE = e->x86.R_GDT_BASE = 0;
    e->x86.R_IDT_LIMIT = e->x86.R_GDT_LIMIT = 0xFFFF;
    for (int i = 0; i < 6; ++i) {
        e->x86.seg[i].limit = 0xFFFF;
        e->x86.seg[i].acc = i == R_CS_INDEX ? 0x9B : 0x93;
    }
    e->x86.R_EAX = e->x86.R_EBX = e->x86.R_ECX = e->x86.R_EDX = 0;
    e->x86.R_ESI = e->x86.R_EDI = e->x86.R_EBP = 0;
    loadRegs(e, r);
    x86emu_set_seg_register(e, e->x86.R_FS_SEL, 0);
    x86emu_set_seg_register(e, e->x86.R_GS_SEL, 0);
}

void Cpu::loadRegs(x86emu_s* e, const Regs& r) {
    e->x86.R_AX = r.ax;
    e->x86.R_BX = r.bx;
    e->x86.R_CX = r.cx;
    e->x86.R_DX = r.dx;
    e->x86.R_SI = r.si;
    e->x86.R_DI = r.di;
    e->x86.R_BP = r.bp;
    x86emu_set_seg_register(e, e->x86.R_DS_SEL, r.ds);
    x86emu_set_seg_register(e, e->x86.R_ES_SEL, r.es);
}

void Cpu::storeRegs(x86emu_s* e, Regs& r) const {
    r.ax = e->x86.R_AX;
    r.bx = e->x86.R_BX;
    r.cx = e->x86.R_CX;
    r.dx = e->x86.R_DX;
    r.si = e->x86.R_SI;
    r.di = e->x86.R_DI;
    r.bp = e->x86.R_BP;
    r.ds = e->x86.R_DS;
    r.es = e->x86.R_ES;
    r.flags = uint16_t(e->x86.R_FLG);
}

void Cpu::push16(x86emu_s* e, uint16_t v) {
    e->x86.R_SP = uint16_t(e->x86.R_SP - 2);
    uint32_t at = e->x86.R_SS_BASE + e->x86.R_SP;
    board_.write8(at, uint8_t(v));
    board_.write8(e->x86.R_SS_BASE + uint16_t(e->x86.R_SP + 1), uint8_t(v >> 8));
}

uint16_t Cpu::pop16(x86emu_s* e) {
    uint32_t at = e->x86.R_SS_BASE + e->x86.R_SP;
    uint16_t v = uint16_t(board_.read8(at) | board_.read8(e->x86.R_SS_BASE + uint16_t(e->x86.R_SP + 1)) << 8);
    e->x86.R_SP = uint16_t(e->x86.R_SP + 2);
    return v;
}

static void SetCodeAddress(x86emu_s* e, FarPtr at) {
    x86emu_set_seg_register(e, e->x86.R_CS_SEL, at.seg);
    e->x86.R_EIP = at.off;
}

// ---- entries from host code ---------------------------------------------------

void Cpu::call(FarPtr target, Regs& r) {
    // Guest code called from a host handler that guest code called runs on
    // that guest's stack, as it would on the real machine; otherwise on ours.
    FarPtr stack = hostStack_;
    if (depth_ > 0) {
        const x86emu_s* outer = levels_[size_t(depth_ - 1)]->emu;
        stack = FarPtr{uint16_t(outer->x86.R_SP), outer->x86.R_SS};
    }
    Level& l = enter();
    LevelGuard guard{*this};
    x86emu_s* e = l.emu;
    x86emu_set_seg_register(e, e->x86.R_SS_SEL, stack.seg);
    e->x86.R_ESP = stack.off;
    freshRegs(e, r);
    const uint16_t pushed = uint16_t((r.flags & Regs::kKeptFlags) | Regs::kAlwaysSet);
    push16(e, pushed);
    push16(e, kReturnTrap.seg);
    push16(e, kReturnTrap.off);
    e->x86.R_FLG = (pushed & ~(Regs::kInterrupt | Regs::kTrap)) | (l.savedIf ? Regs::kInterrupt : 0);
    SetCodeAddress(e, target);
    l.returns = true;
    l.stackFloor = l.stackWatch = 0;
    l.deadline = callLimit_ ? board_.now + callLimit_ : kNever;
    run(l);
    storeRegs(e, r);
}

void Cpu::start(const GuestStart& s) {
    Level& l = enter();
    LevelGuard guard{*this};
    x86emu_s* e = l.emu;
    freshRegs(e, s.regs);
    x86emu_set_seg_register(e, e->x86.R_SS_SEL, s.ss);
    e->x86.R_ESP = s.sp;
    e->x86.R_FLG = (s.regs.flags & Regs::kKeptFlags) | Regs::kAlwaysSet;
    SetCodeAddress(e, MakeFar(s.cs, s.ip));
    l.returns = false;
    l.deadline = kNever;
    l.startSs = s.ss;
    l.stackFloor = s.stackFloor;
    l.stackWatch = s.stackFloor ? uint16_t(std::min<uint32_t>(0xFFFFu, s.stackFloor + kStackWatch)) : 0;
    // A stack that starts inside that stretch (a small block) has not come
    // down to it yet: the stretch begins below where SP starts.
    if (s.sp != 0 && s.sp < l.stackWatch) l.stackWatch = s.sp;
    l.stackNear = false;
    run(l);
}

// ---- the run loop -------------------------------------------------------------

void Cpu::syncTime(Level& l) {
    const uint64_t tsc = l.emu->x86.R_TSC;
    const uint64_t executed = tsc - l.chargedTsc;
    instructions_ += executed;
    const uint64_t picos = (executed + l.repExtra) * picosPerInstruction_ + picosCarry_;
    l.chargedTsc = tsc;
    l.repExtra = 0;
    board_.now += picos / 1000;
    picosCarry_ = picos % 1000;
}

void Cpu::fault(Level& l, FaultKind kind, FarPtr at, uint8_t exception) {
    syncTime(l);
    throw GuestFault{kind, at, exception};
}

void Cpu::run(Level& l) {
    x86emu_s* e = l.emu;
    for (;;) {
        syncTime(l);
        if (e->x86.R_CR0 & 1) fault(l, FaultKind::ProtectedMode, FarPtr{uint16_t(e->x86.R_EIP), e->x86.R_CS});
        if (board_.now >= board_.nextEvent) board_.processDue();
        const bool held = e->x86.R_TSC == l.interruptHold;
        while (!held && (e->x86.R_FLG & Regs::kInterrupt) && interruptReady() && deliverInterrupt(l)) {
        }
        if (board_.now > l.deadline) fault(l, FaultKind::NotReturning, FarPtr{uint16_t(e->x86.R_EIP), e->x86.R_CS});

        uint64_t budget = kMaxSlice;
        if (board_.nextEvent != kNever && board_.nextEvent > board_.now) {
            const uint64_t gap = (board_.nextEvent - board_.now) * 1000 / picosPerInstruction_;
            budget = std::clamp<uint64_t>(gap, 1, kMaxSlice);
        }
        // TF as an instruction starts: one instruction, then the trap.
        const bool stepping = (e->x86.R_FLG & Regs::kTrap) != 0;
        if (stepping || held) budget = 1;
        const uint64_t startTsc = e->x86.R_TSC;
        e->max_instr = startTsc + budget;
        l.stop = Level::Stop::None;
        l.interrupted = false;
        x86emu_run(e, X86EMU_RUN_MAX_INSTR);
        RestorePatches(l);
        if (l.clampLeft) stopAtTheLimit(l);
        if (l.error) {
            syncTime(l);
            std::exception_ptr error = l.error;
            l.error = nullptr;
            std::rethrow_exception(error);
        }
        const bool stepped = stepping && e->x86.R_TSC != startTsc && e->x86.R_TSC != l.trapHold;
        const FarPtr here{uint16_t(e->x86.R_EIP), e->x86.R_CS};
        switch (l.stop) {
        case Level::Stop::None:
            if (e->x86.mode & _MODE_HALTED) halted(l);
            if (stepped) singleStep(l);
            break;
        case Level::Stop::Bound:
            // The trap of the instruction that led here comes first; its
            // handler's IRET comes back to the host handler.
            if (stepped) singleStep(l);
            else hostCall(l, l.stopLinear);
            break;
        case Level::Stop::Return:
            if (stepped) {
                singleStep(l);
                break;
            }
            return;
        case Level::Stop::NoCode:
            fault(l, FaultKind::NoCode, here);
        case Level::Stop::Empty:
            fault(l, FaultKind::EmptyMemory, here);
        case Level::Stop::Stack:
            fault(l, FaultKind::RunawayStack, here);
        case Level::Stop::TooLong:
            fault(l, FaultKind::TooLong, here);
        case Level::Stop::DivideError:
            raiseDivideError(l, here);
            break;
        case Level::Stop::BoundRange:
            bound(l);
            break;
        case Level::Stop::Fault:
            fault(l, ExceptionFault(l.faultNumber), l.faultAt, l.faultNumber);
        }
    }
}

void Cpu::hostCall(Level& l, uint32_t linear) {
    x86emu_s* e = l.emu;
    auto it = board_.bindings.find(linear);
    if (it == board_.bindings.end()) {
        noteUnbound(linear);  // a stale mark: run the code there
        return;
    }
    // Held while it runs: the handler may unbind itself.
    std::shared_ptr<Binding> b = it->second;
    Regs r;
    storeRegs(e, r);
    // The flags the handler sees and returns are those IRET will pop.
    const uint32_t ss = e->x86.R_SS_BASE;
    const uint16_t sp = uint16_t(e->x86.R_SP);
    r.flags = uint16_t(board_.read8(ss + uint16_t(sp + 4)) | board_.read8(ss + uint16_t(sp + 5)) << 8);
    if (traceLeft_) traceLine(TraceHostCall(FarPtr{uint16_t(e->x86.R_EIP), e->x86.R_CS}, r));
    syncTime(l);
    board_.interruptFlag = (e->x86.R_FLG & Regs::kInterrupt) != 0;
    board_.contexts.push_back({b->owner});
    b->handler(r);
    board_.contexts.pop_back();
    board_.interruptFlag = false;
    loadRegs(e, r);
    const uint16_t ip = pop16(e);
    const uint16_t cs = pop16(e);
    pop16(e);
    SetCodeAddress(e, MakeFar(cs, ip));
    e->x86.R_FLG = (e->x86.R_FLG & ~uint32_t(0xFFFF)) | (r.flags & Regs::kKeptFlags) | Regs::kAlwaysSet;
}

bool Cpu::interruptReady() const { return board_.requestWaiting() && board_.master.pendingLine() >= 0; }

// Takes the request the controllers pass on: a host handler runs at once,
// guest code gets the INT frame pushed as the processor does.  False when
// there is none after all.
bool Cpu::deliverInterrupt(Level& l) {
    x86emu_s* e = l.emu;
    int masterLine = -1, slaveLine = -1;
    const int v = board_.acknowledge(masterLine, slaveLine);
    if (v < 0) return false;
    board_.now += kHardInterruptCost;
    const FarPtr target = board_.vector(uint8_t(v));
    if (traceLeft_) traceLine(TraceHardInterrupt(v, target));
    if (board_.bindings.count(target.linear()) || target.isNull()) {
        // A host handler: served as from host code; the interrupted guest's
        // registers stay as they are.
        board_.serveInterrupt(uint8_t(v), masterLine, slaveLine);
        board_.interruptFlag = false;
        return true;
    }
    const uint16_t ss = e->x86.R_SS, sp = uint16_t(e->x86.R_SP);
    std::erase_if(l.delivered, [&](const Level::Delivered& d) { return d.ss == ss && sp > d.sp; });
    enterHandler(e, target);
    l.delivered.push_back({int8_t(masterLine), int8_t(slaveLine), ss, uint16_t(e->x86.R_SP)});
    return true;
}

// The single-step trap after an instruction that began with TF set: INT 1
// with the flags as the instruction left them, its handler run with TF and
// IF clear.  An instruction that entered a handler itself (INT n, an
// exception) cleared TF on the way in and is not followed by a trap, as on
// a 386: a debugger steps over INT n unless it emulates it.
void Cpu::singleStep(Level& l) {
    if (l.interrupted) return;
    const FarPtr target = board_.vector(1);
    if (target.isNull()) return;
    if (traceLeft_) traceLine(TraceSingleStep());
    enterHandler(l.emu, target);
}

// A divide error found before the instruction ran (one the library would
// trap the host on): as the processor raises it, a fault whose frame
// returns to the instruction, taken by the program's own handler; where
// only the system's bare IRET waits it would come back for ever.
void Cpu::raiseDivideError(Level& l, FarPtr at) {
    const FarPtr target = board_.vector(0);
    if (board_.bindings.count(target.linear()) || target.isNull()) fault(l, FaultKind::DivideError, at);
    enterHandler(l.emu, target);
}

// The end of a REP that was given only the repetitions inside its limit:
// the fault, with ECX at the repetitions left and IP at the instruction,
// unless a compare stopped before it on its own.
void Cpu::stopAtTheLimit(Level& l) {
    x86emu_s* e = l.emu;
    const uint32_t left = e->x86.R_ECX + l.clampLeft;
    const bool stoppedByItself = l.clampCompare && e->x86.R_ECX != 0;
    l.clampLeft = 0;
    e->x86.R_ECX = left;
    if (stoppedByItself) return;
    SetCodeAddress(e, l.clampAt);
    fault(l, ExceptionFault(l.clampFault), l.clampAt, l.clampFault);
}

// BOUND, which the library does not know: the register (signed) against
// the pair of bounds in memory; out of range it raises INT 5, a fault whose
// frame returns to the instruction, taken by the program's own handler as a
// divide error is.
void Cpu::bound(Level& l) {
    x86emu_s* e = l.emu;
    const FarPtr at{uint16_t(e->x86.R_EIP), e->x86.R_CS};
    const CodeBytes code(e, board_.mem.data(), e->x86.R_EIP);
    const Decoded d = DecodeInstruction(code.b);
    const uint8_t modrm = code.b[d.prefixes + 1];
    if (d.length > kMaxInstruction) fault(l, FaultKind::TooLong, at);
    if ((modrm >> 6) == 3) fault(l, FaultKind::InvalidOpcode, at);
    int segment = 0;
    const uint32_t offset = MemoryOffset(e, code.b, d, &segment);
    const unsigned size = d.operand32 ? 4 : 2;
    if (uint64_t(offset) + 2 * size - 1 > 0xFFFF)
        fault(l, segment == R_SS_INDEX ? FaultKind::StackFault : FaultKind::Protection, at);
    const uint32_t base = e->x86.seg[segment].base;
    auto read = [&](uint32_t from) {
        uint32_t v = 0;
        for (unsigned k = 0; k < size; ++k) v |= uint32_t(board_.read8(base + from + k)) << (8 * k);
        return size == 2 ? int32_t(int16_t(v)) : int32_t(v);
    };
    const uint32_t r = Registers32(e).r[(modrm >> 3) & 7];
    const int32_t value = size == 2 ? int32_t(int16_t(r)) : int32_t(r);
    if (value >= read(offset) && value <= read(offset + size)) {
        e->x86.R_EIP = uint16_t(e->x86.R_EIP + d.length);
        ++e->x86.R_TSC;  // counted as the instruction it is
        return;
    }
    const FarPtr target = board_.vector(5);
    if (board_.bindings.count(target.linear()) || target.isNull()) fault(l, FaultKind::BoundRange, at);
    enterHandler(e, target);
    l.interrupted = true;
}

// Enters an interrupt handler as the processor does: FLAGS, CS and IP
// pushed, TF and IF cleared.
void Cpu::enterHandler(x86emu_s* e, FarPtr target) {
    push16(e, uint16_t(e->x86.R_FLG));
    push16(e, e->x86.R_CS);
    push16(e, uint16_t(e->x86.R_EIP));
    e->x86.R_FLG &= ~(Regs::kInterrupt | Regs::kTrap);
    SetCodeAddress(e, target);
}

// HLT: the processor sleeps until an interrupt it takes; time runs on to
// the next event.
void Cpu::halted(Level& l) {
    x86emu_s* e = l.emu;
    const FarPtr at{uint16_t(e->x86.R_EIP - 1), e->x86.R_CS};
    if (!(e->x86.R_FLG & Regs::kInterrupt)) fault(l, FaultKind::HaltedInterruptsOff, at);
    while (!interruptReady()) {
        if (board_.nextEvent == kNever) fault(l, FaultKind::HaltedForever, at);
        // A call from host code sleeping past its limit is stopped as one
        // running past it would be (every line masked, say).
        if (board_.now > l.deadline) fault(l, FaultKind::NotReturning, at);
        board_.now = std::max(board_.now, board_.nextEvent);
        board_.processDue();
    }
}

}  // namespace pc98
