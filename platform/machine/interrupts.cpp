// Bindings of host code to far addresses, software and hardware interrupt
// delivery, and the program contexts handlers run in.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <algorithm>

#include "platform/machine/board.h"

namespace pc98 {

FarPtr Machine::Impl::vector(uint8_t n) const {
    const uint8_t* v = mem.data() + n * 4u;
    return FarPtr{uint16_t(v[0] | v[1] << 8), uint16_t(v[2] | v[3] << 8)};
}

void Machine::Impl::runAt(FarPtr target, Regs& r) {
    auto it = bindings.find(target.linear());
    if (it == bindings.end()) {
        // Nothing bound and no code there (a null vector, or one left
        // pointing into a freed block): a bare IRET.
        static const uint8_t kEmpty[16] = {};
        const uint32_t at = target.linear();
        if (target.isNull() || std::memcmp(mem.data() + at, kEmpty, sizeof kEmpty) == 0) return;
        cpu->call(target, r);
        return;
    }
    // Held while it runs: the handler may unbind itself (a resident program
    // freeing its block).
    std::shared_ptr<Binding> b = it->second;
    contexts.push_back({b->owner});
    // A program's end or a fault of guest code may unwind through here.
    struct Pop {
        std::vector<ProgramContext>& c;
        size_t depth;
        ~Pop() { c.resize(std::min(c.size(), depth)); }
    } pop{contexts, contexts.size() - 1};
    b->handler(r);
}

namespace {
// Puts the caller's interrupt flag back also when a program's end or a
// guest fault unwinds the call.
struct FlagRestore {
    Machine::Impl& m;
    bool saved;
    ~FlagRestore() {
        if (std::uncaught_exceptions()) m.interruptFlag = saved;
    }
};
}  // namespace

int Machine::Impl::acknowledge() {
    int line = master.pendingLine();
    if (line < 0) return -1;
    if (line == irq::kCascade) {
        int s = slave.pendingLine();
        master.acknowledge(line);
        slave.acknowledge(s);
        syncCascade();
        return slave.vectorFor(s);
    }
    master.acknowledge(line);
    return master.vectorFor(line);
}

void Machine::Impl::deliverPending() {
    while (interruptFlag) {
        int v = acknowledge();
        if (v < 0) return;
        now += kHardInterruptCost;
        Regs r;
        interruptFlag = false;
        {
            FlagRestore restore{*this, true};
            runAt(vector(uint8_t(v)), r);
        }
        interruptFlag = true;
        if (now >= nextEvent) processDue();
    }
}

void Machine::bind(FarPtr address, HostHandler handler, uint16_t owner) {
    impl_->bindings[address.linear()] = std::make_shared<Binding>(Binding{std::move(handler), owner});
    impl_->cpu->noteBound(address.linear());
}

void Machine::unbindRange(uint32_t firstLinear, uint32_t endLinear) {
    auto& b = impl_->bindings;
    for (auto it = b.begin(); it != b.end();) {
        if (it->first >= firstLinear && it->first < endLinear)
            it = b.erase(it);
        else
            ++it;
    }
    impl_->cpu->noteUnbound(firstLinear, endLinear);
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

void Machine::softInterrupt(uint8_t n, Regs& r) {
    Impl& m = *impl_;
    m.charge(kSoftInterruptCost);
    bool saved = m.interruptFlag;
    // The flags the handler sees are the caller's, as INT pushes them.
    r.flags = uint16_t(saved ? (r.flags | Regs::kInterrupt) : (r.flags & ~Regs::kInterrupt));
    m.interruptFlag = false;
    {
        FlagRestore restore{m, saved};
        m.runAt(m.vector(n), r);
    }
    setInterruptFlag(saved);
}

void Machine::callFar(FarPtr target, Regs& r) {
    Impl& m = *impl_;
    m.charge(kSoftInterruptCost);
    bool saved = m.interruptFlag;
    {
        FlagRestore restore{m, saved};
        m.runAt(target, r);
    }
    setInterruptFlag(saved);  // the handler's IRET pops the flags pushed before the call
}

bool Machine::interruptFlag() const { return impl_->interruptFlag; }

void Machine::setInterruptFlag(bool on) {
    impl_->interruptFlag = on;
    if (on) impl_->deliverPending();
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

const ProgramContext& Machine::context() const {
    static const ProgramContext kNone{};
    return impl_->contexts.empty() ? kNone : impl_->contexts.back();
}

}  // namespace pc98
