// The heap: every allocation is its own DOS memory block (function 48h),
// so DOS's view of free memory is the heap's, its exhaustion shows at once
// and free gives the memory straight back (function 49h).  The first
// paragraph of a block is a tag that lets free tell our blocks from any
// other address; the caller's bytes start at the next paragraph.
#include "rt/state.h"

namespace rt {

namespace {

constexpr uint8_t kTag[8] = {'r', 't', 'h', 'e', 'a', 'p', 0, 0};
constexpr uint32_t kMaxBytes = 0xFFFEFu;  // 0FFFFh paragraphs less the tag

// Segment of the block holding a malloc'd pointer, or 0.
uint16_t BlockOf(const void* p) {
    FarPtr far = sys::farFromHost(p);
    if (far.isNull() || far.off != 0 || far.seg < 2) return 0;
    uint16_t block = uint16_t(far.seg - 1);
    uint8_t tag[8];
    sys::copyFromFar(tag, MakeFar(block, 0), sizeof tag);
    if (memcmp(tag, kTag, sizeof tag) != 0) return 0;
    // The control block in front must be ours.
    FarPtr mcb = MakeFar(uint16_t(block - 1), 0);
    uint8_t kind = sys::peek8(mcb);
    if ((kind != 'M' && kind != 'Z') || sys::peek16(mcb + 1) != sys::ownSegment()) return 0;
    return block;
}

}  // namespace

void* malloc(size_t n) {
    if (n > kMaxBytes) return nullptr;
    Regs r;
    r.ax = 0x4800;
    r.bx = uint16_t((uint32_t(n) + 15u) / 16u + 1u);
    if (detail::Dos(r)) return nullptr;
    uint16_t block = r.ax;
    sys::copyToFar(MakeFar(block, 0), kTag, sizeof kTag);
    sys::fillFar(MakeFar(block, sizeof kTag), 0, 8);
    void* p = sys::hostPointer(MakeFar(uint16_t(block + 1), 0), n ? n : 1);
    if (!p) {
        Regs f;
        f.ax = 0x4900;
        f.es = block;
        detail::Dos(f);
    }
    return p;
}

void* calloc(size_t count, size_t size) {
    if (size != 0 && count > kMaxBytes / size) return nullptr;
    size_t n = count * size;
    void* p = malloc(n);
    if (p) memset(p, 0, n);
    return p;
}

void free(void* p) {
    if (!p) return;
    uint16_t block = BlockOf(p);
    if (block == 0) return;
    sys::fillFar(MakeFar(block, 0), 0, sizeof kTag);
    Regs r;
    r.ax = 0x4900;
    r.es = block;
    detail::Dos(r);
}

FarPtr farAddress(const void* p) {
    FarPtr far = sys::farFromHost(p);
    if (far.isNull()) return far;
    // Near data (anything inside the program's own block) is addressed from
    // the program's own segment; heap blocks keep their own segment.
    uint16_t own = sys::ownSegment();
    uint32_t base = uint32_t(own) * 16u;
    uint32_t size = uint32_t(sys::peek16(MakeFar(uint16_t(own - 1), 3))) * 16u;
    if (size > 0x10000u) size = 0x10000u;
    uint32_t linear = far.linear();
    if (linear >= base && linear - base < size) return MakeFar(own, uint16_t(linear - base));
    return far;
}

}  // namespace rt
