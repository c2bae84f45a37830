// Named DOS memory blocks that the utility allocates for the resident driver.
// A block is filled and given to the driver's PSP before its caller records
// it in the WorkArea, so the driver never sees a block that is not ready.
#include "common/dos_memory.h"
#include "platform/dos_abi/mcb.h"
#include "util/nzmut.h"

namespace {

constexpr uint16_t kStrategyLastFit = 0x02;
constexpr uint16_t kStrategyUpperFirstLastFit = 0x82;

uint16_t GetStrategy() {
    Regs r;
    r.ax = 0x5800;
    rt::dos(r);
    return r.ax;
}

void SetStrategy(uint16_t strategy) {
    Regs r;
    r.ax = 0x5801;
    r.bx = strategy;
    rt::dos(r);
}

// Upper memory can be looked for only on a class-5 DOS that names a first
// upper-memory control block.
bool UpperMemoryExists() {
    return DosProductClass() == 5 && UpperMemoryListed(DosListOfLists());
}

// A block of size / 16 paragraphs, given to the driver and named; 0 when DOS
// has none.
uint16_t AllocateForDriver(uint16_t size, const char* name) {
    uint16_t paragraphs = uint16_t(size / 16);
    uint16_t savedStrategy = GetStrategy();
    bool linkedHere = false;
    if (Nzmut().useUpperMemory != 0 && UpperMemoryExists()) {
        if (UpperMemoryLinkState() == 0) {
            SetUpperMemoryLink(true);
            linkedHere = true;
        }
        SetStrategy(kStrategyUpperFirstLastFit);
    } else {
        SetStrategy(kStrategyLastFit);
    }

    Regs r;
    r.ax = 0x4800;
    r.bx = paragraphs;
    bool failed = rt::dos(r);
    uint16_t segment = failed ? 0 : r.ax;
    if (segment != 0) {
        FarPtr mcb = MakeFar(uint16_t(segment - 1), 0);
        sys::poke16(mcb + dos::kMcbOwner, WorkGet16(WORK_FIELD(driverPsp)));
        sys::copyToFar(mcb + dos::kMcbName, name, dos::kMcbNameLength);
    }

    SetStrategy(savedStrategy);
    if (linkedHere) SetUpperMemoryLink(false);
    return segment;
}

}  // namespace

uint16_t AllocNamedBlock(uint16_t size, const void* source, const char* name) {
    uint16_t segment = AllocateForDriver(size, name);
    if (segment != 0) sys::copyToFar(MakeFar(segment, 0), source, size & 0xFFF0u);
    return segment;
}

uint16_t AllocNamedBlock(uint16_t size, FarPtr source, const char* name) {
    uint16_t segment = AllocateForDriver(size, name);
    if (segment != 0) sys::copyFar(MakeFar(segment, 0), source, size & 0xFFF0u);
    return segment;
}
