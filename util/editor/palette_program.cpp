#include "util/editor/palette_program.h"

#include "rt/rt.h"
#include "util/editor/screen_io.h"

namespace {

constexpr uint16_t kNoUpperMemory = 0xFFFF;
constexpr uint16_t kDiskBufferInfo = 0x12;     // far pointer in the list of lists
constexpr uint16_t kFirstUpperMcb = 0x1F;      // word in the disk-buffer record
constexpr uint16_t kMcbOwner = 1;
constexpr uint16_t kMcbSize = 3;
// More blocks than 1 MiB can hold means the chain loops.
constexpr int kMaxBlocks = 0x10000 / 2;

int DosProductClass() {
    Regs r;
    r.ax = 0;
    r.cx = 0x12;
    sys::intr(0xDC, r);
    if (r.ax <= 4) return r.ax;
    return (r.ax & 0x100) != 0 ? 5 : 7;
}

FarPtr ListOfLists() {
    Regs r;
    r.ax = 0x5200;
    rt::dos(r);
    return MakeFar(r.es, r.bx);
}

bool UpperMemoryPresent(FarPtr lists) {
    FarPtr record = sys::peekFar(lists + kDiskBufferInfo);
    return sys::peek16(record + kFirstUpperMcb) != kNoUpperMemory;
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

bool StartsWithSignature(uint16_t dataSegment) {
    for (uint16_t i = 0; i < sizeof kPaletteSignature; ++i) {
        if (sys::peek8(MakeFar(dataSegment, i)) != uint8_t(kPaletteSignature[i])) return false;
    }
    return true;
}

FarPtr WalkChain(uint16_t first) {
    uint16_t mcb = uint16_t(first + sys::peek16(MakeFar(first, kMcbSize)) + 1);
    for (int n = 0; n < kMaxBlocks; ++n) {
        uint8_t kind = sys::peek8(MakeFar(mcb, 0));
        if (kind != 'M' && kind != 'Z') return FarPtr{};
        uint16_t data = uint16_t(mcb + 1);
        if (sys::peek16(MakeFar(mcb, kMcbOwner)) != 0 && StartsWithSignature(data)) return MakeFar(data, 0);
        if (kind == 'Z') return FarPtr{};
        mcb = uint16_t(mcb + sys::peek16(MakeFar(mcb, kMcbSize)) + 1);
    }
    return FarPtr{};
}

// A level scaled by a brightness in percent; a brightness above 100 would
// leave the 4-bit range, so the level is held at 15.
uint8_t Scaled(unsigned level, unsigned brightness) {
    unsigned v = level * brightness / 100;
    return uint8_t(v > 15 ? 15 : v);
}

}  // namespace

FarPtr FindPaletteProgram() {
    FarPtr lists = ListOfLists();
    bool linkedHere = false;
    int dosClass = DosProductClass();
    if ((dosClass == 5 || dosClass == 7) && UpperMemoryPresent(lists) && UpperMemoryLinkState() == 0) {
        SetUpperMemoryLink(true);
        linkedHere = true;
    }
    FarPtr found = WalkChain(sys::peek16(lists + uint16_t(-2)));
    if (linkedHere) SetUpperMemoryLink(false);
    return found;
}

void RestorePaletteFrom(FarPtr block) {
    unsigned brightness = sys::peek8(block + kPaletteBrightnessOffset);
    for (uint8_t i = 0; i < 16; ++i) {
        FarPtr entry = block + uint16_t(kPaletteEntriesOffset + 3 * i);
        SetPaletteEntry(i, Scaled(sys::peek8(entry), brightness), Scaled(sys::peek8(entry + 1), brightness),
                        Scaled(sys::peek8(entry + 2), brightness));
    }
}
