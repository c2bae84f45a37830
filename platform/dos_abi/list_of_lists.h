// DOS's list of lists (function 52h), the start of its internal variables.
// ES:BX points at `dpb`; the word before it is the first control block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_abi/le.h"

namespace dos {

struct ListOfLists {
    u16le firstMcb;              // segment of the first memory control block
    FarField dpb;                // first drive parameter block (ES:BX points here)
    FarField fileTables;         // system file tables, not kept
    FarField clockDevice;        // CLOCK$ header, not kept
    FarField conDevice;          // CON header, not kept
    u16le sectorSize;            // largest sector of any drive
    FarField diskBufferInfo;     // far pointer to the disk-buffer record
    FarField currentDirs;        // current directory structures, not kept
    FarField fcbTables;          // FCB tables, not kept
    u16le protectedFcbs;         // FCBs kept from being closed, not kept
    uint8_t blockDevices;        // drives installed
    uint8_t lastDrive;           // LASTDRIVE
    uint8_t nulDevice[18];       // NUL device header
};
static_assert(sizeof(ListOfLists) == 0x36, "list of lists");
static_assert(offsetof(ListOfLists, dpb) == 2 && offsetof(ListOfLists, diskBufferInfo) == 2 + 0x12 &&
                  offsetof(ListOfLists, blockDevices) == 2 + 0x20,
              "list of lists layout");

constexpr uint16_t kLolPointerOffset = offsetof(ListOfLists, dpb);  // where ES:BX points
constexpr uint16_t kLolFirstMcb = offsetof(ListOfLists, firstMcb);
constexpr uint16_t kLolSectorSize = offsetof(ListOfLists, sectorSize);
constexpr uint16_t kLolDiskBufferInfo = offsetof(ListOfLists, diskBufferInfo);
constexpr uint16_t kLolBlockDevices = offsetof(ListOfLists, blockDevices);
constexpr uint16_t kLolLastDrive = offsetof(ListOfLists, lastDrive);
constexpr uint16_t kLolNulDevice = offsetof(ListOfLists, nulDevice);

}  // namespace dos
