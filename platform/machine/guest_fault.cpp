/*
 * Turns a processor exception number into a fault kind, and a fault into the text of its report.
 * Only OtherException needs the number again for its text.
 */
#include "platform/machine/guest_fault.h"

#include <cstdio>

namespace pc98 {

std::string GuestFault::what() const {
    switch (kind) {
    case FaultKind::DivideError: return "divide error";
    case FaultKind::BoundRange: return "bound range exceeded";
    case FaultKind::InvalidOpcode: return "invalid opcode";
    case FaultKind::StackFault: return "stack fault";
    case FaultKind::Protection: return "general protection fault";
    // Leaves the switch for the numbered text below; the other kinds return a fixed one.
    case FaultKind::OtherException: break;
    case FaultKind::RunawayStack: return "stack overflow";
    case FaultKind::NoCode: return "jump outside memory that holds code";
    case FaultKind::EmptyMemory: return "jump into empty memory";
    case FaultKind::TooLong: return "instruction longer than 15 bytes";
    case FaultKind::ProtectedMode: return "protected mode entered";
    case FaultKind::NotReturning: return "handler does not return";
    case FaultKind::HaltedInterruptsOff: return "halted with interrupts off";
    case FaultKind::HaltedForever: return "halted with nothing left to wake it";
    }
    char text[32];
    // Exception 1 gives "processor exception 01h"; a fault built without its number would read
    // 00h.
    std::snprintf(text, sizeof text, "processor exception %02Xh", exception);
    return text;
}

// Number 5 also falls to OtherException, so BoundRange has to be set by the caller, and so does
// the number in GuestFault::exception.
FaultKind ExceptionFault(uint8_t number) {
    switch (number) {
    case 0: return FaultKind::DivideError;
    case 6: return FaultKind::InvalidOpcode;
    case 12: return FaultKind::StackFault;
    case 13: return FaultKind::Protection;
    default: return FaultKind::OtherException;
    }
}

}  // namespace pc98
