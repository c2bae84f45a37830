// DOS's list of lists (function 52h), the start of its internal variables.
// ES:BX points at `dpb`; the word before it is the first control block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc98::dos {

struct ListOfLists {
    uint8_t firstMcb[2];         // segment of the first memory control block
    uint8_t dpb[4];              // first drive parameter block (ES:BX points here)
    uint8_t fileTables[4];       // system file tables, not kept
    uint8_t clockDevice[4];      // CLOCK$ header, not kept
    uint8_t conDevice[4];        // CON header, not kept
    uint8_t sectorSize[2];       // largest sector of any drive
    uint8_t diskBufferInfo[4];   // far pointer to the disk-buffer record
    uint8_t currentDirs[4];      // current directory structures, not kept
    uint8_t fcbTables[4];        // FCB tables, not kept
    uint8_t protectedFcbs[2];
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

}  // namespace pc98::dos
