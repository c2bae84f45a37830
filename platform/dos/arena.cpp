/*
 * Allocates, frees, resizes and verifies DOS memory blocks by rewriting their control blocks in
 * guest memory. No copy of the chain is kept between calls: an operation that searches it walks it
 * afresh into a vector of Links, decides on that snapshot and writes back the control blocks that
 * change. format must run first, as it sets the layout the walks start from. merge joins free
 * space and needs a snapshot that matches guest memory. Walks add to walked_, and where a snapshot
 * is reused, the walk it replaces is charged again.
 */
#include "platform/dos/arena.h"

#include <cstdio>
#include <set>

#include "platform/dos/records.h"

namespace pc98::dos {

namespace {

// Two bits are enough here because setStrategy refuses a strategy with any of bits 2-5 set.
constexpr uint16_t kFitMask = 0x03;
constexpr uint16_t kAreaMask = 0xC0;
constexpr uint16_t kUpperOnly = 0x40;
constexpr uint16_t kUpperFirst = 0x80;
constexpr uint16_t kLastFit = 2;
constexpr uint16_t kBestFit = 1;

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04Xh", unsigned(v));
    return buf;
}

}  // namespace

// Leaves the name alone, so resize keeps a block's name, while format and allocate clear it
// themselves.
void MemoryArena::writeBlock(uint16_t mcb, uint8_t kind, uint16_t owner, uint16_t size) {
    g_.w8(mcb, kMcbKind, kind);
    g_.w16(mcb, kMcbOwner, owner);
    g_.w16(mcb, kMcbSize, size);
    g_.fill(mcb, kMcbSize + 2, 0, 3);
}

void MemoryArena::format(const ArenaLayout& layout) {
    layout_ = layout;
    strategy_ = 0;
    uint16_t top = layout.upper ? kHoleBlock : kConventionalTop;
    // A block ends at control block + 1 + size, hence the - 1: from 1000h up to 9FFFh the size is
    // 8FFEh. Kind kMcbLast means that upper memory starts out unlinked.
    writeBlock(layout.first, kMcbLast, kOwnerFree, uint16_t(top - layout.first - 1));
    g_.fill(layout.first, kMcbName, 0, kMcbNameLength);
    if (!layout.upper) return;
    // With the default layout the size is D000h - 9FFFh - 1 = 3000h, so the walk goes from here
    // straight to the first upper control block.
    writeBlock(kHoleBlock, kMcbMore, kOwnerDos, uint16_t(layout.upperStart - kHoleBlock - 1));
    setName(kHoleBlock + 1, "SC");
    writeBlock(layout.upperStart, kMcbLast, kOwnerFree, uint16_t(layout.upperEnd - layout.upperStart - 1));
    g_.fill(layout.upperStart, kMcbName, 0, kMcbNameLength);
}

MemoryArena::Link MemoryArena::linkAt(uint16_t mcb) const {
    return Link{mcb, g_.r8(mcb, kMcbKind), g_.r16(mcb, kMcbOwner), g_.r16(mcb, kMcbSize)};
}

ArenaBlock MemoryArena::named(const Link& l) const {
    const uint16_t mcb = l.mcb;
    ArenaBlock b{mcb, l.kind, l.owner, l.size, {}};
    for (uint16_t i = 0; i < kMcbNameLength; ++i) {
        char c = char(g_.r8(mcb, uint16_t(kMcbName + i)));
        if (c == 0) break;
        b.name.push_back(c);
    }
    return b;
}

// Appends to out as it goes, so after a failure the blocks read before the fault are still there;
// chain hands these on as they are.
bool MemoryArena::walk(uint16_t from, std::vector<Link>& out, std::string* why) const {
    uint32_t mcb = from;
    for (int steps = 0; steps < 0x10000; ++steps) {
        if (steps >= kBlocksWalkedFree) ++walked_;
        Link b = linkAt(uint16_t(mcb));
        if (b.kind != kMcbMore && b.kind != kMcbLast) {
            if (why) *why = "control block at " + Hex(mcb) + " has kind byte " + Hex(b.kind);
            return false;
        }
        out.push_back(b);
        if (b.kind == kMcbLast) return true;
        // Kept in 32 bits: a block at 9000h of size FFFFh ends at 19000h, which cut to 16 bits
        // would be 9000h again, an endless loop.
        mcb = end(b);
        if (mcb >= 0xFFFF) {
            if (why) *why = "block at " + Hex(b.mcb) + " runs past the end of memory";
            return false;
        }
    }
    if (why) *why = "chain does not end";
    return false;
}

std::vector<ArenaBlock> MemoryArena::chain() const {
    std::vector<Link> links;
    walk(layout_.first, links, nullptr);
    std::vector<ArenaBlock> out;
    out.reserve(links.size());
    for (const Link& l : links) out.push_back(named(l));
    return out;
}

uint64_t MemoryArena::walkFirst(std::vector<Link>& out, bool* ok) const {
    const uint64_t before = walked_;
    *ok = walk(layout_.first, out, nullptr);
    return walked_ - before;
}

// The block that ends at 9FFFh is the last conventional one, and its kind byte is the whole link
// state. Without such a block the chain counts as unlinked.
bool MemoryArena::linkedIn(const std::vector<Link>& conventional) {
    for (const Link& b : conventional)
        if (end(b) == kHoleBlock) return b.kind == kMcbMore;
    return false;
}

// Whether upper memory is linked is read from the same walk (charged as
// the walk of its own it is).
std::vector<MemoryArena::Link> MemoryArena::withUpper(std::vector<Link> conventional, uint64_t walkedThere) const {
    if (!layout_.upper) return conventional;
    walked_ += walkedThere;
    // A linked chain has already run through the hole block into upper memory; walking there again
    // would list those blocks twice.
    if (!linkedIn(conventional)) walk(kHoleBlock, conventional, nullptr);
    return conventional;
}

std::vector<MemoryArena::Link> MemoryArena::allLinks() const {
    std::vector<Link> out;
    bool ok = false;
    const uint64_t walkedThere = walkFirst(out, &ok);
    return withUpper(std::move(out), walkedThere);
}

bool MemoryArena::findLink(uint16_t segment, Link* block) const {
    for (const Link& b : allLinks()) {
        if (uint32_t(b.mcb) + 1 == segment) {
            *block = b;
            return true;
        }
    }
    return false;
}


bool MemoryArena::linked() const {
    if (!layout_.upper) return false;
    std::vector<Link> blocks;
    walk(layout_.first, blocks, nullptr);
    return linkedIn(blocks);
}

uint16_t MemoryArena::setLinked(bool on) {
    if (!layout_.upper) return kErrInvalidFunction;
    std::vector<Link> blocks;
    if (!walk(layout_.first, blocks, nullptr) && !on) return kErrArenaTrashed;
    // One kind byte is all that changes: the hole block and the upper chain stay in place while
    // unlinked.
    for (const Link& b : blocks) {
        if (end(b) == kHoleBlock) {
            g_.w8(b.mcb, kMcbKind, on ? kMcbMore : kMcbLast);
            return kOk;
        }
    }
    return kErrArenaTrashed;
}

// Accepts fits 0-2 with area 00h, 40h or 80h: 81h passes, while 03h, C0h and 0100h are refused.
// The area is stored even while upper memory is unlinked; allocate ignores it until it is linked.
uint16_t MemoryArena::setStrategy(uint16_t strategy) {
    uint16_t fit = strategy & 0x3F, area = strategy & kAreaMask;
    if (fit > kLastFit || area == kAreaMask || (strategy & 0xFF00)) return kErrInvalidFunction;
    strategy_ = strategy;
    return kOk;
}

// Raises *largest without resetting it, so one figure covers all the areas the caller searches.
// First fit stops at its match, so the figure is sure to be complete only when nothing fits.
bool MemoryArena::pick(const std::vector<Link>& blocks, bool upperArea, uint16_t paragraphs, Link* found,
                       uint16_t* largest) const {
    bool have = false;
    uint16_t fit = strategy_ & kFitMask;
    for (const Link& b : blocks) {
        if (b.owner != kOwnerFree || inUpper(b.mcb) != upperArea || b.mcb == kHoleBlock) continue;
        if (b.size > *largest) *largest = b.size;
        if (b.size < paragraphs) continue;
        // With free sizes 20h, 10h and 30h and 8 paragraphs wanted, first fit takes 20h, best fit
        // 10h and last fit 30h. Of two equal blocks best fit keeps the earlier.
        if (!have || fit == kLastFit || (fit == kBestFit && b.size < found->size)) {
            *found = b;
            have = true;
        }
        if (fit == 0) break;
    }
    return have;
}

uint16_t MemoryArena::allocate(uint16_t paragraphs, uint16_t owner, uint16_t* segment, uint16_t* largest) {
    // One walk serves the whole search: nothing changes the chain until a
    // block is taken.  Each area's search is charged as a walk of its own.
    std::vector<Link> conventional;
    *largest = 0;
    bool walkedToEnd = false;
    const uint64_t walkedThere = walkFirst(conventional, &walkedToEnd);
    if (!walkedToEnd) return kErrArenaTrashed;
    if (layout_.upper) walked_ += walkedThere;
    uint16_t area = layout_.upper && linkedIn(conventional) ? uint16_t(strategy_ & kAreaMask) : 0;
    const uint64_t before = walked_;
    walked_ += walkedThere;
    const std::vector<Link> blocks = withUpper(std::move(conventional), walkedThere);
    const uint64_t walkedAll = walked_ - before;
    bool areas[2];  // true = upper memory, in the order searched
    int n = 0;
    // Area 40h searches upper memory alone, 80h upper then conventional, 00h conventional alone.
    if (area == kUpperOnly || area == kUpperFirst) areas[n++] = true;
    if (area != kUpperOnly) areas[n++] = false;
    for (int i = 0; i < n; ++i) {
        Link b{};
        if (i > 0) walked_ += walkedAll;
        if (!pick(blocks, areas[i], paragraphs, &b, largest)) continue;
        uint16_t mcb = b.mcb;
        // Last fit takes the high end. For 10h paragraphs from a block of 100h at 2000h, keep is
        // EFh and the new control block goes to 20F0h. It inherits the kind because it now ends
        // where the old block did.
        if ((strategy_ & kFitMask) == kLastFit && b.size > paragraphs) {
            uint16_t keep = uint16_t(b.size - paragraphs - 1);
            writeBlock(b.mcb, kMcbMore, kOwnerFree, keep);
            mcb = uint16_t(b.mcb + 1 + keep);
            writeBlock(mcb, b.kind, owner, paragraphs);
        } else {
            // The other fits take the low end: the same request leaves a free block of EFh at
            // 2011h, which inherits the kind. A single spare paragraph becomes a free block of
            // size 0.
            if (b.size > paragraphs) {
                uint16_t rest = uint16_t(b.mcb + 1 + paragraphs);
                writeBlock(rest, b.kind, kOwnerFree, uint16_t(b.size - paragraphs - 1));
                g_.fill(rest, kMcbName, 0, kMcbNameLength);
                writeBlock(mcb, kMcbMore, owner, paragraphs);
            } else {
                writeBlock(mcb, b.kind, owner, paragraphs);
            }
        }
        g_.fill(mcb, kMcbName, 0, kMcbNameLength);
        *segment = uint16_t(mcb + 1);
        return kOk;
    }
    // *largest now holds the biggest free block of the areas searched, 0 when there is none.
    return kErrNoMemory;
}

uint16_t MemoryArena::carve(uint16_t paragraphs, uint16_t owner, const char* name) {
    uint16_t saved = strategy_, segment = 0, largest = 0;
    // Strategy 0 forces first fit in conventional memory; the saved strategy comes back even when
    // the allocation fails.
    strategy_ = 0;
    uint16_t err = allocate(paragraphs, owner, &segment, &largest);
    strategy_ = saved;
    if (err != kOk) return 0;
    setName(segment, name);
    return segment;
}

// One walk: each free block takes in the free blocks that follow it
// directly, however long the run of them is.
void MemoryArena::merge(const std::vector<Link>& blocks) {
    for (size_t i = 0; i < blocks.size();) {
        Link a = blocks[i];
        size_t next = i + 1;
        // A block of kind kMcbLast takes in nothing, as what follows it in the vector belongs to
        // another chain.
        while (next < blocks.size() && a.kind == kMcbMore && a.owner == kOwnerFree &&
               blocks[next].owner == kOwnerFree && end(a) == blocks[next].mcb) {
            // The absorbed control block's own paragraph becomes usable: free sizes 10h, 0 and 5
            // make 10h + 1 + 0 + 1 + 5 = 17h.
            a.size = uint16_t(a.size + 1 + blocks[next].size);
            // Taking over the kind keeps the end marker when the run reaches the end of its chain.
            a.kind = blocks[next].kind;
            ++next;
        }
        if (next > i + 1) writeBlock(a.mcb, a.kind, kOwnerFree, a.size);
        i = next;
    }
}

uint16_t MemoryArena::releaseAllOf(uint16_t owner, std::vector<std::pair<uint32_t, uint32_t>>* freed) {
    uint16_t count = 0;
    const uint64_t before = walked_;
    std::vector<Link> blocks = allLinks();
    const uint64_t walkedAll = walked_ - before;
    for (Link& b : blocks) {
        // Asking for kOwnerDos or kOwnerFree matches nothing, so the call frees no block and gives
        // 0.
        if (b.owner != owner || owner == kOwnerDos || owner == kOwnerFree) continue;
        g_.w16(b.mcb, kMcbOwner, kOwnerFree);
        g_.fill(b.mcb, kMcbName, 0, kMcbNameLength);
        // The range is the data without its control block: 10h paragraphs at 2000h give 20010h and
        // 20110h, the second being the first byte past the block.
        freed->emplace_back((uint32_t(b.mcb) + 1) * 16u, uint32_t(end(b)) * 16u);
        // The snapshot must follow guest memory, because merge judges by the snapshot.
        b.owner = kOwnerFree;
        ++count;
    }
    // Only owners and names changed, each within its own control block:
    // the merge's walk would find these blocks, so it reuses them.
    if (count) {
        walked_ += walkedAll;
        merge(blocks);
    }
    return count;
}

uint16_t MemoryArena::release(uint16_t segment) {
    Link b{};
    if (!findLink(segment, &b) || b.owner == kOwnerDos) return kErrInvalidBlock;
    g_.w16(b.mcb, kMcbOwner, kOwnerFree);
    g_.fill(b.mcb, kMcbName, 0, kMcbNameLength);
    // Comes after the owner is written, since this merge walks the chain again and joins what it
    // finds free.
    merge();
    return kOk;
}

// Growth can take in the free block right behind; the block itself stays where it is. *largest is
// set on kErrNoMemory alone.
uint16_t MemoryArena::resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest) {
    Link b{};
    if (!findLink(segment, &b) || b.owner == kOwnerDos || b.owner == kOwnerFree) return kErrInvalidBlock;
    uint32_t available = b.size;
    uint8_t lastKind = b.kind;
    if (paragraphs > b.size) {
        Link next = linkAt(uint16_t(end(b)));
        if (b.kind == kMcbMore && next.owner == kOwnerFree && (next.kind == kMcbMore || next.kind == kMcbLast)) {
            // The neighbour's control block becomes data too: 10h plus a free 20h makes 31h
            // available.
            available += 1u + next.size;
            lastKind = next.kind;
        }
        if (available < paragraphs) {
            *largest = uint16_t(available);
            return kErrNoMemory;
        }
    }
    // Growing to 20h out of those 31h leaves a free block of 10h. After a shrink, merge joins the
    // rest to a free block behind it.
    if (available > paragraphs) {
        uint16_t rest = uint16_t(b.mcb + 1 + paragraphs);
        writeBlock(rest, lastKind, kOwnerFree, uint16_t(available - paragraphs - 1));
        g_.fill(rest, kMcbName, 0, kMcbNameLength);
        lastKind = kMcbMore;
    }
    writeBlock(b.mcb, lastKind, b.owner, paragraphs);
    merge();
    return kOk;
}

// The segment is not looked up in the chain, so it must be the data segment of a real block, or
// other guest memory is overwritten.
void MemoryArena::setOwner(uint16_t segment, uint16_t owner) { g_.w16(uint16_t(segment - 1), kMcbOwner, owner); }

void MemoryArena::setName(uint16_t segment, const char* name) {
    uint16_t mcb = uint16_t(segment - 1);
    g_.fill(mcb, kMcbName, 0, kMcbNameLength);
    // A name of full length is stored without a NUL and a longer one is cut.
    for (uint16_t i = 0; i < kMcbNameLength && name[i]; ++i) g_.w8(mcb, uint16_t(kMcbName + i), uint8_t(name[i]));
}

// Tests the structure first and the owners after it, stopping at the first fault; *why is written
// on failure alone.
bool MemoryArena::check(std::string* why) const {
    std::string reason;
    std::vector<Link> blocks;
    bool ok = walk(layout_.first, blocks, &reason);
    bool isLinked = ok && linked();
    uint32_t conventionalEnd = layout_.upper ? kHoleBlock : kConventionalTop;
    // The first walk can't reach unlinked upper memory, so its blocks are appended to go through
    // the same tests.
    if (ok && layout_.upper && !isLinked) ok = walk(kHoleBlock, blocks, &reason);
    bool reachedTop = false;
    for (size_t i = 0; ok && i < blocks.size(); ++i) {
        const Link& b = blocks[i];
        if (b.mcb < conventionalEnd && end(b) > conventionalEnd) {
            reason = "block at " + Hex(b.mcb) + " runs past the top of conventional memory";
            ok = false;
        } else if (end(b) == conventionalEnd) {
            reachedTop = true;
            bool last = b.kind == kMcbLast;
            if (layout_.upper && last == isLinked) {
                reason = "last conventional block at " + Hex(b.mcb) + " has the wrong kind for the link state";
                ok = false;
            }
        } else if (b.kind == kMcbLast && !(layout_.upper && end(b) == layout_.upperEnd)) {
            reason = "chain ends at " + Hex(end(b)) + " instead of the top";
            ok = false;
        }
        if (ok && b.mcb == kHoleBlock && layout_.upper &&
            (b.owner != kOwnerDos || end(b) != layout_.upperStart)) {
            reason = "the block joining upper memory is damaged";
            ok = false;
        }
    }
    if (ok && !reachedTop) {
        reason = "no block ends at the top of conventional memory";
        ok = false;
    }
    // Gathered in a pass of its own, because a block may lie below the block of the program that
    // owns it. A program is known by a block whose owner is its own data segment.
    std::set<uint16_t> programs;
    for (const Link& b : blocks)
        if (uint32_t(b.mcb) + 1 == b.owner) programs.insert(b.owner);
    for (size_t i = 0; ok && i < blocks.size(); ++i) {
        const Link& b = blocks[i];
        if (b.owner != kOwnerFree && b.owner != kOwnerDos && !programs.count(b.owner)) {
            reason = "block at " + Hex(b.mcb) + " belongs to " + Hex(b.owner) + ", which is no program";
            ok = false;
        }
    }
    if (!ok && why) *why = reason;
    return ok;
}

}  // namespace pc98::dos
