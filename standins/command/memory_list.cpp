// MEM: the memory control-block chain as DOS keeps it, from the first
// block (list of lists, function 52h) to the last, through upper memory
// when DOS has it linked in, with what each block is and whose.
#include "common/dos_memory.h"
#include "platform/dos_abi/list_of_lists.h"
#include "platform/dos_abi/mcb.h"
#include "platform/dos_abi/psp.h"
#include "rt/rt.h"
#include "standins/command/shell.h"

namespace shell {

namespace {

constexpr int kMaxBlocks = 200;  // a chain longer than this is broken

// The name DOS wrote into the owner's control block ("" for none).
void OwnerName(uint16_t owner, char out[dos::kMcbNameLength + 1]) {
    for (int i = 0; i < dos::kMcbNameLength; ++i) {
        uint8_t c = sys::peek8(MakeFar(uint16_t(owner - 1), uint16_t(dos::kMcbName + i)));
        if (c == 0) {
            out[i] = 0;
            return;
        }
        out[i] = c >= 0x20 && c < 0x7F ? char(c) : '.';
    }
    out[dos::kMcbNameLength] = 0;
}

}  // namespace

void ListMemory() {
    const FarPtr lists = DosListOfLists();
    uint16_t mcb = sys::peek16(MakeFar(lists.seg, uint16_t(lists.off - dos::kLolPointerOffset + dos::kLolFirstMcb)));
    rt::puts("Block      Bytes  Owner  Name      Kind\r\n");
    uint32_t freeBytes = 0, largest = 0;
    for (int i = 0; i < kMaxBlocks; ++i) {
        uint8_t kind = sys::peek8(MakeFar(mcb, 0));
        if (!dos::IsMcbKind(kind)) {
            rt::printf("The chain is broken at %04X\r\n", mcb);
            break;
        }
        uint16_t owner = sys::peek16(MakeFar(mcb, dos::kMcbOwner));
        uint16_t size = sys::peek16(MakeFar(mcb, dos::kMcbSize));
        uint32_t bytes = uint32_t(size) * 16u;
        char name[dos::kMcbNameLength + 1] = "";
        const char* what = "data";
        if (owner == dos::kOwnerFree) {
            what = "free";
            freeBytes += bytes;
            if (bytes > largest) largest = bytes;
        } else if (owner == dos::kOwnerDos) {
            what = "DOS";
            OwnerName(uint16_t(mcb + 1), name);
        } else {
            OwnerName(owner, name);
            if (owner == mcb + 1) what = "program";
            else if (sys::peek16(MakeFar(owner, dos::kPspEnvironment)) == mcb + 1) what = "environment";
        }
        rt::printf("%04X  ", uint16_t(mcb + 1));
        PrintGrouped(bytes, 9);
        if (owner == dos::kOwnerFree) rt::printf("  %-5s  %-8s  %s\r\n", "-", "", what);
        else if (owner == dos::kOwnerDos) rt::printf("  %-5s  %-8s  %s\r\n", "DOS", name, "system");
        else rt::printf("  %04X   %-8s  %s\r\n", owner, name, what);
        if (kind == dos::kMcbLast) break;
        mcb = uint16_t(mcb + size + 1);
    }
    rt::puts("Free: ");
    PrintGrouped(freeBytes, 1);
    rt::puts(" bytes, the largest block ");
    PrintGrouped(largest, 1);
    rt::puts(" bytes\r\n");
}

}  // namespace shell
