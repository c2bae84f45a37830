// Guest code that cannot go on: what stopped it and where.  The kind is what
// callers and tests look at; the text of a report is made from it here.
#pragma once

#include <cstdint>
#include <string>

#include "platform/api.h"

namespace pc98 {

enum class FaultKind : uint8_t {
    DivideError,          // exception 0 with no handler of the program's to take it
    BoundRange,           // BOUND out of range (exception 5), likewise
    InvalidOpcode,        // exception 6
    StackFault,           // exception 12: past the limit of SS
    Protection,           // exception 13: past a segment's limit
    OtherException,       // any other exception; its number beside the kind
    RunawayStack,         // the stack has come down to the program's image
    NoCode,               // a jump to memory that holds no code (ROM, VRAM, past the end)
    EmptyMemory,          // a jump into zeroed memory
    TooLong,              // an instruction of more than 15 bytes
    ProtectedMode,        // the program switched the processor to protected mode
    NotReturning,         // a call from host code runs past its time limit
    HaltedInterruptsOff,  // HLT with interrupts off
    HaltedForever,        // HLT with nothing left that could wake it
};

struct GuestFault {
    FaultKind kind;
    FarPtr at;              // CS:IP of the instruction
    uint8_t exception = 0;  // the exception's number, for OtherException

    std::string what() const;  // "invalid opcode"
};

// The kind of a processor exception the core raised, by its number (BOUND
// is not the core's: its fault is raised apart).
FaultKind ExceptionFault(uint8_t number);

}  // namespace pc98
