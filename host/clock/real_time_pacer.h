// Keeps a machine that a person watches or types at roughly in step with
// real time: asked with both clocks, it says how long to wait so that real
// time catches up with virtual time.  A program that ran far ahead (work
// costs little virtual time, a polling loop a virtual second) waits at most
// the pacer's limit ahead; one that fell behind (slow work, a long wait) is
// not made to race to catch up beyond its limit behind.
#pragma once

#include <cstdint>

#include "platform/machine/machine.h"

namespace host {

class RealTimePacer {
public:
    static constexpr int64_t kMaxAhead = 1'500'000'000;
    static constexpr int64_t kMaxBehind = 100'000'000;

    explicit RealTimePacer(int64_t maxBehind = kMaxBehind, int64_t maxAhead = kMaxAhead)
        : maxAhead_(maxAhead), maxBehind_(maxBehind) {}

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
        if (ahead > maxAhead_) {
            virtual0_ += pc98::Nanos(ahead - maxAhead_);
            ahead = maxAhead_;
        } else if (ahead < -maxBehind_) {
            real0_ += pc98::Nanos(-ahead - maxBehind_);
            ahead = -maxBehind_;
        }
        return ahead > 0 ? pc98::Nanos(ahead) : 0;
    }

private:
    int64_t maxAhead_, maxBehind_;
    bool started_ = false;
    pc98::Nanos virtual0_ = 0, real0_ = 0;
};

}  // namespace host
