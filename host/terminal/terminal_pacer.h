// Keeps a machine that waits for a person at the terminal roughly in step
// with real time: each time the machine asks for input, it says how long to
// wait for the terminal so that real time catches up with virtual time.  A
// program that ran far ahead (work costs little virtual time, a polling loop
// a virtual second) waits at most kMaxAhead; one that fell behind (slow
// work, a long wait) is not made to race to catch up beyond kMaxBehind.
#pragma once

#include <cstdint>

#include "platform/machine/machine.h"

namespace host {

class RealTimePacer {
public:
    static constexpr int64_t kMaxAhead = 1'500'000'000;
    static constexpr int64_t kMaxBehind = 100'000'000;

    // Both clocks now count as in step (a program starts).
    void start(pc98::Nanos virtualNow, pc98::Nanos realNow) {
        started_ = true;
        virtual0_ = virtualNow;
        real0_ = realNow;
    }

    // Real nanoseconds to wait now, given both clocks.
    pc98::Nanos wait(pc98::Nanos virtualNow, pc98::Nanos realNow) {
        if (!started_) start(virtualNow, realNow);
        int64_t ahead = int64_t(virtualNow - virtual0_) - int64_t(realNow - real0_);
        if (ahead > kMaxAhead) {
            virtual0_ += pc98::Nanos(ahead - kMaxAhead);
            ahead = kMaxAhead;
        } else if (ahead < -kMaxBehind) {
            real0_ += pc98::Nanos(-ahead - kMaxBehind);
            ahead = -kMaxBehind;
        }
        return ahead > 0 ? pc98::Nanos(ahead) : 0;
    }

private:
    bool started_ = false;
    pc98::Nanos virtual0_ = 0, real0_ = 0;
};

}  // namespace host
