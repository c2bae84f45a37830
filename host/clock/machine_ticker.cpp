/*
 * Repeats an action in machine time by letting each event schedule its successor. The ticker and
 * its queued events share one Ticks, so stop can clear `live` and a queued event then returns
 * without acting.
 */
#include "host/clock/machine_ticker.h"

namespace host {

// Shared with the events scheduled, which may outlive the ticker.
struct MachineTicker::Ticks {
    pc98::Machine& machine;
    pc98::Nanos period;
    std::function<void()> action;
    bool live = true;
};

void MachineTicker::start(pc98::Machine& machine, pc98::Nanos period, std::function<void()> action) {
    stop();
    ticks_ = std::make_shared<Ticks>(Ticks{machine, period, std::move(action)});
    ScheduleNext(ticks_);
}

void MachineTicker::stop() {
    if (ticks_) ticks_->live = false;
    ticks_.reset();
}

void MachineTicker::ScheduleNext(const std::shared_ptr<Ticks>& ticks) {
    pc98::Machine& m = ticks->machine;
    m.schedule(m.now() + ticks->period, [ticks] {
        if (!ticks->live) return;
        ticks->action();
        // Tested again because the action itself may have called stop or start.
        if (ticks->live) ScheduleNext(ticks);
    });
}

}  // namespace host
