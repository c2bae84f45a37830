// DOS's memory arena: a chain of memory control blocks in guest memory from
// the first block up to the top of conventional memory and, when the DOS has
// upper memory, a second chain there.  The two are joined by a DOS-owned
// block at 9FFFh that covers the hole between them (graphic planes, ROM);
// upper memory is linked into the chain by marking the last conventional
// block 'M' instead of 'Z'.
//
// Allocation strategy (function 58h): bits 1-0 fit (0 first, 1 best,
// 2 last), bits 7-6 area (00h conventional only, 40h upper only, 80h upper
// first, then conventional).  The area bits take effect only while upper
// memory is linked; unlinked, every allocation comes from conventional
// memory.  Adjacent free blocks are merged whenever a block is freed or
// shrunk.  Blocks owned by DOS itself (owner 8) cannot be freed or resized.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/guest_memory.h"

namespace pc98::dos {

struct ArenaLayout {
    uint16_t first = 0;               // segment of the first control block
    bool upper = false;               // the DOS has upper memory
    uint16_t upperStart = 0xD000;     // its first control block
    uint16_t upperEnd = 0xE000;       // first segment past it
};

constexpr uint16_t kConventionalTop = 0xA000;  // first segment past conventional memory
constexpr uint16_t kHoleBlock = 0x9FFF;        // the DOS block that joins the chains
constexpr uint16_t kNoUpperMemory = 0xFFFF;

struct ArenaBlock {
    uint16_t mcb;    // segment of the control block (data at mcb + 1)
    uint8_t kind;    // 'M' or 'Z' (or whatever a corrupt chain holds)
    uint16_t owner;
    uint16_t size;
    std::string name;
};

constexpr int kBlocksWalkedFree = 4096;

class MemoryArena {
public:
    explicit MemoryArena(uint8_t* memory) : g_(memory) {}

    // Writes the empty arena: one free block per region (and the hole block).
    void format(const ArenaLayout& layout);
    const ArenaLayout& layout() const { return layout_; }

    // Each returns 0 or a DosError.  `largest` gets the biggest block that
    // could have been had (function 48h/4Ah answer BX on failure).
    uint16_t allocate(uint16_t paragraphs, uint16_t owner, uint16_t* segment, uint16_t* largest);
    uint16_t release(uint16_t segment);
    // Frees every block of `owner` in one walk (a program's end); the
    // linear ranges they held go to *freed.  Returns how many there were.
    uint16_t releaseAllOf(uint16_t owner, std::vector<std::pair<uint32_t, uint32_t>>* freed);
    // Control blocks read since the last call past the first
    // kBlocksWalkedFree of each walk: chains longer than DOS ever builds
    // (one forged of thousands of empty blocks), whose walks cost time.
    uint64_t takeBlocksWalked() {
        uint64_t n = walked_;
        walked_ = 0;
        return n;
    }
    uint16_t resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest);
    // Takes `paragraphs` at the bottom of the conventional arena as a block
    // owned by `owner` (boot-time blocks); returns its data segment or 0.
    uint16_t carve(uint16_t paragraphs, uint16_t owner, const char* name);

    uint16_t strategy() const { return strategy_; }
    uint16_t setStrategy(uint16_t strategy);
    bool linked() const;
    uint16_t setLinked(bool on);
    uint16_t firstUpperBlock() const { return layout_.upper ? kHoleBlock : kNoUpperMemory; }

    // A control block without its name: what walks of the chain need,
    // cheap to copy, as a nest of a thousand programs walks long chains often.
    struct Link {
        uint16_t mcb;
        uint8_t kind;
        uint16_t owner;
        uint16_t size;
    };

    // The chain as DOS walks it from the first block (through upper memory
    // when linked), and every block of both chains.
    std::vector<ArenaBlock> chain() const;
    std::vector<Link> allLinks() const;
    // A block's control block when `segment` is the data segment of a block
    // of either chain.
    bool findLink(uint16_t segment, Link* block) const;

    void setOwner(uint16_t segment, uint16_t owner);
    void setName(uint16_t segment, const char* name);

    // Walks every chain: kinds, ends, owners (0, 8 or a PSP that owns its
    // own block).  False with a reason on the first fault.
    bool check(std::string* why) const;

private:
    static uint32_t end(const Link& b) { return uint32_t(b.mcb) + 1 + b.size; }
    Link linkAt(uint16_t mcb) const;
    ArenaBlock named(const Link& b) const;
    bool walk(uint16_t from, std::vector<Link>& out, std::string* why) const;
    // A walk from the first block that says what it added to walked_, so
    // that an operation that would walk the unchanged chain again can reuse
    // the blocks and charge the walk all the same.
    uint64_t walkFirst(std::vector<Link>& out, bool* ok) const;
    static bool linkedIn(const std::vector<Link>& conventional);
    // Every block of both chains, given the walk from the first block.
    std::vector<Link> withUpper(std::vector<Link> conventional, uint64_t walkedThere) const;

    bool inUpper(uint16_t mcb) const { return layout_.upper && mcb >= layout_.upperStart; }
    bool pick(const std::vector<Link>& blocks, bool upperArea, uint16_t paragraphs, Link* found,
              uint16_t* largest) const;
    void writeBlock(uint16_t mcb, uint8_t kind, uint16_t owner, uint16_t size);
    // Merges over `blocks`, every block of both chains as they stand now.
    void merge(const std::vector<Link>& blocks);
    void merge() { merge(allLinks()); }

    GuestMemory g_;
    ArenaLayout layout_;
    uint16_t strategy_ = 0;
    mutable uint64_t walked_ = 0;
};

}  // namespace pc98::dos
