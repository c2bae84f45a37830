// Breaking into a program: the STOP key (or Ctrl-C as the next key) reaches
// DOS at the next DOS or BIOS call of the program in the foreground.  DOS
// calls INT 23h: a handler that returns with the carry clear lets the
// program go on (a shell at its own prompt does), one that sets it, like
// DOS's own, ends the program with return type 1.  Resident programs'
// handlers are never broken into: only calls the foreground program makes
// itself count.
#include "platform/dos/kernel.h"

namespace pc98::dos {

namespace {

constexpr uint8_t kCtrlC = 0x03;
constexpr uint16_t kBreakReturn = 0x0100;  // function 4Dh: ended by a break

}  // namespace

void Kernel::checkBreak(bool ctrlC) {
    if (depth_ == 0 || m_.callerContext().segment != currentPsp_) return;
    bool stop = bios_.takeStop();
    uint16_t stroke = 0;
    if (!stop && !(ctrlC && bios_.peekKey(&stroke) && (stroke & 0xFF) == kCtrlC)) return;
    breakIntoProgram();
}

// A handler that lets the program go on leaves the keys to it (a shell
// reads the STOP itself and cancels its line).
void Kernel::breakIntoProgram() {
    Regs r;
    r.setCarry(false);
    m_.softInterrupt(0x23, r);
    if (!r.carry()) return;
    // The keys typed ahead go with the program, the STOP or Ctrl-C among them.
    uint16_t stroke = 0;
    while (bios_.takeKey(&stroke)) {
    }
    pending_.clear();
    const char echo[] = "^C\r\n";
    output(1, reinterpret_cast<const uint8_t*>(echo), sizeof echo - 1);
    returnCode_ = kBreakReturn;
    throw ProgramEnd{0, false};
}

}  // namespace pc98::dos
