// The heap on DOS memory blocks: ownership, far addresses, exhaustion and
// giving memory back.
#include <string>
#include <vector>

#include "platform/api.h"
#include "rt/rt.h"
#include "tests/rt/dos_fixture.h"

namespace {

class RtHeap : public RtDos {
protected:
    // Paragraphs in blocks owned by the test program, its own block aside.
    size_t HeapParagraphs() {
        size_t n = 0;
        for (const pc98::McbInfo& b : system_->memoryChain())
            if (b.owner == current && b.segment != current - 1) n += b.size + 1u;
        return n;
    }
    uint16_t current = 0;
};

TEST_F(RtHeap, BlocksAreOwnedByTheProgramAndFreedForReal) {
    size_t during = 0, afterFree = 0;
    bool farMatches = false;
    Run("", [&](int, char**) {
        current = sys::ownSegment();
        size_t before = HeapParagraphs();
        auto* p = static_cast<uint8_t*>(rt::malloc(1000));
        EXPECT_NE(p, nullptr);
        p[0] = 0x5A;
        p[999] = 0xA5;
        FarPtr far = rt::farAddress(p);
        farMatches = far.off == 0 && sys::peek8(far) == 0x5A && sys::peek8(far + 999) == 0xA5;
        during = HeapParagraphs() - before;
        rt::free(p);
        afterFree = HeapParagraphs() - before;
        std::string why;
        EXPECT_TRUE(system_->checkMemoryChain(&why)) << why;
        return 0;
    });
    EXPECT_TRUE(farMatches);
    EXPECT_GE(during, 1000u / 16);
    EXPECT_EQ(afterFree, 0u);
}

TEST_F(RtHeap, ExhaustionGivesNullAndFreeingMakesRoomAgain) {
    int blocks = 0;
    bool again = false, zeroed = true;
    Run("", [&](int, char**) {
        std::vector<void*> held;
        while (void* p = rt::malloc(60000)) held.push_back(p);
        blocks = int(held.size());
        EXPECT_EQ(rt::malloc(60000), nullptr);
        for (void* p : held) {
            rt::memset(p, 0xEE, 60000);
            rt::free(p);
        }
        auto* c = static_cast<uint8_t*>(rt::calloc(6000, 10));
        again = c != nullptr;
        for (int i = 0; c && i < 60000; ++i) zeroed = zeroed && c[i] == 0;
        rt::free(c);
        return 0;
    });
    EXPECT_GT(blocks, 3);     // several hundred KiB of conventional memory
    EXPECT_TRUE(again);
    EXPECT_TRUE(zeroed);
}

TEST_F(RtHeap, RefusedAndForeignRequests) {
    Run("", [&](int, char**) {
        current = sys::ownSegment();
        EXPECT_EQ(rt::malloc(size_t(1) << 20), nullptr);
        EXPECT_EQ(rt::calloc(size_t(1) << 40, size_t(1) << 30), nullptr);
        system_->injectFault(pc98::DosFault::Allocate, 1);
        EXPECT_EQ(rt::malloc(16), nullptr);
        system_->clearFaults();

        // free ignores what malloc did not give: near data, host memory, a
        // pointer into a block, the same block twice.
        size_t before = HeapParagraphs();
        int local = 0;
        auto* p = static_cast<uint8_t*>(rt::malloc(64));
        rt::free(sys::nearPointer(sys::kProgramNearOffset, 16));
        rt::free(&local);
        rt::free(p + 16);
        EXPECT_GT(HeapParagraphs(), before);
        rt::free(p);
        rt::free(p);
        rt::free(nullptr);
        EXPECT_EQ(HeapParagraphs(), before);
        std::string why;
        EXPECT_TRUE(system_->checkMemoryChain(&why)) << why;

        // Near data keeps the program's own segment in its far address.
        FarPtr near = rt::farAddress(sys::nearPointer(sys::kProgramNearOffset, 1));
        EXPECT_EQ(near.seg, current);
        EXPECT_EQ(near.off, sys::kProgramNearOffset);
        return 0;
    });
}

}  // namespace
