/*
 * Looks for a resident block by walking the chain of DOS memory control blocks, then sets the
 * hardware palette from the table inside it. FindPaletteProgram links upper memory into the chain
 * for the walk where needed and undoes that before it returns. RestorePaletteFrom does not test
 * for null, so the caller must.
 */
#include "util/editor/palette_program.h"

#include "common/dos_memory.h"
#include "platform/dos_abi/mcb.h"
#include "rt/rt.h"
#include "util/editor/screen_io.h"

namespace {

// More blocks than 1 MiB can hold means the chain loops.
constexpr int kMaxBlocks = 0x10000 / 2;

bool StartsWithSignature(uint16_t dataSegment) {
    for (uint16_t i = 0; i < sizeof kPaletteSignature; ++i) {
        if (sys::peek8(MakeFar(dataSegment, i)) != uint8_t(kPaletteSignature[i])) return false;
    }
    return true;
}

FarPtr WalkChain(uint16_t first) {
    // The first block itself is not tested. A control block takes one paragraph in front of its
    // data: from 1000h with size 20h, the next one is at 1021h.
    uint16_t mcb = uint16_t(first + sys::peek16(MakeFar(first, dos::kMcbSize)) + 1);
    for (int n = 0; n < kMaxBlocks; ++n) {
        uint8_t kind = sys::peek8(MakeFar(mcb, 0));
        if (!dos::IsMcbKind(kind)) return FarPtr{};
        uint16_t data = uint16_t(mcb + 1);
        // A freed block can still hold an old signature, so only owned blocks count.
        if (sys::peek16(MakeFar(mcb, dos::kMcbOwner)) != dos::kOwnerFree && StartsWithSignature(data)) return MakeFar(data, 0);
        if (kind == dos::kMcbLast) return FarPtr{};
        mcb = uint16_t(mcb + sys::peek16(MakeFar(mcb, dos::kMcbSize)) + 1);
    }
    return FarPtr{};
}

// A level scaled by a brightness in percent; a brightness above 100 would
// leave the 4-bit range, so the level is held at 15.
uint8_t Scaled(unsigned level, unsigned brightness) {
    // The division drops the fraction: level 7 at 50 percent gives 3, and level 15 at 150 percent
    // gives 22, held at 15.
    unsigned v = level * brightness / 100;
    return uint8_t(v > 15 ? 15 : v);
}

}  // namespace

FarPtr FindPaletteProgram() {
    FarPtr lists = DosListOfLists();
    bool linkedHere = false;
    int dosClass = DosProductClass();
    if ((dosClass == 5 || dosClass == 7) && UpperMemoryListed(lists) && UpperMemoryLinkState() == 0) {
        SetUpperMemoryLink(true);
        linkedHere = true;
    }
    FarPtr found = WalkChain(sys::peek16(lists + uint16_t(-2)));
    // Only a link made here is undone; one that was already on stays on.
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
