// The memory arena through INT 21h: allocation strategies, freeing and
// resizing, upper memory linked and not, the list of lists.
#include "tests/dos/dos_fixture.h"

namespace pc98::testing {
namespace {

// Segment where the first block after the upper-memory hole has its control block once the link is
// on. The tests also use it as a lower bound: a data segment at or above it lies in upper memory,
// and one below 9FFFh is conventional.
constexpr uint16_t kUpperStart = 0xD000;

// Alloc, Free, Strategy and Link each expect the carry flag clear, so a call that is meant to fail
// goes through Dos() directly. Strategy and link state persist between calls, which is why the
// tests that change them set them back before they end.
class MemoryChainTest : public DosTest {
protected:
    // On failure the test carries on, and the value returned is then DOS's error code, not a
    // segment.
    uint16_t Alloc(uint16_t paragraphs) {
        Regs r = Dos(0x4800, paragraphs);
        EXPECT_FALSE(r.carry()) << "allocating " << paragraphs;
        return r.ax;
    }
    void Free(uint16_t seg) { EXPECT_FALSE(Dos(0x4900, 0, 0, 0, 0, seg).carry()); }
    void Strategy(uint16_t s) { EXPECT_FALSE(Dos(0x5801, s).carry()); }
    void Link(bool on) { EXPECT_FALSE(Dos(0x5803, on ? 1 : 0).carry()); }
    // The control block of a data segment (segment 0 when there is none).
    McbInfo Block(uint16_t dataSeg) {
        // A control block takes one paragraph and its data starts in the next, so a block at
        // segment s serves data segment s + 1.
        for (const McbInfo& b : sys().memoryChain())
            if (b.segment + 1 == dataSeg) return b;
        return McbInfo{};
    }
    // Largest free block below the upper-memory hole.
    uint16_t FreeTop() {
        uint16_t seg = 0;
        // Each match replaces the one before, so the result is the last free block in chain order.
        // It is the segment of the control block, and callers add 1 to reach the data.
        for (const McbInfo& b : sys().memoryChain())
            if (b.owner == 0 && b.segment < 0x9FFF) seg = b.segment;
        return seg;
    }
};

TEST_F(MemoryChainTest, BootChainRunsFromDosDataToTheTop) {
    std::vector<McbInfo> chain = sys().memoryChain();
    // An assertion and not an expectation, because the lines below index the chain up to element
    // 2.
    ASSERT_GE(chain.size(), 4u);
    EXPECT_EQ(chain[0].owner, 8);
    EXPECT_EQ(chain[0].name, "SD");
    const McbInfo& shell = chain[2];
    EXPECT_EQ(shell.name, "COMMAND");
    // A program is identified by the segment of its PSP, which is the first data paragraph of its
    // own block, so the shell's block is owned by itself.
    EXPECT_EQ(shell.owner, shell.segment + 1);
    EXPECT_EQ(chain[1].owner, shell.owner);  // the shell's environment
    const McbInfo& last = chain.back();
    EXPECT_EQ(last.kind, 'Z');
    EXPECT_EQ(last.owner, 0);
    // Data start plus size gives the first paragraph behind a block. Conventional memory stops one
    // paragraph short of A000h here because 9FFFh holds the control block that leads over the
    // hole.
    EXPECT_EQ(last.segment + 1 + last.size, 0x9FFF);  // upper memory present, not linked
    // Blocks must lie end to end with no gap: the paragraph behind one block is the control block
    // of the next, and only the final one may have kind Z.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        EXPECT_EQ(chain[i].kind, 'M');
        EXPECT_EQ(chain[i].segment + 1 + chain[i].size, chain[i + 1].segment);
    }
}

TEST_F(MemoryChainTest, StrategiesPickFirstBestAndLastFit) {
    // Holes of 40h and 20h paragraphs between used blocks, then the free rest.
    uint16_t a = Alloc(0x100), b = Alloc(0x40), c = Alloc(0x100), d = Alloc(0x20), e = Alloc(0x100);
    // a, c and e stay allocated as walls. Without them the two holes would merge with each other
    // or with the free rest, and the three strategies could not be told apart.
    Free(b);
    Free(d);
    uint16_t top = FreeTop();
    // First paragraph behind the highest free block. With the top at 9FFFh, a last-fit request for
    // 10h paragraphs gets data segment 9FEFh, with its control block at 9FEEh.
    uint16_t topEnd = uint16_t(top + 1 + Block(top + 1).size);
    struct Case {
        uint16_t strategy;
        uint16_t expected;
    } cases[] = {
        {0, b},                         // first fit: the first hole that is big enough
        {1, d},                         // best fit: the smallest that is big enough
        {2, uint16_t(topEnd - 0x10)},   // last fit: the end of the highest free block
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.strategy);
        Strategy(k.strategy);
        EXPECT_EQ(Dos(0x5800).ax, k.strategy);
        uint16_t got = Alloc(0x10);
        EXPECT_EQ(got, k.expected);
        McbInfo blk = Block(got);
        // Function 62h returns the current PSP in BX, and a new block must belong to that program.
        EXPECT_EQ(blk.owner, Dos(0x6200).bx);
        EXPECT_EQ(blk.size, 0x10);
        // The piece has to merge back into its hole before the next strategy is tried. Left split,
        // a free block of exactly 10h would become the best fit in place of d.
        Free(got);
    }
    Strategy(0);
    for (uint16_t s : {a, c, e}) Free(s);
    EXPECT_EQ(sys().memoryChain().size(), 4u) << "freed neighbours merge back into one block";
}

TEST_F(MemoryChainTest, ResizeGrowsIntoFreeSpaceAndReportsTheMaximum) {
    uint16_t a = Alloc(0x20), b = Alloc(0x20), c = Alloc(0x20);
    Free(b);
    Regs grow = Dos(0x4A00, 0x41, 0, 0, 0, a);  // all of b and its control block
    EXPECT_FALSE(grow.carry());
    EXPECT_EQ(Block(a).size, 0x41);
    // The grown block now ends right at c's control block, so there is nothing left between them.
    EXPECT_EQ(Block(a).segment + 1 + 0x41, c - 1);
    Regs tooBig = Dos(0x4A00, 0x42, 0, 0, 0, a);
    EXPECT_TRUE(tooBig.carry());
    EXPECT_EQ(tooBig.ax, 8);
    // The maximum counts the paragraphs the block already has: 20h of its own, 1 for b's control
    // block and 20h of b make 41h.
    EXPECT_EQ(tooBig.bx, 0x41);
    EXPECT_EQ(Block(a).size, 0x41) << "a failed grow leaves the block alone";
    EXPECT_FALSE(Dos(0x4A00, 0x08, 0, 0, 0, a).carry());
    // After shrinking to 8 paragraphs, a + 8 is the first one given up and becomes a new control
    // block, so its data segment is a + 9. One paragraph goes to that control block, which leaves
    // 41h - 8 - 1 = 38h free.
    McbInfo rest = Block(a + 9);
    EXPECT_EQ(rest.segment, a + 8);
    EXPECT_EQ(rest.owner, 0);
    EXPECT_EQ(rest.size, 0x41 - 0x08 - 1);
    Free(a);
    Free(c);
}

TEST_F(MemoryChainTest, RefusesWhatItCannotDo) {
    // No arena can satisfy FFFFh paragraphs, so this is the usual way to ask DOS for the largest
    // free block.
    Regs huge = Dos(0x4800, 0xFFFF);
    EXPECT_TRUE(huge.carry());
    EXPECT_EQ(huge.ax, 8);
    McbInfo last = sys().memoryChain().back();
    EXPECT_EQ(huge.bx, last.size) << "BX tells the largest block there is";

    uint16_t a = Alloc(0x10);
    // The table is filled after the allocation above, so back() is the free rest that remains
    // behind it, and a + 1 points into a block that is in use.
    struct Case {
        const char* what;
        uint16_t ax, bx, es;
        uint16_t error;
    } cases[] = {
        {"free inside a block", 0x4900, 0, uint16_t(a + 1), 9},
        {"free DOS's own block", 0x4900, 0, uint16_t(sys().memoryChain()[0].segment + 1), 9},
        {"resize a free block", 0x4A00, 4, uint16_t(sys().memoryChain().back().segment + 1), 9},
        {"unknown strategy", 0x5801, 0x03, 0, 1},
        {"unknown link state", 0x5803, 2, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Regs r = Dos(k.ax, k.bx, 0, 0, 0, k.es);
        EXPECT_TRUE(r.carry());
        EXPECT_EQ(r.ax, k.error);
        EXPECT_EQ(r.bx, k.bx) << "only a lack of memory answers in BX";
    }
    Free(a);
}

TEST_F(MemoryChainTest, UpperMemoryLinksIntoTheChain) {
    EXPECT_EQ(Dos(0x5802).al(), 0);
    Link(true);
    EXPECT_EQ(Dos(0x5802).al(), 1);
    std::vector<McbInfo> chain = sys().memoryChain();
    // The hole is covered by a block of its own owned by DOS, so the chain can step over it
    // without treating it as free. From 9FFFh to D000h that makes a size of 3000h paragraphs.
    auto hole = std::find_if(chain.begin(), chain.end(), [](const McbInfo& b) { return b.segment == 0x9FFF; });
    ASSERT_NE(hole, chain.end());
    EXPECT_EQ((hole - 1)->kind, 'M') << "the last conventional block leads on";
    EXPECT_EQ(hole->owner, 8);
    EXPECT_EQ((hole + 1)->segment, kUpperStart);
    EXPECT_EQ(chain.back().kind, 'Z');

    Strategy(0x82);  // last fit, upper memory first
    uint16_t high = Alloc(0x100);
    EXPECT_GE(high, kUpperStart);
    Strategy(0x40);
    // The request is made to fail so that BX reports the largest upper block. Taking exactly that
    // size next leaves upper memory too full for the two small requests that follow.
    uint16_t bigUpper = Dos(0x4800, 0xFFFF).bx;
    uint16_t rest = Alloc(bigUpper);  // fills upper memory
    EXPECT_GE(rest, kUpperStart);
    Strategy(0x80);
    uint16_t fallback = Alloc(0x10);
    EXPECT_LT(fallback, 0x9FFF) << "80h falls back to conventional memory";
    Strategy(0x40);
    Regs only = Dos(0x4800, 0x10);
    EXPECT_TRUE(only.carry()) << "40h takes upper memory only";
    Strategy(0);
    for (uint16_t s : {high, rest, fallback}) Free(s);
    Link(false);
    EXPECT_EQ(sys().memoryChain().back().segment + 1 + sys().memoryChain().back().size, 0x9FFF);
}

TEST_F(MemoryChainTest, UpperStrategyWithoutTheLinkStaysConventional) {
    // The strategy is accepted even though the link is off, but the allocation still searches only
    // the conventional part of the chain.
    Strategy(0x82);
    uint16_t s = Alloc(0x10);
    EXPECT_LT(s, 0x9FFF);
    Free(s);
    Strategy(0);
}

TEST_F(MemoryChainTest, ListOfListsLeadsToFirstBlockAndUpperMemoryWord) {
    Regs r = Dos(0x5200);
    uint32_t lol = r.es * 16u + r.bx;
    // The word just before the list of lists holds the segment of the first control block.
    EXPECT_EQ(Word(lol - 2), sys().memoryChain()[0].segment);
    // A far pointer is stored offset first, so the segment is the word at 14h and the offset the
    // word at 12h.
    uint32_t dbi = Word(lol + 0x14) * 16u + Word(lol + 0x12);
    // The word at 1Fh names the control block where upper memory joins the chain, the same 9FFFh
    // that the link test finds. Bit 0 of the byte at 1Ch follows the link state.
    EXPECT_EQ(Word(dbi + 0x1F), 0x9FFF);
    EXPECT_EQ(mem()[dbi + 0x1C] & 1, 0);
    Link(true);
    EXPECT_EQ(mem()[dbi + 0x1C] & 1, 1);
    Link(false);
    EXPECT_EQ(mem()[dbi + 0x1C] & 1, 0);
}

// Hands false to the fixture, which gives a machine without upper memory. No control block is
// needed at 9FFFh then, so conventional memory runs one paragraph further, up to A000h.
class NoUpperMemoryTest : public DosTest {
protected:
    NoUpperMemoryTest() : DosTest(false) {}
};

TEST_F(NoUpperMemoryTest, ChainEndsAtTheTopAndTheLinkIsRefused) {
    EXPECT_EQ(sys().memoryChain().back().segment + 1 + sys().memoryChain().back().size, 0xA000);
    Regs r = Dos(0x5200);
    uint32_t lol = r.es * 16u + r.bx;
    uint32_t dbi = Word(lol + 0x14) * 16u + Word(lol + 0x12);
    // FFFFh stands for no upper memory, so there is nothing that function 5803h could link.
    EXPECT_EQ(Word(dbi + 0x1F), 0xFFFF);
    EXPECT_TRUE(Dos(0x5803, 1).carry());
    EXPECT_EQ(Dos(0x5802).al(), 0);
}

TEST_F(MemoryChainTest, CheckFindsDamage) {
    std::string why;
    uint16_t a = Dos(0x4800, 0x10).ax;
    // Linear address of the control block: kind at byte 0, owner word at 1, size word at 3. The
    // cases below hit the high bytes of the owner and the size, at 2 and 4.
    uint32_t mcb = (a - 1) * 16u;
    struct Case {
        const char* what;
        uint32_t at;
        uint8_t value;
    } cases[] = {
        {"kind byte", mcb, 'X'},
        {"owner that is no program", mcb + 2, 0x77},
        {"size past the top", mcb + 4, 0xF0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        uint8_t saved = mem()[k.at];
        mem()[k.at] = k.value;
        EXPECT_FALSE(sys().checkMemoryChain(&why));
        EXPECT_FALSE(why.empty());
        // Each damage is undone before the next, so that every case is found on its own merits and
        // the arena is known to pass again.
        mem()[k.at] = saved;
        EXPECT_TRUE(sys().checkMemoryChain(&why)) << why;
    }
    mem()[mcb] = 'X';
    EXPECT_EQ(Dos(0x4800, 0x10).ax, 7) << "a trashed arena refuses allocation";
    // The kind byte must be back before the free below, which walks the same arena. M is right
    // because the free rest follows this block.
    mem()[mcb] = 'M';
    Dos(0x4900, 0, 0, 0, 0, a);
}

TEST_F(MemoryChainTest, AllocationFaultAtTheNthCall) {
    // Counting starts here, so the first allocation succeeds and the second fails with error 8,
    // just like a real lack of memory.
    sys().injectFault(DosFault::Allocate, 2);
    uint16_t a = Alloc(0x10);
    Regs second = Dos(0x4800, 0x10);
    EXPECT_TRUE(second.carry());
    EXPECT_EQ(second.ax, 8);
    uint16_t c = Alloc(0x10);  // the fault fires once
    Free(a);
    Free(c);
}

}  // namespace
}  // namespace pc98::testing
