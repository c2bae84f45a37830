// Start-up checks, the version line, the usage text, removal and the
// option loop.
#include <cstring>

#include "common/private_function.h"
#include "platform/machine/machine.h"
#include "tests/util/nzmut_fixture.h"

namespace nzmut_test {
namespace {

using Startup = NzmutTest;

TEST_F(Startup, WithoutDriverRefuses) {
    Boot();
    EXPECT_EQ(Run("NZMUT /M1"), 1);
    EXPECT_EQ(out_, kBanner + "NEZMOが組み込まれていません.\n");
}

TEST_F(Startup, AloneShowsUsageWithOnePauseAfterOptionZ) {
    Install();
    EXPECT_EQ(Run("NZMUT"), 1);
    // The exact match on the error stream proves a single pause; its place between two usage lines
    // shows only in all_, where both streams are in order.
    EXPECT_EQ(err_, "more :\n");
    // An assertion rather than an expectation, since substr below throws when out_ is shorter than
    // kHead.
    ASSERT_EQ(out_.rfind(kHead, 0), 0u) << out_;
    EXPECT_TRUE(Contains(all_, "\tZ[n]               :n=0 - 3\nmore :\n\t                   :割り込み周期の設定\n")) << all_;
    EXPECT_TRUE(Contains(out_, "\tany opsions        :help\n\n"));
    EXPECT_EQ(out_.substr(kHead.size(), 31), "\nUsage :nzmut [(/ or -)option]\n");
}

// Another INT 33h driver in place of ours: how far the start-up gets with it.
TEST_F(Startup, DriversThatAreNotOursOrGiveNoWorkArea) {
    struct Case {
        const char* name;
        bool answersPresence;
        uint16_t workAx, workSeg, workOff;
        std::string message;
    } cases[] = {
        {"plain mouse driver", false, 0, 0, 0, "NEZMOが組み込まれていません.\n"},
        {"work area refused", true, 1, 0x1234, 0, "ワークアドレス取得に失敗しました.\n"},
        {"null work area", true, 0, 0, 0, "ワークアドレス取得に失敗しました.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping the old system first gives the case a fresh machine, free of the handler bound
        // for the previous one.
        system_.reset();
        Boot();
        FarPtr entry = MakeFar(0x9000, 0x0000);
        system_->machine().bind(entry, [c](Regs& r) {
            // The usual INT 33h reset answer, driver present with two buttons, is not enough to
            // pass for NEZMO.
            if (r.ax == 0) {
                r.ax = 0xFFFF;
                r.bx = 2;
            } else if (r.ax == kPrivateFunctionCode && c.answersPresence) {
                if (r.bx == kPrivPresence) {
                    r.ax = 0;
                    r.bx = kPrivateFunctionCode;
                } else if (r.bx == kPrivWorkArea) {
                    // Status and pointer are tested apart: AX=1 refuses although the segment is
                    // 1234h, and AX=0 still fails with a 0:0 pointer.
                    r.ax = c.workAx;
                    r.bx = c.workSeg;
                    r.dx = c.workOff;
                }
            }
        }, 0x9000);
        system_->machine().setVector(0x33, entry);
        EXPECT_EQ(Run("NZMUT /M2+"), 1);
        EXPECT_EQ(out_, kBanner + c.message);
    }
}

TEST_F(Startup, OtherVersionLeavesWorkAreaAlone) {
    struct Case {
        size_t offset;
        // A single byte differs per case, so version and letter must each be compared.
        uint8_t value;
    } cases[] = {{offsetof(WorkArea, version), 5}, {offsetof(WorkArea, versionLetter), 'H'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        system_.reset();
        Install();
        PokeWork(c.offset, &c.value, 1);
        // Taken after the poke and before the run, so a difference can come only from NZMUT; /M2+
        // would otherwise set the wrap-around flag.
        uint16_t flags = Work().functionFlags;
        EXPECT_EQ(Run("NZMUT /M2+"), 1);
        EXPECT_EQ(out_, kBanner + "NEZMOのバージョンが違います\n");
        EXPECT_EQ(Work().functionFlags, flags);
        // A run that gets past the version check sets this to 1, as SetsUserCursorFlag shows.
        EXPECT_EQ(Work().userCursorFlag, 0);
    }
}

TEST_F(Startup, RemovalComesBeforeEveryOption) {
    Install();
    EXPECT_EQ(Run("NZMUT /M1+ /R"), 0);
    // No " 1:/M1+" echo is expected: /R is found further along the line before the first option is
    // carried out.
    EXPECT_EQ(out_, kHead + "常駐解除に成功しました.\n");
    EXPECT_TRUE(Blocks("NEZMO04G").empty());
    EXPECT_EQ(Run("NZMUT /M1"), 1);
    EXPECT_EQ(out_, kBanner + "NEZMOが組み込まれていません.\n");
}

TEST_F(Startup, RemovalRefusedWhileAVectorIsHookedElsewhere) {
    Install();
    FarPtr own = system_->machine().vector(0x09);
    system_->machine().setVector(0x09, MakeFar(0x1234, 0x0010));
    EXPECT_EQ(Run("NZMUT -r"), 1);
    EXPECT_EQ(out_, kHead + "常駐解除に失敗しました.\n");
    system_->machine().setVector(0x09, own);
    // With the vector put back a normal run succeeds, so the refused removal left the driver
    // usable.
    EXPECT_EQ(Run("NZMUT /M2"), 0);
}

TEST_F(Startup, SetsUserCursorFlag) {
    Install();
    EXPECT_EQ(Work().userCursorFlag, 0);
    EXPECT_EQ(Run("NZMUT /M2"), 0);
    EXPECT_EQ(Work().userCursorFlag, 1);
}

TEST_F(Startup, EchoesEachArgumentBeforeItActs) {
    Install();
    EXPECT_EQ(Run("NZMUT /M1 -m2"), 0);
    // The echo repeats the argument as typed, switch character and case included, though -m2 acts
    // like /M2.
    EXPECT_EQ(out_, kHead + " 1:/M1\n加速装置 >OFF\nspeed>5\n 2:-m2\n上下左右ループ移動 >OFF\n");
}

TEST_F(Startup, LetterOutsideTableShowsUsageAndStops) {
    struct Case {
        const char* line;
        const char* lastEcho;
    } cases[] = {
        {"NZMUT /M2+ /X /M1+", " 2:/X\n"},
        {"NZMUT /M2+ M /M1+", " 2:M\n"},  // a single character has no option letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        system_.reset();
        Install();
        EXPECT_EQ(Run(c.line), 0);
        EXPECT_TRUE(Contains(out_, std::string(c.lastEcho) + "\nUsage :nzmut")) << out_;
        EXPECT_FALSE(Contains(out_, " 3:"));
        // Equality with one flag checks both sides at once: /M2+ before the bad letter took
        // effect, /M1+ after it did not.
        EXPECT_EQ(Work().functionFlags & (kFlagWrapAround | kFlagAcceleration), kFlagWrapAround);
    }
}

TEST_F(Startup, AnyFirstCharacterServesAsSwitch) {
    Install();
    EXPECT_EQ(Run("NZMUT xM2+"), 0);
    EXPECT_TRUE(Work().functionFlags & kFlagWrapAround);
}

TEST_F(Startup, FailingOptionStopsTheLine) {
    Install();
    EXPECT_EQ(Run("NZMUT /M1+ /K3a /M2+"), 1);
    // Nothing is rolled back: the acceleration set by /M1+ stays on although /K3a ends the run
    // with 1.
    EXPECT_TRUE(Work().functionFlags & kFlagAcceleration);
    EXPECT_FALSE(Work().functionFlags & kFlagWrapAround);
    EXPECT_FALSE(Contains(out_, " 3:"));
}

}  // namespace
}  // namespace nzmut_test
