// Named DOS memory blocks that the utility allocates for the resident driver.
// A block is filled and given to the driver's PSP before its caller records
// it in the WorkArea, so the driver never sees a block that is not ready.
#include "util/nzmut.h"

namespace {

constexpr uint16_t kStrategyLastFit = 0x02;
constexpr uint16_t kStrategyUpperFirstLastFit = 0x82;
constexpr uint16_t kListDiskBuffers = 0x12;   // far pointer in the list of lists
constexpr uint16_t kFirstUpperBlock = 0x1F;   // word in the disk-buffer record
constexpr uint16_t kNoUpperMemory = 0xFFFF;
constexpr uint16_t kMcbOwner = 1;
constexpr uint16_t kMcbName = 8;
constexpr int kNameBytes = 8;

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

uint8_t GetUpperLink() {
    Regs r;
    r.ax = 0x5802;
    rt::dos(r);
    return r.al();
}

void SetUpperLink(bool linked) {
    Regs r;
    r.ax = 0x5803;
    r.bx = linked ? 1 : 0;
    rt::dos(r);
}

// The DOS product class from the NEC extension: 0-4 as given, 5 for any
// other answer with bit 8 set, else 7.
int DosClass() {
    Regs r;
    r.ax = 0;
    r.cx = 0x12;
    sys::intr(0xDC, r);
    if (r.ax <= 4) return r.ax;
    return (r.ax & 0x100) ? 5 : 7;
}

// Upper memory can be looked for only on a class-5 DOS that names a first
// upper-memory control block.
bool UpperMemoryExists() {
    if (DosClass() != 5) return false;
    Regs r;
    r.ax = 0x5200;
    rt::dos(r);
    FarPtr buffers = sys::peekFar(MakeFar(r.es, uint16_t(r.bx + kListDiskBuffers)));
    return sys::peek16(buffers + kFirstUpperBlock) != kNoUpperMemory;
}

}  // namespace

uint16_t AllocNamedBlock(uint16_t size, const void* source, const char* name) {
    uint16_t paragraphs = uint16_t(size / 16);
    uint16_t savedStrategy = GetStrategy();
    bool linkedHere = false;
    if (Nzmut().useUpperMemory != 0 && UpperMemoryExists()) {
        if (GetUpperLink() == 0) {
            SetUpperLink(true);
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
        sys::poke16(mcb + kMcbOwner, WorkGet16(WORK_FIELD(driverPsp)));
        sys::copyToFar(mcb + kMcbName, name, kNameBytes);
        sys::copyToFar(MakeFar(segment, 0), source, size_t(paragraphs) * 16u);
    }

    SetStrategy(savedStrategy);
    if (linkedHere) SetUpperLink(false);
    return segment;
}
