// Option C: cursor-set files into the driver's "DIVADARO" block.
#include <algorithm>
#include <cstring>

#include "common/cursor_frame.h"
#include "common/private_function.h"
#include "tests/util/nzmut_fixture.h"

namespace nzmut_test {
namespace {

using CursorSet = NzmutTest;

// The echo that precedes a set's comment: the file name, then the first 32 bytes of the file.
// MakeSet pads its header to 32 bytes whatever the number of frames, so the header of a one-frame
// set stands for that of each set it builds.
std::string Listing(const std::string& path) {
    return "ユーザーカーソル登録\n対象ファイル >" + path + "\n" + MakeSet(1).bytes.substr(0, 32) + "\n";
}

TEST_F(CursorSet, LoadsASetIntoABlockOfTheDriver) {
    Install();
    SetFile set = MakeSet(3);
    WriteFile("SET3.NZM", set.bytes);
    EXPECT_EQ(Run("NZMUT /CSET3"), 0);
    // Three frames of 176 bytes make the 528. The comment is shown without its 1Ah end mark, and
    // the memory line follows it directly because the comment has no line break of its own.
    EXPECT_EQ(out_, kHead + " 1:/CSET3\n" + Listing("SET3.NZM") + "test set使用メモリー >528\nＯＫ！\n");
    WorkArea w = Work();
    FarPtr user = w.userFrame;
    EXPECT_EQ(user.off, 0);
    EXPECT_EQ(w.cursorBlockOwned, 1);
    auto blocks = Blocks("DIVADARO");
    ASSERT_EQ(blocks.size(), 1u);
    // The chain gives the segment of the control block, and the memory it describes starts one
    // paragraph later. 528 bytes fill exactly 33 paragraphs of 16.
    EXPECT_EQ(blocks[0].segment + 1, user.seg);
    EXPECT_EQ(blocks[0].size, 33);
    // DOS frees the blocks of a program when it ends, so the block has to carry the driver's PSP
    // to outlive the utility.
    EXPECT_EQ(blocks[0].owner, w.driverPsp);
    EXPECT_EQ(0, std::memcmp(Memory(user), set.bytes.data() + set.framesAt, 528));
    ExpectChainSound();
}

TEST_F(CursorSet, ASecondSetReplacesTheFirstAndIDropsIt) {
    Install();
    WriteFile("A.NZM", MakeSet(3).bytes);
    WriteFile("B.NZM", MakeSet(5).bytes);
    ASSERT_EQ(Run("NZMUT /CA"), 0);
    Regs reset;
    Int33(reset);  // the driver now shows the first set
    // Checks the starting point: only if the driver is using a frame of the first block does the
    // later check of currentFrame say anything about leaving that block.
    ASSERT_EQ(Work().currentFrame.seg.get(), Work().userFrame.seg.get());

    EXPECT_EQ(Run("NZMUT /CB"), 0);
    auto blocks = Blocks("DIVADARO");
    ASSERT_EQ(blocks.size(), 1u);
    // Five frames take 5 * 176 = 880 bytes, or 55 paragraphs. A single block of this size means
    // that the 33-paragraph one is gone.
    EXPECT_EQ(blocks[0].size, 55);
    WorkArea w = Work();
    EXPECT_EQ(blocks[0].segment + 1, w.userFrame.seg.get());
    // The driver was moved off the old block before it was freed.
    EXPECT_EQ(w.currentFrame.seg.get(), w.userFrame.seg.get());
    ExpectChainSound();

    EXPECT_EQ(Run("NZMUT /I"), 0);
    w = Work();
    EXPECT_TRUE(Blocks("DIVADARO").empty());
    // Once the block is freed, the ownership flag and both frame pointers must change together. A
    // pointer left in the old block would make the driver draw whatever is put there next.
    EXPECT_EQ(w.cursorBlockOwned, 0);
    EXPECT_TRUE(FarPtr(w.userFrame) == FarPtr(w.defaultFrame));
    EXPECT_TRUE(FarPtr(w.currentFrame) == FarPtr(w.defaultFrame));  // I ends with a reset
    EXPECT_EQ(OwnedBy(w.driverPsp), 1);  // the driver's own block only
    ExpectChainSound();
}

TEST_F(CursorSet, TheLoadedSetAnimatesAfterAReset) {
    Install();
    WriteFile("A.NZM", MakeSet(3).bytes);
    ASSERT_EQ(Run("NZMUT /CA"), 0);
    Regs r;
    Int33(r);  // reset: the driver takes up the set
    r.ax = 1;
    Int33(r);
    FarPtr user = Work().userFrame;
    // Collects each frame offset once over twenty samples, 400 ms in all. The first sample may
    // fall on any frame, so the offsets are sorted before they are compared with the starts of
    // frames 0, 1 and 2.
    std::vector<uint16_t> seen;
    for (int i = 0; i < 20; ++i) {
        Wait(20);
        FarPtr current = Work().currentFrame;
        ASSERT_EQ(current.seg, user.seg);
        if (std::find(seen.begin(), seen.end(), current.off) == seen.end()) seen.push_back(current.off);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<uint16_t>{0, 176, 352}));
}

TEST_F(CursorSet, NameCompletion) {
    Install();
    WriteFile("SET.BIN", MakeSet(1).bytes);
    EXPECT_EQ(Run("NZMUT /CSET.BIN"), 0);
    EXPECT_TRUE(Contains(out_, "対象ファイル >SET.BIN\n"));
    // SET.BIN is there, but a name without an extension gets .NZM, so this looks for SET.NZM and
    // fails. A name with an extension is used as typed.
    EXPECT_EQ(Run("NZMUT /CSET"), 1);
    EXPECT_EQ(out_, kHead + " 1:/CSET\nファイルSET.NZMがオープンできませんでした.");
    EXPECT_EQ(Run("NZMUT /C" + std::string(90, 'X')), 1);
    EXPECT_EQ(out_, kHead + " 1:/C" + std::string(90, 'X') + "\nファイル名" + std::string(90, 'X') + "が長すぎます.\n");
}

// A set of 128 frames keeps 80h in its count byte; the records that follow
// decide the number.
TEST_F(CursorSet, CountByteOf128AndMoreIsReadFromTheRecords) {
    Install();
    // 128 * 176 = 22528 bytes, which is 1408 paragraphs.
    WriteFile("BIG.NZM", MakeSet(128).bytes);
    EXPECT_EQ(Run("NZMUT /CBIG"), 0);
    EXPECT_TRUE(Contains(out_, "使用メモリー >22528\n"));
    ASSERT_EQ(Blocks("DIVADARO").size(), 1u);
    EXPECT_EQ(Blocks("DIVADARO")[0].size, 1408);
    // The count byte keeps only the low eight bits, so 360 is stored as 104, yet all 360 records
    // are loaded. Their 63360 bytes still fit in the 65536 that one segment can address.
    WriteFile("HUGE.NZM", MakeSet(360).bytes);
    EXPECT_EQ(Run("NZMUT /CHUGE"), 0);
    EXPECT_TRUE(Contains(out_, "使用メモリー >63360\n"));
    EXPECT_EQ(Blocks("DIVADARO").size(), 1u);
}

TEST_F(CursorSet, StepsLeavingTheSetAreTurnedBackToFrameZero) {
    Install();
    SetFile set = MakeSet(3);
    // The step is a signed 16-bit word at offset 168 of a frame, low byte first. A step of 1 from
    // frame 2 leads to frame 3, which the set does not have; the loaded copy must hold -2 instead,
    // the way back to frame 0.
    set.bytes[set.framesAt + 2 * 176 + 168] = 1;  // last frame steps past the end
    set.bytes[set.framesAt + 2 * 176 + 169] = 0;
    WriteFile("A.NZM", set.bytes);
    EXPECT_EQ(Run("NZMUT /CA"), 0);
    EXPECT_TRUE(Contains(out_, "セットの外へ進むフレーム1個を先頭へ戻しました.\n"));
    const uint8_t* last = Memory(Work().userFrame) + 2 * 176;
    EXPECT_EQ(int16_t(last[168] | (last[169] << 8)), -2);
}

struct BadSet {
    const char* name;
    std::function<std::string()> bytes;
    std::string tail;  // output after the echo line
};

TEST_F(CursorSet, RefusedFilesLeaveThePreviousSet) {
    // Makes a builder for a damaged set. The inner lambda holds its own copies of frames and edit
    // because it is called long after this one has returned.
    auto with = [](int frames, std::function<void(SetFile&)> edit) {
        return [frames, edit] {
            SetFile s = MakeSet(frames);
            edit(s);
            return s.bytes;
        };
    };
    const std::string wrong = "X.NZMのファイル形式が違います\nNZMC01形式のファイルを準備してください\n";
    const std::string broken = "X.NZMが壊れている可能性があります\n";
    const std::string unsupported = "X.NZMのファイル形式に対応していません\n";
    const std::string listed = Listing("X.NZM") + "test set";
    // The expected tails show how far the loader gets: no listing when the magic is wrong, the
    // header once its 32 bytes are there, then the comment. In the table header, byte 3 is the
    // count and byte 4 the record size of 176.
    const BadSet cases[] = {
        {"not a set", [] { return std::string("MZ\x90\0\3\0\0\0\4\0\0\0\xFF\xFF", 14) + std::string(40, 0); }, wrong},
        {"shorter than the magic", [] { return std::string("NZMC0"); }, wrong},
        {"ends in the header", [] { return MakeSet(1).bytes.substr(0, 20); }, broken},
        {"comment without its end", [] { return MakeSet(1).bytes.substr(0, 40); }, Listing("X.NZM") + "test set\n" + broken},
        {"ends in the table header", [] { return MakeSet(1).bytes.substr(0, 32 + 9 + 4); }, listed + broken},
        {"table byte 0", with(2, [](SetFile& s) { s.bytes[s.tableAt] = 1; }), listed + wrong},
        {"table byte 1", with(2, [](SetFile& s) { s.bytes[s.tableAt + 1] = 1; }), listed + unsupported},
        {"table byte 7", with(2, [](SetFile& s) { s.bytes[s.tableAt + 7] = 1; }), listed + unsupported},
        {"record size 0", with(2, [](SetFile& s) { s.bytes[s.tableAt + 4] = 0; }), listed + broken},
        {"record size 100", with(2, [](SetFile& s) { s.bytes[s.tableAt + 4] = 100; }), listed + unsupported},
        {"count 0", with(2, [](SetFile& s) { s.bytes[s.tableAt + 3] = 0; }), listed + broken},
        {"count 0 and record size 100", with(2, [](SetFile& s) {
             // Two errors at once fix the order of the checks. Size 100 alone is reported as
             // unsupported, count 0 alone as broken; together they give broken, so the count is
             // tested first.
             s.bytes[s.tableAt + 3] = 0;
             s.bytes[s.tableAt + 4] = 100;
         }), listed + broken},
        {"count above the records", with(2, [](SetFile& s) { s.bytes[s.tableAt + 3] = 3; }), listed + broken},
        {"count byte 80h, 2 records", with(2, [](SetFile& s) { s.bytes[s.tableAt + 3] = char(0x80); }),
         listed + broken},
        {"part of a record", with(2, [](SetFile& s) { s.bytes.resize(s.bytes.size() - 10); }), listed + broken},
        {"bytes after the records", with(2, [](SetFile& s) { s.bytes += "junk"; }), listed + broken},
    };
    for (const BadSet& c : cases) {
        SCOPED_TRACE(c.name);
        // Install boots only when there is no machine, so dropping the old one gives each case a
        // fresh start.
        system_.reset();
        Install();
        WriteFile("GOOD.NZM", MakeSet(2).bytes);
        ASSERT_EQ(Run("NZMUT /CGOOD"), 0);
        FarPtr before = Work().userFrame;
        WriteFile("X.NZM", c.bytes());
        // /M2+ stands behind the failing option to show that an error ends the command line: the
        // wrap-around flag must stay clear.
        EXPECT_EQ(Run("NZMUT /CX /M2+"), 1);
        EXPECT_EQ(out_, kHead + " 1:/CX\n" + c.tail);
        WorkArea w = Work();
        EXPECT_TRUE(FarPtr(w.userFrame) == before);
        EXPECT_EQ(w.cursorBlockOwned, 1);
        EXPECT_FALSE(w.functionFlags & kFlagWrapAround);
        EXPECT_EQ(Blocks("DIVADARO").size(), 1u);
        ExpectChainSound();
    }
}

// The working buffer comes from the heap, the block from DOS afterwards;
// running short of either keeps the previous set.
TEST_F(CursorSet, NoMemoryKeepsThePreviousSet) {
    Install();
    WriteFile("A.NZM", MakeSet(2).bytes);
    WriteFile("B.NZM", MakeSet(3).bytes);
    ASSERT_EQ(Run("NZMUT /CA"), 0);
    FarPtr before = Work().userFrame;
    const std::string shown = kHead + " 1:/CB\n" + Listing("B.NZM") + "test set";
    const std::string noHeap = shown + "メモリーが確保できませんでした.";
    // The size is printed before DOS is asked for the block, so this output has the memory line
    // and the heap failure does not.
    const std::string noBlock = shown + "使用メモリー >528\nＤＯＳメモリーが確保できませんでした.";
    bool sawNoHeap = false, sawNoBlock = false;
    // Moves the allocation fault one place further on each pass until the command gets through.
    // The pass that hits the heap or the block is not fixed, so two flags collect the messages
    // over the whole loop, and a failure with another message must keep the old set too.
    for (int nth = 1; nth <= 6; ++nth) {
        SCOPED_TRACE(nth);
        system_->injectFault(pc98::DosFault::Allocate, nth);
        int code = Run("NZMUT /CB");
        system_->clearFaults();
        // A run that succeeds has replaced the set, so the checks below would no longer hold.
        if (code == 0) break;
        sawNoHeap |= out_ == noHeap;
        sawNoBlock |= out_ == noBlock;
        EXPECT_TRUE(FarPtr(Work().userFrame) == before);
        EXPECT_EQ(Work().cursorBlockOwned, 1);
        EXPECT_EQ(Blocks("DIVADARO").size(), 1u);
        ExpectChainSound();
    }
    EXPECT_TRUE(sawNoHeap);
    EXPECT_TRUE(sawNoBlock);
}

}  // namespace
}  // namespace nzmut_test
