// The virtual clock and what happens on it: the mouse timer, the vertical
// sync interrupt, queued input events (input.cpp) and scheduled host work.  Idle time is
// skipped straight to the next event.
#include <algorithm>

#include "platform/machine/board.h"
#include "platform/machine/crt_timing.h"

namespace pc98 {
namespace {
constexpr Nanos kSecond = 1'000'000'000;
constexpr uint64_t kMouseBaseHz = 120;
}  // namespace

Nanos Machine::Impl::mouseTickTime(uint64_t k) const {
    return mouseEpoch + k * (kSecond << mouseRate) / kMouseBaseHz;
}

void Machine::Impl::setMouseRate(uint8_t rate) {
    mouseRate = rate;
    mouseEpoch = now;
    mouseTickIndex = 1;
    nextMouseTick = mouseTickTime(1);
    recomputeNext();
}

// While the timer is gated off its ticks are not events; when it comes on
// again the next tick is the first one of its phase after now.
void Machine::Impl::catchUpMouseTimer() {
    if (nextMouseTick > now) return;
    Nanos period = (kSecond << mouseRate) / kMouseBaseHz;
    mouseTickIndex += (now - nextMouseTick) / period + 1;
    nextMouseTick = mouseTickTime(mouseTickIndex);
    while (nextMouseTick <= now) nextMouseTick = mouseTickTime(++mouseTickIndex);
}

void Machine::Impl::recomputeNext() {
    Nanos n = std::min(nextVsyncIrq, nextInput);
    if (mouseTimerEnabled()) n = std::min(n, nextMouseTick);
    if (!scheduled.empty()) n = std::min(n, scheduled.begin()->first.first);
    nextEvent = n;
}

void Machine::Impl::settle() {
    if (now >= nextEvent) processDue();
    if (interruptFlag && requestWaiting()) deliverPending();
}

// Each event's state is brought up to date before anything is called back,
// so host work that itself charges time or runs the clock may re-enter.
void Machine::Impl::processDue() {
    while (nextEvent <= now) {
        if (mouseTimerEnabled() && nextMouseTick <= now) {
            slave.raise(irq::kMouse);
            syncCascade();
            catchUpMouseTimer();
        }
        if (nextVsyncIrq <= now) {
            master.raise(irq::kVsync);
            nextVsyncIrq = kNever;
        }
        if (nextInput <= now) processInput();
        std::function<void()> action;
        if (!scheduled.empty() && scheduled.begin()->first.first <= now) {
            action = std::move(scheduled.begin()->second);
            scheduled.erase(scheduled.begin());
        }
        recomputeNext();
        if (action) action();
    }
}

Nanos Machine::now() const { return impl_->now; }
void Machine::charge(Nanos cost) { impl_->charge(cost); }

void Machine::runUntil(Nanos until) {
    Impl& m = *impl_;
    for (;;) {
        if (m.interruptFlag) m.deliverPending();
        if (m.nextEvent > until) break;
        m.now = std::max(m.now, m.nextEvent);
        m.processDue();
    }
    m.now = std::max(m.now, until);
}

void Machine::schedule(Nanos when, std::function<void()> action) {
    impl_->scheduled.emplace(std::make_pair(when, impl_->scheduleSeq++), std::move(action));
    impl_->recomputeNext();
}

Nanos Machine::mouseInterruptPeriod() const {
    return (kSecond << impl_->mouseRate) / kMouseBaseHz;
}

Nanos Machine::nextMouseInterrupt() const {
    return impl_->mouseTimerEnabled() ? impl_->nextMouseTick : 0;
}


}  // namespace pc98
