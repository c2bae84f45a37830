/*
 * Asks DOS, through registers and its own tables, how memory is arranged; UpperMemoryListed
 * expects the pointer that DosListOfLists returns.
 */
#include "common/dos_memory.h"

#include "platform/dos_abi/disk_buffer.h"
#include "platform/dos_abi/list_of_lists.h"
#include "rt/rt.h"

namespace {

// Function 52h points ES:BX into the list of lists, not at its start.
constexpr uint16_t kDiskBufferRecord = dos::kLolDiskBufferInfo - dos::kLolPointerOffset;
constexpr uint16_t kNoUpperMemory = 0xFFFF;

}  // namespace

int DosProductClass() {
    Regs r;
    r.ax = 0;
    r.cx = 0x12;
    sys::intr(0xDC, r);
    if (r.ax <= 4) return r.ax;
    // An AX of 0105h gives 5, one of 0205h gives 7.
    return (r.ax & 0x100) != 0 ? 5 : 7;
}

FarPtr DosListOfLists() {
    Regs r;
    r.ax = 0x5200;
    rt::dos(r);
    return MakeFar(r.es, r.bx);
}

bool UpperMemoryListed(FarPtr listOfLists) {
    // The list holds a far pointer, so the record is reached first and its word read from there.
    FarPtr record = sys::peekFar(listOfLists + kDiskBufferRecord);
    return sys::peek16(record + dos::kDbiFirstUmb) != kNoUpperMemory;
}

uint8_t UpperMemoryLinkState() {
    Regs r;
    r.ax = 0x5802;
    rt::dos(r);
    return r.al();
}

void SetUpperMemoryLink(bool linked) {
    Regs r;
    r.ax = 0x5803;
    r.bx = linked ? 1 : 0;
    rt::dos(r);
}
