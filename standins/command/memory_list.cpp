// MEM: the memory control-block chain as DOS keeps it, from the first
// block (list of lists, function 52h) to the last, through upper memory
// when DOS has it linked in, with what each block is and whose.
#include "common/dos_memory.h"
#include "rt/rt.h"
#include "standins/command/shell.h"

namespace shell {

namespace {

constexpr uint16_t kOwnerFree = 0, kOwnerDos = 8;
constexpr int kMaxBlocks = 200;  // a chain longer than this is broken

// The name DOS wrote into the owner's control block ("" for none).
void OwnerName(uint16_t owner, char out[9]) {
    for (int i = 0; i < 8; ++i) {
        uint8_t c = sys::peek8(MakeFar(uint16_t(owner - 1), uint16_t(8 + i)));
        if (c == 0) {
            out[i] = 0;
            return;
        }
        out[i] = c >= 0x20 && c < 0x7F ? char(c) : '.';
    }
    out[8] = 0;
}

}  // namespace

void ListMemory() {
    const FarPtr lists = DosListOfLists();
    uint16_t mcb = sys::peek16(MakeFar(lists.seg, uint16_t(lists.off - 2)));
    rt::puts("Block      Bytes  Owner  Name      Kind\r\n");
    uint32_t freeBytes = 0, largest = 0;
    for (int i = 0; i < kMaxBlocks; ++i) {
        uint8_t kind = sys::peek8(MakeFar(mcb, 0));
        if (kind != 'M' && kind != 'Z') {
            rt::printf("The chain is broken at %04X\r\n", mcb);
            break;
        }
        uint16_t owner = sys::peek16(MakeFar(mcb, 1));
        uint16_t size = sys::peek16(MakeFar(mcb, 3));
        uint32_t bytes = uint32_t(size) * 16u;
        char name[9] = "";
        const char* what = "data";
        if (owner == kOwnerFree) {
            what = "free";
            freeBytes += bytes;
            if (bytes > largest) largest = bytes;
        } else if (owner == kOwnerDos) {
            what = "DOS";
            OwnerName(uint16_t(mcb + 1), name);
        } else {
            OwnerName(owner, name);
            if (owner == mcb + 1) what = "program";
            else if (sys::peek16(MakeFar(owner, rt::kPspEnvironment)) == mcb + 1) what = "environment";
        }
        rt::printf("%04X  ", uint16_t(mcb + 1));
        PrintGrouped(bytes, 9);
        if (owner == kOwnerFree) rt::printf("  %-5s  %-8s  %s\r\n", "-", "", what);
        else if (owner == kOwnerDos) rt::printf("  %-5s  %-8s  %s\r\n", "DOS", name, "system");
        else rt::printf("  %04X   %-8s  %s\r\n", owner, name, what);
        if (kind == 'Z') break;
        mcb = uint16_t(mcb + size + 1);
    }
    rt::puts("Free: ");
    PrintGrouped(freeBytes, 1);
    rt::puts(" bytes, the largest block ");
    PrintGrouped(largest, 1);
    rt::puts(" bytes\r\n");
}

}  // namespace shell
