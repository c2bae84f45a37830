// The near heap in the program's own segment and far blocks from DOS:
// where the memory lies, exhaustion, giving memory back, foreign frees.
#include <string>
#include <vector>

#include "platform/api.h"
#include "rt/rt.h"
#include "tests/rt/dos_fixture.h"

namespace {

class RtHeap : public RtDos {
protected:
    // Size in paragraphs of a block of the test program's (0 when none).
    uint16_t BlockSize(uint16_t segment) {
        for (const pc98::McbInfo& b : system_->memoryChain())
            if (b.segment + 1u == segment) return b.size;
        return 0;
    }
    // Paragraphs in blocks owned by the test program, its own block aside.
    size_t FarParagraphs() {
        size_t n = 0;
        for (const pc98::McbInfo& b : system_->memoryChain())
            if (b.owner == current && b.segment != current - 1) n += b.size + 1u;
        return n;
    }
    void ExpectChainSound() {
        std::string why;
        EXPECT_TRUE(system_->checkMemoryChain(&why)) << why;
    }
    uint16_t current = 0;
};

TEST_F(RtHeap, NearHeapTakesTheRestOfTheSegmentAndGivesItBack) {
    Run("", [&](int, char**) {
        current = sys::ownSegment();
        uint16_t before = BlockSize(current);
        size_t farBefore = FarParagraphs();
        auto* p = static_cast<uint8_t*>(rt::malloc(1000));
        if (p == nullptr) return 1;
        EXPECT_EQ(BlockSize(current), 0x0FFF);
        // Near: its far address is in the program's segment, above the block
        // as it was.
        FarPtr far = sys::farOf(p);
        EXPECT_EQ(far.seg, current);
        EXPECT_GE(far.off, before * 16u);
        p[0] = 0x5A;
        p[999] = 0xA5;
        EXPECT_EQ(sys::peek8(far), 0x5A);
        EXPECT_EQ(sys::peek8(far + 999), 0xA5);
        rt::free(p);

        // Fill it, then everything freed joins up again for one large block.
        std::vector<void*> held;
        while (void* q = rt::malloc(1000)) held.push_back(q);
        size_t room = (0x0FFFu - before) * 16u;
        EXPECT_GE(held.size(), room / 1008 - 1);
        EXPECT_LE(held.size(), room / 1008);
        EXPECT_EQ(rt::malloc(1000), nullptr);
        for (void* q : held) {
            rt::memset(q, 0xEE, 1000);
            rt::free(q);
        }
        auto* big = static_cast<uint8_t*>(rt::calloc(room - 64, 1));
        if (big == nullptr) return 1;
        bool zeroed = true;
        for (size_t i = 0; i < room - 64; ++i) zeroed = zeroed && big[i] == 0;
        EXPECT_TRUE(zeroed);
        rt::free(big);
        EXPECT_EQ(FarParagraphs(), farBefore);
        ExpectChainSound();
        return 0;
    });
}

TEST_F(RtHeap, RefusedGrowthAndForeignFrees) {
    Run("", [&](int, char**) {
        current = sys::ownSegment();
        EXPECT_EQ(rt::malloc(0x10000), nullptr);
        EXPECT_EQ(rt::calloc(size_t(1) << 40, size_t(1) << 30), nullptr);
        // DOS refusing to grow the block leaves the heap empty, and a later
        // call tries again.
        system_->injectFault(pc98::DosFault::Allocate, 1);
        EXPECT_EQ(rt::malloc(16), nullptr);
        system_->clearFaults();
        auto* p = static_cast<uint8_t*>(rt::malloc(64));
        if (p == nullptr) return 1;

        // free ignores what malloc did not give: near data, host memory, a
        // pointer into a block, the same block twice.
        int local = 0;
        rt::free(sys::nearPointer(sys::kProgramNearOffset, 16));
        rt::free(&local);
        rt::free(p + 8);
        auto* q = static_cast<uint8_t*>(rt::malloc(64));
        EXPECT_NE(q, p);
        rt::free(p);
        rt::free(p);
        rt::free(nullptr);
        auto* again = static_cast<uint8_t*>(rt::malloc(64));
        EXPECT_EQ(again, p);
        auto* third = static_cast<uint8_t*>(rt::malloc(64));
        EXPECT_NE(third, q);   // the double free did not hand out p twice
        EXPECT_NE(third, p);
        ExpectChainSound();
        return 0;
    });
}

// The first far block comes after the heap has taken its room, which it
// could not take with a block straight above the program's.
TEST_F(RtHeap, TheHeapGrowsBeforeTheFirstFarBlock) {
    Run("", [&](int, char**) {
        current = sys::ownSegment();
        system_->injectFault(pc98::DosFault::Allocate, 1);
        EXPECT_EQ(rt::farAlloc(16), 0);
        system_->clearFaults();
        uint16_t block = rt::farAlloc(16);
        EXPECT_NE(block, 0);
        EXPECT_EQ(BlockSize(current), 0x0FFF);
        EXPECT_NE(rt::malloc(50000), nullptr);
        return 0;
    });
}

TEST_F(RtHeap, FarBlocksAreOwnedByTheProgramAndRunOutWithDosMemory) {
    Run("", [&](int, char**) {
        current = sys::ownSegment();
        EXPECT_EQ(rt::farAlloc(rt::kMaxFarBlock + 1), 0);
        size_t farBefore = FarParagraphs();
        std::vector<uint16_t> held;
        while (uint16_t b = rt::farAlloc(60000)) held.push_back(b);
        EXPECT_GT(held.size(), 3u);   // several hundred KiB of conventional memory
        EXPECT_EQ(FarParagraphs() - farBefore, held.size() * (60000 / 16 + 1));
        sys::fillFar(MakeFar(held.back(), 0), 0x77, 60000);
        EXPECT_EQ(sys::peek8(MakeFar(held.back(), 59999)), 0x77);

        // farFree gives back only the program's own far blocks.
        uint16_t foreign = 0;
        for (const pc98::McbInfo& b : system_->memoryChain())
            if (b.owner != 0 && b.owner != current) foreign = uint16_t(b.segment + 1);
        EXPECT_NE(foreign, 0);
        rt::farFree(0);
        rt::farFree(current);
        rt::farFree(foreign);
        rt::farFree(uint16_t(held[0] + 1));
        EXPECT_NE(BlockSize(current), 0);
        EXPECT_NE(BlockSize(foreign), 0);
        EXPECT_EQ(FarParagraphs() - farBefore, held.size() * (60000 / 16 + 1));
        for (uint16_t b : held) rt::farFree(b);
        EXPECT_EQ(FarParagraphs(), farBefore);
        EXPECT_NE(rt::farAlloc(rt::kMaxFarBlock), 0);
        ExpectChainSound();
        return 0;
    });
}

TEST(FarAdvance, KeepsTheSegmentWithinItAndNormalisesBeyond) {
    struct Case { FarPtr from; uint32_t n; FarPtr expected; };
    const Case cases[] = {
        {{0x0010, 0x2000}, 0xFFEF, {0xFFFF, 0x2000}},
        {{0x0010, 0x2000}, 0xFFF0, {0x0000, 0x3000}},
        {{0x0000, 0x2000}, 63360, {63360, 0x2000}},
        {{0xFFFF, 0x1000}, 1, {0x0000, 0x2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        FarPtr got = rt::farAdvance(c.from, c.n);
        EXPECT_EQ(got.linear(), c.from.linear() + c.n);
        EXPECT_TRUE(got == c.expected) << std::hex << got.seg << ":" << got.off;
    }
}

}  // namespace
