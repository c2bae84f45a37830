// The program segment prefix: the first 256 bytes of a program's block,
// built by DOS when it starts the program.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_abi/le.h"

namespace dos {

struct Psp {
    uint8_t int20[2];          // CD 20: INT 20h, the old way to end
    u16le memoryTop;           // first segment past the program's block
    uint8_t reserved04;
    uint8_t farCall[5];        // old CP/M entry, not used
    FarField terminate;        // INT 22h vector at start
    FarField ctrlBreak;        // INT 23h vector at start
    FarField criticalError;    // INT 24h vector at start
    u16le parent;              // PSP of the program that started this one
    uint8_t handles[20];       // job file table, FFh = unused
    u16le environment;         // segment of the environment block, 0 none
    FarField stack;            // SS:SP at the last DOS call, not kept
    u16le handleCount;         // entries of the handle table
    FarField handleTable;      // far pointer to the handle table
    uint8_t reserved38[24];
    uint8_t dosCall[3];        // CD 21 CB: INT 21h and RETF
    uint8_t reserved53[9];
    uint8_t fcb1[16];          // first argument as an FCB
    uint8_t fcb2[20];          // second argument as an FCB
    uint8_t tailLength;        // bytes of the command tail
    char tail[127];            // the tail, ended by 0Dh
};
static_assert(sizeof(Psp) == 256, "program segment prefix");
static_assert(offsetof(Psp, memoryTop) == 0x02 && offsetof(Psp, terminate) == 0x0A &&
                  offsetof(Psp, parent) == 0x16 && offsetof(Psp, handles) == 0x18 &&
                  offsetof(Psp, environment) == 0x2C && offsetof(Psp, handleCount) == 0x32 &&
                  offsetof(Psp, handleTable) == 0x34 && offsetof(Psp, dosCall) == 0x50 &&
                  offsetof(Psp, fcb1) == 0x5C && offsetof(Psp, fcb2) == 0x6C &&
                  offsetof(Psp, tailLength) == 0x80 && offsetof(Psp, tail) == 0x81,
              "PSP layout");

constexpr uint16_t kPspMemoryTop = offsetof(Psp, memoryTop);
constexpr uint16_t kPspTerminate = offsetof(Psp, terminate);
constexpr uint16_t kPspParent = offsetof(Psp, parent);
constexpr uint16_t kPspHandles = offsetof(Psp, handles);  // a byte per handle, the standard ones first
constexpr uint16_t kPspHandleSlots = sizeof(Psp::handles);
constexpr uint16_t kPspEnvironment = offsetof(Psp, environment);
constexpr uint16_t kPspHandleCount = offsetof(Psp, handleCount);
constexpr uint16_t kPspHandleTable = offsetof(Psp, handleTable);
constexpr uint16_t kPspDosCall = offsetof(Psp, dosCall);
constexpr uint16_t kPspFcb1 = offsetof(Psp, fcb1);
constexpr uint16_t kPspFcb2 = offsetof(Psp, fcb2);
constexpr uint16_t kPspTailLength = offsetof(Psp, tailLength);  // the tail's count byte
constexpr uint16_t kPspTail = offsetof(Psp, tail);
constexpr int kMaxTail = 126;  // bytes of tail before the 0Dh

}  // namespace dos
