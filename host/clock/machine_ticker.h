// An action called every period of a machine's virtual time, from the
// machine's own event queue, so that it runs while a program runs as well
// as between programs (the window's frames, the terminal's pacing).
// Starting again (on the machine a restart made) or stopping drops the
// ticks scheduled before; so does the ticker's end.
#pragma once

#include <functional>
#include <memory>

#include "platform/machine/machine.h"

namespace host {

class MachineTicker {
public:
    MachineTicker() = default;
    ~MachineTicker() { stop(); }
    MachineTicker(const MachineTicker&) = delete;
    MachineTicker& operator=(const MachineTicker&) = delete;

    void start(pc98::Machine& machine, pc98::Nanos period, std::function<void()> action);
    void stop();

private:
    struct Ticks;
    static void ScheduleNext(const std::shared_ptr<Ticks>& ticks);

    std::shared_ptr<Ticks> ticks_;
};

}  // namespace host
