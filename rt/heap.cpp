// The near heap in the top of the program's own segment, and far blocks
// straight from DOS.
//
// The near heap is a chain of blocks of 8-byte units from heapBegin to
// heapEnd: each block starts with a header unit (its length in units and a
// mark telling a used block from a free one), the caller's bytes follow.
// malloc takes the first free block that fits, joining free neighbours as it
// walks, and splits off the rest.
#include "platform/dos_abi/mcb.h"
#include "rt/state.h"

namespace rt {

namespace {

constexpr uint16_t kUnit = 8;
constexpr uint16_t kUsed = 0x5548;   // "HU"
constexpr uint16_t kFree = 0x4648;   // "HF"
// The block is grown to this many paragraphs: the whole segment less the
// last paragraph, so that every heap offset fits a word.
constexpr uint16_t kSegmentParagraphs = 0x0FFF;
// State::heapReady: where the heap starts is known; DOS has granted its growth.
constexpr uint8_t kHeapPlaced = 1;
constexpr uint8_t kHeapGrown = 2;

struct Header {
    uint16_t units;   // the whole block, header included
    uint16_t mark;    // kUsed or kFree
    uint16_t reserved[2];
};
static_assert(sizeof(Header) == kUnit);

uint16_t OwnParagraphs() { return sys::peek16(MakeFar(uint16_t(sys::ownSegment() - 1), dos::kMcbSize)); }

Header* At(uint16_t offset) { return static_cast<Header*>(sys::nearPointer(offset, sizeof(Header))); }

// Adds [from, to) to the heap as one free block.
void AddFree(uint16_t from, uint16_t to) {
    if (to - from < kUnit) return;
    Header* h = At(from);
    h->units = uint16_t((to - from) / kUnit);
    h->mark = kFree;
}

// Grows the program's block towards the whole segment and the heap with it;
// false when DOS refused to grow it at all.
bool Grow(detail::State& s) {
    uint16_t paragraphs = OwnParagraphs();
    if (!s.heapReady) {
        uint16_t begin = paragraphs < kSegmentParagraphs ? uint16_t(paragraphs * 16u) : uint16_t(kSegmentParagraphs * 16u);
        s.heapBegin = s.heapEnd = begin;
        s.heapReady = kHeapPlaced;
    }
    if (paragraphs >= kSegmentParagraphs) {
        s.heapReady = kHeapGrown;
        return true;
    }
    Regs r;
    r.ax = 0x4A00;
    r.es = sys::ownSegment();
    r.bx = kSegmentParagraphs;
    if (detail::Dos(r)) {
        // DOS names what it has; take that if it is more than the block.
        if (r.ax != 8 || r.bx <= paragraphs) return false;
        uint16_t most = r.bx;
        r = Regs{};
        r.ax = 0x4A00;
        r.es = sys::ownSegment();
        r.bx = most;
        if (detail::Dos(r)) return false;
    }
    uint16_t end = uint16_t(OwnParagraphs() * 16u);
    if (end > s.heapEnd) {
        AddFree(s.heapEnd, end);
        s.heapEnd = end;
    }
    s.heapReady = kHeapGrown;
    return true;
}

// The first free block of at least `units`, used; its offset or 0.
uint16_t Take(detail::State& s, uint16_t units) {
    for (uint16_t at = s.heapBegin; at < s.heapEnd;) {
        Header* h = At(at);
        if (h->mark == kFree) {
            for (;;) {
                uint32_t next = at + uint32_t(h->units) * kUnit;
                if (next >= s.heapEnd || At(uint16_t(next))->mark != kFree) break;
                h->units = uint16_t(h->units + At(uint16_t(next))->units);
            }
            if (h->units >= units) {
                if (h->units > units) {
                    Header* rest = At(uint16_t(at + units * kUnit));
                    rest->units = uint16_t(h->units - units);
                    rest->mark = kFree;
                    h->units = units;
                }
                h->mark = kUsed;
                return at;
            }
        }
        at = uint16_t(at + h->units * kUnit);
    }
    return 0;
}

// Offset of the header of the used block whose bytes start at p, or 0.
uint16_t BlockOf(detail::State& s, const void* p) {
    if (s.heapEnd <= s.heapBegin) return 0;
    auto* base = static_cast<const uint8_t*>(sys::nearPointer(s.heapBegin, s.heapEnd - s.heapBegin));
    auto* q = static_cast<const uint8_t*>(p);
    if (q < base + kUnit || q >= base + (s.heapEnd - s.heapBegin)) return 0;
    uint16_t wanted = uint16_t(s.heapBegin + (q - base) - kUnit);
    for (uint16_t at = s.heapBegin; at < s.heapEnd && at <= wanted;) {
        Header* h = At(at);
        if (at == wanted) return h->mark == kUsed ? at : 0;
        at = uint16_t(at + h->units * kUnit);
    }
    return 0;
}

bool OwnBlock(uint16_t segment) {
    if (segment < 2 || segment == sys::ownSegment()) return false;
    FarPtr mcb = MakeFar(uint16_t(segment - 1), 0);
    uint8_t kind = sys::peek8(mcb);
    return dos::IsMcbKind(kind) && sys::peek16(mcb + dos::kMcbOwner) == sys::ownSegment();
}

}  // namespace

void* malloc(size_t n) {
    if (n > size_t(kSegmentParagraphs) * 16u - 2u * kUnit) return nullptr;
    uint16_t units = uint16_t((n + kUnit - 1) / kUnit + 1);
    detail::State& s = detail::St();
    // One request for memory per call, so that DOS refusing it is seen.
    bool grown = !s.heapReady;
    if (grown) Grow(s);
    uint16_t at = Take(s, units);
    if (at == 0 && !grown) {
        Grow(s);
        at = Take(s, units);
    }
    return at == 0 ? nullptr : sys::nearPointer(uint16_t(at + kUnit), n ? n : 1);
}

void* calloc(size_t count, size_t size) {
    if (size != 0 && count > size_t(0xFFFF) / size) return nullptr;
    size_t n = count * size;
    void* p = malloc(n);
    if (p) memset(p, 0, n);
    return p;
}

void free(void* p) {
    if (!p) return;
    detail::State& s = detail::St();
    uint16_t at = BlockOf(s, p);
    if (at != 0) At(at)->mark = kFree;
}

uint16_t farAlloc(uint32_t bytes) {
    if (bytes > kMaxFarBlock) return 0;
    // The heap takes its room before the first far block can sit above the
    // program's block; DOS refusing that is a refusal of this request.
    detail::State& s = detail::St();
    if (s.heapReady != kHeapGrown && !Grow(s)) return 0;
    Regs r;
    r.ax = 0x4800;
    r.bx = uint16_t((bytes + 15u) / 16u);
    if (bytes == 0) r.bx = 1;
    if (detail::Dos(r)) return 0;
    return r.ax;
}

void farFree(uint16_t segment) {
    if (!OwnBlock(segment)) return;
    Regs r;
    r.ax = 0x4900;
    r.es = segment;
    detail::Dos(r);
}

FarPtr farAdvance(FarPtr p, uint32_t n) {
    if (uint32_t(p.off) + n <= 0xFFFFu) return FarPtr{uint16_t(p.off + n), p.seg};
    uint32_t linear = p.linear() + n;
    return FarPtr{uint16_t(linear & 15u), uint16_t(linear >> 4)};
}

}  // namespace rt
