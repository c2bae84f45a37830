// The 409-line blocks of option M5 and the named-block allocator: where the
// blocks go (conventional or upper memory), who owns them, and that I,
// M5-- and removal leave nothing behind.
#include <cstring>

#include "common/private_function.h"
#include "tests/util/nzmut_fixture.h"

#include "common/line409_start.h"

namespace nzmut_test {
namespace {

using Blocks409 = NzmutTest;

constexpr uint16_t kUpperStart = 0xD000;
// The top of conventional memory, or the block there that links upper memory.
constexpr uint16_t kConventionalTop = 0x9FFF;


TEST_F(Blocks409, PlusAllocatesBothBlocksForTheDriverFromTheTop) {
    Install();
    // /M5+ only gets the blocks and arms the mode: the function flag is set, while line409Active
    // stays 0 and the display keeps its 400 lines until /M5++.
    EXPECT_EQ(Run("NZMUT /M5+"), 0);
    EXPECT_EQ(out_, kHead + " 1:/M5+\n４０９ＬＩＮＥモードォ！ >ON\n");
    WorkArea w = Work();
    EXPECT_EQ(w.line409Blocks, 1);
    EXPECT_TRUE(w.functionFlags & kFlagLine409);
    EXPECT_EQ(w.line409Active, 0);
    EXPECT_EQ(system_->machine().displayLines(), 400);

    FarPtr line = w.lineBuffer, font = w.fontBuffer;
    EXPECT_EQ(line.off, 0);
    EXPECT_EQ(font.off, 0);
    auto lines = Blocks("NEZMO409"), fonts = Blocks("RARUVARO");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(fonts.size(), 1u);
    // A block's data starts one paragraph after its memory control block, so the segment in the
    // chain is one less than the one in the work area.
    EXPECT_EQ(lines[0].segment + 1, line.seg);
    EXPECT_EQ(fonts[0].segment + 1, font.seg);
    EXPECT_EQ(lines[0].size, 180);
    EXPECT_EQ(fonts[0].size, 18);
    EXPECT_EQ(lines[0].owner, w.driverPsp);
    EXPECT_EQ(fonts[0].owner, w.driverPsp);
    EXPECT_GE(line.seg + 180, kConventionalTop);  // last fit: the top of conventional memory
    EXPECT_LT(font.seg, line.seg);
    EXPECT_EQ(0, std::memcmp(Memory(line), kStatusLineStart, sizeof kStatusLineStart));
    EXPECT_EQ(0, std::memcmp(Memory(font), kDigitFontStart, sizeof kDigitFontStart));
    ExpectChainSound();
}

TEST_F(Blocks409, SwitchingReportingAndFreeing) {
    Install();
    // The second /M5+ and the /M5++ find the blocks in place, so one block of each name is
    // expected. /M5++ is what switches the display to 409 lines.
    EXPECT_EQ(Run("NZMUT /M5+ /M5+ /M5++ /M5"), 0);
    EXPECT_TRUE(Contains(out_, " 4:/M5\n４０９ＬＩＮＥモードォ！ >ON\n表示状態\n")) << out_;
    EXPECT_EQ(Blocks("NEZMO409").size(), 1u);
    EXPECT_EQ(Blocks("RARUVARO").size(), 1u);
    EXPECT_EQ(system_->machine().displayLines(), 409);
    EXPECT_EQ(Work().line409Active, 1);

    // /M5- brings back 400 lines and clears the flag but keeps the blocks; freeing them takes
    // /M5--, whose repetition with nothing left to free still succeeds.
    EXPECT_EQ(Run("NZMUT /M5- /M5"), 0);
    EXPECT_EQ(out_, kHead + " 1:/M5-\n４０９ＬＩＮＥモードォ！ >OFF\n 2:/M5\n４０９ＬＩＮＥモードォ！ >OFF\n");
    EXPECT_EQ(system_->machine().displayLines(), 400);
    EXPECT_FALSE(Work().functionFlags & kFlagLine409);
    EXPECT_EQ(Work().line409Blocks, 1);

    EXPECT_EQ(Run("NZMUT /M5-- /M5--"), 0);
    EXPECT_TRUE(Blocks("NEZMO409").empty());
    EXPECT_TRUE(Blocks("RARUVARO").empty());
    EXPECT_EQ(Work().line409Blocks, 0);
    EXPECT_EQ(OwnedBy(Work().driverPsp), 1);
    ExpectChainSound();

    EXPECT_EQ(Run("NZMUT /M5+"), 0);
    EXPECT_EQ(Blocks("NEZMO409").size(), 1u);
    EXPECT_EQ(Work().line409Blocks, 1);
}

TEST_F(Blocks409, IFreesTheBlocksAndDisarmsModeKey5) {
    Install();
    ASSERT_EQ(Run("NZMUT /M5++"), 0);
    EXPECT_EQ(Run("NZMUT /I"), 0);
    WorkArea w = Work();
    EXPECT_EQ(w.line409Blocks, 0);
    // The pointers have to be cleared along with the blocks, or the driver would keep addresses of
    // memory that DOS can give to another program.
    EXPECT_TRUE(FarPtr(w.fontBuffer).isNull());
    EXPECT_TRUE(FarPtr(w.lineBuffer).isNull());
    EXPECT_FALSE(w.functionFlags & kFlagLine409);
    EXPECT_TRUE(Blocks("NEZMO409").empty());
    EXPECT_TRUE(Blocks("RARUVARO").empty());
    EXPECT_EQ(system_->machine().displayLines(), 400);
    ExpectChainSound();
}

TEST_F(Blocks409, FailedAllocationLeavesNothingHalfOwned) {
    // With 2 the line buffer block has already been allocated when the font block fails, so it has
    // to be given back as well.
    for (int nth : {1, 2}) {  // the line buffer block, the font block
        SCOPED_TRACE(nth);
        system_.reset();
        Install();
        Regs get;
        // Function 5800h reads the allocation strategy, and 5802h below tells whether upper memory
        // is linked into the chain. Both are state of the whole system, so a run has to leave them
        // as it found them, also when it fails.
        get.ax = 0x5800;
        uint16_t strategy = Int21(get).ax;
        system_->injectFault(pc98::DosFault::Allocate, nth);
        // /M2+ stands after the failing option and must not take effect, which the check of
        // kFlagWrapAround shows.
        EXPECT_EQ(Run("NZMUT /U /M5+ /M2+"), 1);
        system_->clearFaults();
        EXPECT_EQ(out_, kHead + " 1:/U\n 2:/M5+\n４０９ＬＩＮＥモードォ！ＤＯＳメモリーが確保できませんでした.");
        EXPECT_EQ(Int21(get).ax, strategy);
        Regs link;
        link.ax = 0x5802;
        EXPECT_EQ(Int21(link).al(), 0);
        WorkArea w = Work();
        EXPECT_EQ(w.line409Blocks, 0);
        EXPECT_TRUE(FarPtr(w.lineBuffer).isNull());
        EXPECT_FALSE(w.functionFlags & (kFlagLine409 | kFlagWrapAround));
        EXPECT_TRUE(Blocks("NEZMO409").empty());
        EXPECT_TRUE(Blocks("RARUVARO").empty());
        ExpectChainSound();
    }
}

struct PlaceCase {
    const char* name;
    bool upperMemory;
    uint16_t productClass;
    const char* args;
    bool expectUpper;
};

TEST_F(Blocks409, UpperMemoryOnlyOnAClass5DosThatHasIt) {
    // Only the first row ends in upper memory. Options work from left to right, so a /U after /M5+
    // comes too late and a /L in between takes it back; in the other rows /U is accepted, but the
    // blocks stay low because upper memory is missing or the DOS is of another class.
    const PlaceCase cases[] = {
        {"upper", true, 0x0105, "/U /M5+", true},
        {"no upper memory", false, 0x0105, "/U /M5+", false},
        {"class 4", true, 0x0004, "/U /M5+", false},
        {"class 7", true, 0x0006, "/U /M5+", false},
        {"U after M5", true, 0x0105, "/M5+ /U", false},
        {"L after U", true, 0x0105, "/U /L /M5+", false},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        system_.reset();
        pc98::SystemSettings settings;
        settings.upperMemory = c.upperMemory;
        settings.productClass = c.productClass;
        Install(settings);
        Regs get;
        get.ax = 0x5800;
        uint16_t strategy = Int21(get).ax;
        EXPECT_EQ(Run(std::string("NZMUT ") + c.args), 0) << out_;
        WorkArea w = Work();
        FarPtr line = w.lineBuffer, font = w.fontBuffer;
        EXPECT_EQ(line.seg >= kUpperStart, c.expectUpper) << std::hex << line.seg;
        EXPECT_EQ(font.seg >= kUpperStart, c.expectUpper) << std::hex << font.seg;
        if (!c.expectUpper) {
            // Blocks kept out of upper memory still go to the top of conventional memory: the 180
            // paragraphs of the line buffer must reach 9FFFh.
            EXPECT_GE(line.seg + 180, kConventionalTop);
        }
        EXPECT_EQ(McbOwner(line.seg), w.driverPsp);
        EXPECT_EQ(McbName(line.seg), "NEZMO409");
        EXPECT_EQ(McbOwner(font.seg), w.driverPsp);
        EXPECT_EQ(McbName(font.seg), "RARUVARO");
        EXPECT_EQ(Int21(get).ax, strategy);
        Regs link;
        link.ax = 0x5802;
        EXPECT_EQ(Int21(link).al(), 0);
        ExpectChainSound();
    }
}

// U only affects the blocks of options to its right, the cursor set's too.
TEST_F(Blocks409, CursorSetBlockGoesUpOnlyAfterU) {
    const struct {
        const char* args;
        bool expectUpper;
    } cases[] = {{"/U /CS", true}, {"/CS /U", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        system_.reset();
        Install();
        WriteFile("S.NZM", MakeSet(2).bytes);
        EXPECT_EQ(Run(std::string("NZMUT ") + c.args), 0) << out_;
        WorkArea w = Work();
        uint16_t seg = FarPtr(w.userFrame).seg;
        EXPECT_EQ(seg >= kUpperStart, c.expectUpper) << std::hex << seg;
        EXPECT_EQ(McbOwner(seg), w.driverPsp);
        EXPECT_EQ(McbName(seg), "DIVADARO");
        ExpectChainSound();
    }
}

TEST_F(Blocks409, UpperMemoryLinkedByTheUserStaysLinked) {
    Install();
    Regs link;
    // Function 5803h with BX = 1 links upper memory into the chain. The run must put back the
    // state it found, here linked, and not simply unlink; the link also lets Blocks find a block
    // up there.
    link.ax = 0x5803;
    link.bx = 1;
    Int21(link);
    EXPECT_EQ(Run("NZMUT /U /M5+"), 0);
    link.ax = 0x5802;
    EXPECT_EQ(Int21(link).al(), 1);
    auto lines = Blocks("NEZMO409");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GE(lines[0].segment, kUpperStart);
    EXPECT_EQ(lines[0].owner, Work().driverPsp);
    ExpectChainSound();
}

TEST_F(Blocks409, RemovalFreesEveryBlockTheDriverHeld) {
    Install();
    WriteFile("S.NZM", MakeSet(2).bytes);
    ASSERT_EQ(Run("NZMUT /CS /U /M5+"), 0) << out_;
    WorkArea w = Work();
    uint16_t psp = w.driverPsp;
    // The segments are noted before /R, since the work area goes away with the driver. They prove
    // that the test had blocks in upper memory to free.
    uint16_t upper[] = {FarPtr(w.lineBuffer).seg, FarPtr(w.fontBuffer).seg};
    EXPECT_EQ(Run("NZMUT /R"), 0);
    for (uint16_t seg : upper) EXPECT_GE(seg, kUpperStart);
    Regs link;  // so that the chain shows upper memory too
    link.ax = 0x5803;
    link.bx = 1;
    Int21(link);
    // Searching by owner finds blocks of any name that removal may have left; the name check after
    // it catches those kept under another owner.
    for (const pc98::McbInfo& m : system_->memoryChain()) EXPECT_NE(m.owner, psp) << m.name;
    for (const char* name : {"NEZMO04G", "DIVADARO", "NEZMO409", "RARUVARO"}) EXPECT_TRUE(Blocks(name).empty()) << name;
    ExpectChainSound();
}

}  // namespace
}  // namespace nzmut_test
