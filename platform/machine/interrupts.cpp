// Bindings of host code to far addresses, software and hardware interrupt
// delivery, and the program contexts handlers run in.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/machine/board.h"
#include "platform/machine/cpu/cpu.h"

namespace pc98 {

// Turns interrupts and far calls into runs of whatever answers at the target address: a bound host
// handler, or guest code on the processor. Software interrupts, far calls and hardware requests
// meet in runAt, which looks up the binding, limits the nesting and keeps the context stack in
// step. Hardware requests are taken only while the interrupt flag is set, and
// setInterruptFlag(true) drains them at once. Exceptions are an ordinary way out of a handler, so
// the dispatching levels put back depth, contexts and flag as they unwind.
std::string DispatchOverflow::describe() const {
    char b[120];
    std::snprintf(b, sizeof b, "interrupt handlers nested %d deep at %04X:%04X (a handler that calls itself?)",
                  depth, address.seg, address.off);
    return b;
}

// Four bytes a vector from linear 0, offset before segment, low byte first: vector 21h is read
// from 84h to 87h.
FarPtr Machine::Impl::vector(uint8_t n) const {
    const uint8_t* v = mem.data() + n * 4u;
    return FarPtr{uint16_t(v[0] | v[1] << 8), uint16_t(v[2] | v[3] << 8)};
}

void Machine::Impl::runAt(FarPtr target, Regs& r) {
    auto it = bindings.find(target.linear());
    // Tested before the depth is raised, so 256 levels can run and the next one throws with
    // nothing to undo here.
    if (dispatchDepth >= kMaxDispatchDepth) throw DispatchOverflow{target, dispatchDepth};
    if (it == bindings.end()) {
        // Nothing bound and no code there (a null vector, or one left
        // pointing into a freed block): a bare IRET.
        static const uint8_t kEmpty[16] = {};
        if (target.isNull() || std::memcmp(mem.data() + target.linear(), kEmpty, sizeof kEmpty) == 0) return;
        ++dispatchDepth;
        try {
            // No context is pushed on this path: context() stays what it was for the caller.
            cpu->call(target, r);
        } catch (...) {
            --dispatchDepth;
            throw;
        }
        --dispatchDepth;
        return;
    }
    // Held while it runs: the handler may unbind itself (a resident program
    // freeing its block).
    std::shared_ptr<Binding> b = it->second;
    // The size is kept because an exception may skip pops inside the handler; cutting back to it
    // drops those contexts too, where a single pop would not.
    const size_t outerContexts = contexts.size();
    contexts.push_back({b->owner});
    ++dispatchDepth;
    try {
        b->handler(r);
    } catch (...) {
        // Left without its IRET (a program ending, a runaway nesting).
        contexts.resize(outerContexts);
        --dispatchDepth;
        throw;
    }
    --dispatchDepth;
    contexts.pop_back();
}

// Returns the vector to run, or -1 when nothing is pending. The lines go back to the caller so
// that serveInterrupt can end them if the handler throws. For a slave request both controllers are
// acknowledged, then the cascade is synced to the slave's new state.
int Machine::Impl::acknowledge(int& masterLine, int& slaveLine) {
    masterLine = master.pendingLine();
    slaveLine = -1;
    if (masterLine < 0) return -1;
    if (masterLine == irq::kCascade) {
        slaveLine = slave.pendingLine();
        master.acknowledge(masterLine);
        slave.acknowledge(slaveLine);
        syncCascade();
        return slave.vectorFor(slaveLine);
    }
    master.acknowledge(masterLine);
    return master.vectorFor(masterLine);
}

void Machine::Impl::deliverPending() {
    while (interruptFlag) {
        int masterLine, slaveLine;
        int v = acknowledge(masterLine, slaveLine);
        if (v < 0) return;
        // Added to the clock directly: charge() could deliver another interrupt between this
        // acknowledgement and its handler. Events that fall due meanwhile are caught up after the
        // handler, and the next pass takes any request they raise.
        now += kHardInterruptCost;
        interruptFlag = false;
        try {
            serveInterrupt(uint8_t(v), masterLine, slaveLine);
        } catch (...) {
            interruptFlag = true;
            throw;
        }
        // The loop is entered only with the flag set, so true is the interrupted code's value,
        // whatever the handler left.
        interruptFlag = true;
        if (now >= nextEvent) processDue();
    }
}

// The handler starts with fresh registers. After a normal return nothing is ended here; that is
// left to the handler.
void Machine::Impl::serveInterrupt(uint8_t v, int masterLine, int slaveLine) {
    Regs r;
    if (interruptObserver) interruptObserver(v, false);
    try {
        runAt(vector(v), r);
    } catch (...) {
        // A handler that never returns leaves nothing in service behind
        // it, or its line and every lower one would stay blocked.
        endInService(masterLine, slaveLine);
        throw;
    }
    if (interruptObserver) interruptObserver(v, true);
}

// Keyed by linear address, so 1234:0005 and 1230:0045 name the same binding (12345h). Rebinding
// makes a new object, and a handler already running keeps the old one.
void Machine::bind(FarPtr address, HostHandler handler, uint16_t owner) {
    impl_->bindings[address.linear()] = std::make_shared<Binding>(Binding{std::move(handler), owner});
    impl_->cpu->noteBound(address.linear());
}

void Machine::unbindRange(uint32_t firstLinear, uint32_t endLinear) {
    auto& b = impl_->bindings;
    for (auto it = b.begin(); it != b.end();) {
        if (it->first >= firstLinear && it->first < endLinear) {
            impl_->cpu->noteUnbound(it->first);
            it = b.erase(it);
        } else {
            ++it;
        }
    }
}

bool Machine::isBound(FarPtr address) const { return impl_->bindings.count(address.linear()) != 0; }

FarPtr Machine::vector(uint8_t n) const { return impl_->vector(n); }

void Machine::setVector(uint8_t n, FarPtr value) {
    uint8_t* v = impl_->mem.data() + n * 4u;
    v[0] = uint8_t(value.off);
    v[1] = uint8_t(value.off >> 8);
    v[2] = uint8_t(value.seg);
    v[3] = uint8_t(value.seg >> 8);
}

uint64_t Machine::softInterruptCount(uint8_t n) const { return impl_->softCounts[n]; }

void Machine::softInterrupt(uint8_t n, Regs& r) {
    Impl& m = *impl_;
    ++m.softCounts[n];
    // Charged while the caller's flag still holds, so a hardware interrupt may be taken first; the
    // vector is read only afterwards.
    m.charge(kSoftInterruptCost);
    bool saved = m.interruptFlag;
    // The flags the handler sees are the caller's, as INT pushes them.
    r.flags = uint16_t(saved ? (r.flags | Regs::kInterrupt) : (r.flags & ~Regs::kInterrupt));
    m.interruptFlag = false;
    try {
        m.runAt(m.vector(n), r);
    } catch (...) {
        // Assigned directly, since setInterruptFlag would run pending handlers in the middle of
        // the unwinding.
        m.interruptFlag = saved;
        throw;
    }
    setInterruptFlag(saved);
}

// Unlike softInterrupt, leaves the flag and r.flags alone on entry, so the target runs with the
// caller's interrupt state.
void Machine::callFar(FarPtr target, Regs& r) {
    Impl& m = *impl_;
    m.charge(kSoftInterruptCost);
    bool saved = m.interruptFlag;
    try {
        m.runAt(target, r);
    } catch (...) {
        m.interruptFlag = saved;
        throw;
    }
    setInterruptFlag(saved);  // the handler's IRET pops the flags pushed before the call
}

void Machine::setInterruptObserver(InterruptObserver observer) { impl_->interruptObserver = std::move(observer); }

bool Machine::interruptFlag() const { return impl_->interruptFlag; }

void Machine::setInterruptFlag(bool on) {
    impl_->interruptFlag = on;
    if (on) impl_->deliverPending();
}

void Machine::setInterruptFlagDeferred(bool on) { impl_->interruptFlag = on; }

void Machine::setInterruptRequest(int irq, bool high) {
    Impl& m = *impl_;
    (irq < 8 ? m.master : m.slave).setLevel(irq & 7, high);
    // The slave's change must reach the master before charge(0), which adds no time but gives the
    // request its chance to be delivered.
    m.syncCascade();
    m.charge(0);
}

void Machine::setCpuModel(const CpuModel& m) { impl_->cpu->setModel(m); }
const CpuModel& Machine::cpuModel() const { return impl_->cpu->model(); }
uint64_t Machine::guestInstructions() const { return impl_->cpu->instructions(); }
void Machine::setGuestTrace(std::function<void(const std::string&)> sink, uint64_t count) {
    impl_->cpu->setTrace(std::move(sink), count);
}
void Machine::setHostCallStack(FarPtr top) { impl_->cpu->setHostStack(top); }
void Machine::setGuestCallLimit(Nanos limit) { impl_->cpu->setCallLimit(limit); }
void Machine::runProgram(const GuestStart& start) { impl_->cpu->start(start); }

void Machine::pushContext(ProgramContext c) { impl_->contexts.push_back(c); }

void Machine::popContext() {
    if (impl_->contexts.empty()) {
        std::fprintf(stderr, "pc98: popContext without a program context\n");
        std::abort();
    }
    impl_->contexts.pop_back();
}

// The reference points into the context stack, so don't hold it across a push or pop.
const ProgramContext& Machine::context() const {
    static const ProgramContext kNone{};
    return impl_->contexts.empty() ? kNone : impl_->contexts.back();
}

// With contexts A then B this is A; with only one, that one.
const ProgramContext& Machine::callerContext() const {
    const auto& c = impl_->contexts;
    return c.size() >= 2 ? c[c.size() - 2] : context();
}

}  // namespace pc98
