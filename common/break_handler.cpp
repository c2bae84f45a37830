/*
 * Takes over INT 23h and later passes a break on to the handler held before.
 */
#include "common/break_handler.h"

#include "common/dos_calls.h"

namespace {
constexpr uint8_t kBreakVector = 0x23;
}  // namespace

FarPtr TakeBreak(uint16_t offset, sys::Handler handler) {
    FarPtr previous = DosGetVector(kBreakVector);
    DosSetVector(kBreakVector, sys::bindHandler(offset, handler));
    return previous;
}

void BreakGoesOn(Regs& r, FarPtr previous) {
    if (previous.isNull()) {
        // A null vector must not be called, so carry gives the answer instead.
        r.setCarry(true);
        return;
    }
    sys::callFar(previous, r);
}
