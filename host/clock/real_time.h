// The host's real clock, in the machine's unit (nanoseconds), for pacing
// virtual time against it and timing what a person types.
#pragma once

#include <chrono>

#include "platform/machine/machine.h"

namespace host {

inline pc98::Nanos RealNow() {
    return pc98::Nanos(std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
}

}  // namespace host
