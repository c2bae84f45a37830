// Program start as DOS does it: PSP, environment, exit codes, staying
// resident and what ending or freeing releases.
#include <cstring>

#include "platform/api.h"
#include "tests/dos/dos_fixture.h"

namespace pc98::testing {
namespace {

// What a program saw of its own surroundings. Observe fills it in while the program runs, and the
// test reads it after run() returns, when the program's PSP and environment may already have been
// freed.
struct Seen {
    uint16_t psp = 0;
    std::string tail;
    std::string env;
    std::string path;
    uint16_t parent = 0;
};
// Global because program start functions take no arguments and return nothing. Observe overwrites
// every field, so nothing is carried over from an earlier program.
Seen seen;

// The byte at 80h counts the characters of the tail without the closing carriage return. The loop
// runs to n inclusive to fetch that too: " /M1+ x" has a count of 7 and comes back as 8
// characters.
std::string ReadTail(uint16_t psp) {
    uint8_t n = sys::peek8(MakeFar(psp, 0x80));
    std::string s;
    for (int i = 0; i <= n; ++i) s.push_back(char(sys::peek8(MakeFar(psp, uint16_t(0x81 + i)))));
    return s;
}

void Observe() {
    Regs r;
    r.ax = 0x6200;
    sys::intr(0x21, r);
    seen.psp = r.bx;
    seen.tail = ReadTail(r.bx);
    seen.parent = sys::peek16(MakeFar(r.bx, 0x16));
    // The PSP holds the parent's PSP segment at 16h and the segment of the environment at 2Ch.
    uint16_t env = sys::peek16(MakeFar(r.bx, 0x2C));
    uint16_t i = 0;
    seen.env.clear();
    // Each variable ends in a NUL and the list ends in a second one, so the scan stops at two
    // zeros in a row. The single NULs between variables are kept in seen.env.
    while (!(sys::peek8(MakeFar(env, i)) == 0 && sys::peek8(MakeFar(env, uint16_t(i + 1))) == 0))
        seen.env.push_back(char(sys::peek8(MakeFar(env, i++))));
    // Skips both zeros. Next comes a word with the number of strings that follow, then the
    // program's full path.
    i += 2;
    EXPECT_EQ(sys::peek16(MakeFar(env, i)), 1);
    seen.path.clear();
    for (i += 2; sys::peek8(MakeFar(env, i)); ++i) seen.path.push_back(char(sys::peek8(MakeFar(env, i))));
}

void ObserveAndExit() {
    Observe();
    Regs r;
    // AH = 4Ch ends the program with AL as its exit code, 7 here. Control goes back to run(), so
    // the line after the interrupt must not be reached.
    r.ax = 0x4C07;
    sys::intr(0x21, r);
    ADD_FAILURE() << "4Ch returned";
}

class ProgramStartTest : public DosTest {};

TEST_F(ProgramStartTest, PspTailEnvironmentAndExitCode) {
    sys().registerProgram({"PROBE", ObserveAndExit, 64});
    // The name is given in lower case and must turn up in the program's environment as USER, while
    // the value keeps its case.
    sys().setEnv("user", "kobaru");
    EXPECT_EQ(sys().run("probe /M1+ x"), 7);
    EXPECT_EQ(sys().lastExitCode(), 7);
    EXPECT_EQ(seen.tail, std::string(" /M1+ x\r"));
    EXPECT_NE(seen.env.find("USER=kobaru"), std::string::npos) << seen.env;
    EXPECT_EQ(seen.path, "A:\\PROBE.COM");
}


// Makes a DOS call from inside a program. A set carry flag is turned into FFFFh, so callers can
// test for failure but do not learn the error code.
uint16_t Call(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0, uint16_t es = 0) {
    Regs r;
    r.ax = ax, r.bx = bx, r.dx = dx, r.es = es;
    sys::intr(0x21, r);
    return r.carry() ? 0xFFFF : r.ax;
}

// A mark that shows the handler ran. Regs start out zeroed, so AX stays 0 when a vector leads
// nowhere.
void Answer(Regs& r) { r.ax = 0x4242; }

// Binds a handler to INT 60h, takes an extra block and stays resident with
// 20h paragraphs.
void StayResident() {
    Observe();
    FarPtr at = sys::bindHandler(sys::kCodeWindowStart, Answer);
    Regs r;
    // Function 25h sets the vector in AL, 60h here, to DS:DX.
    r.ax = 0x2560, r.ds = at.seg, r.dx = at.off;
    sys::intr(0x21, r);
    Call(0x4800, 0x10);
    // Function 31h ends the program but keeps DX paragraphs of its block, with AL = 3 as the exit
    // code. The extra block allocated above is a separate one and stays as well.
    r.ax = 0x3103, r.dx = 0x20;
    sys::intr(0x21, r);
}

// The same without staying: everything it had goes when it ends.
void BindAndReturn() {
    Observe();
    FarPtr at = sys::bindHandler(sys::kCodeWindowStart, Answer);
    Regs r;
    r.ax = 0x2561, r.ds = at.seg, r.dx = at.off;
    sys::intr(0x21, r);
    // The block is not freed here, so it is up to the end of the program to release it.
    Call(0x4800, 0x10);
}

// Ends from inside an interrupt handler that it called itself.
void ExitFromDeepInside() {
    // When the exit call is made, INT 21h is nested inside INT 62h, which is nested inside the
    // program. Ending has to leave all of these at once, since none of them returns normally.
    FarPtr at = sys::bindHandler(sys::kCodeWindowStart, [](Regs&) {
        Regs r;
        r.ax = 0x4C05;
        sys::intr(0x21, r);
    });
    sys::setVector(0x62, at);
    Regs r;
    sys::intr(0x62, r);
}

TEST_F(ProgramStartTest, ProgramBlockEnvironmentAndParent) {
    // Counted before the run as the measure for a complete release: a block left behind, or a free
    // one not merged, would change the number.
    size_t bootBlocks = sys().memoryChain().size();
    sys().registerProgram({"PROBE", ObserveAndExit, 0x3000});
    sys().run("PROBE.COM");
    EXPECT_EQ(seen.tail, "\r");
    std::vector<McbInfo> chain = sys().memoryChain();
    EXPECT_EQ(chain.size(), bootBlocks) << "its blocks are free again";
    EXPECT_EQ(seen.parent, chain[2].segment + 1) << "the shell is the parent";
    // An unknown command gives -1, which no program's exit code byte can be, and the message goes
    // to the screen output.
    EXPECT_EQ(sys().run("nosuch /x"), -1);
    EXPECT_EQ(out_, "Bad command or file name\r\n");
}

TEST_F(ProgramStartTest, BlockSizeLeavesMemoryToAllocateAndToGrow) {
    // Static because a lambda without captures can reach only such variables.
    static uint16_t own = 0, grown = 0, extra = 0;
    sys().registerProgram({"SIZE", [] {
        Regs r;
        r.ax = 0x6200;
        sys::intr(0x21, r);
        uint16_t psp = r.bx;
        // The control block lies one paragraph below the PSP, and the word at offset 3 is its size
        // in paragraphs.
        own = sys::peek16(MakeFar(uint16_t(psp - 1), 3));
        // The size is read again only if the resize succeeded. Otherwise grown stays 0 and the
        // comparison after the run fails.
        if (Call(0x4A00, uint16_t(own + 0x2000), 0, psp) != 0xFFFF) grown = sys::peek16(MakeFar(uint16_t(psp - 1), 3));
        extra = Call(0x4800, 0x1000);
    }, 0x3000});
    EXPECT_EQ(sys().run("size"), 0) << "returning from start is exit code 0";
    // The registered figure is in bytes: (1200h + 3000h) / 16 = 420h, plus 80h gives 4A0h
    // paragraphs.
    EXPECT_EQ(own, (0x1200 + 0x3000) / 16 + 0x80);
    EXPECT_EQ(grown, own + 0x2000) << "the free memory lies right after the program's block";
    EXPECT_NE(extra, 0xFFFF);
}

TEST_F(ProgramStartTest, EmptyEnvironmentIsOneNulBeforeTheProgramPath) {
    static std::vector<uint8_t> env;
    sys().registerProgram({"BARE", [] {
        // The copy is made while the program runs, as its environment is released when it ends.
        uint16_t seg = sys::peek16(MakeFar(sys::ownSegment(), 0x2C));
        env.clear();
        for (uint16_t i = 0; i < 16; ++i) env.push_back(sys::peek8(MakeFar(seg, i)));
    }, 64});
    // Setting a variable to an empty value takes it out of the environment, which leaves no
    // variables at all.
    sys().setEnv("PATH", "");
    sys().setEnv("COMSPEC", "");
    sys().run("bare");
    ASSERT_EQ(env.size(), 16u);
    // The bytes are one NUL, the word 1 as 01 00, the 11 characters of the path, its NUL and one
    // more zero. The length is given explicitly because the string would otherwise stop at the
    // first NUL.
    EXPECT_EQ(std::string(env.begin(), env.begin() + 16), std::string("\0\1\0A:\\BARE.COM\0", 16));
}

TEST_F(ProgramStartTest, ResidentProgramKeepsItsBlocksAndHandlers) {
    sys().registerProgram({"TSR", StayResident, 64});
    EXPECT_EQ(sys().run("TSR"), 3);
    uint16_t psp = seen.psp;
    std::vector<McbInfo> owned;
    for (const McbInfo& b : sys().memoryChain())
        if (b.owner == psp) owned.push_back(b);
    ASSERT_EQ(owned.size(), 3u);  // environment, its block, the extra block
    EXPECT_EQ(owned[1].segment + 1, psp);
    EXPECT_EQ(owned[1].size, 0x20);
    EXPECT_EQ(owned[1].name, "TSR");
    Regs r;
    // The program has ended by now, but its vector and its handler must still answer.
    machine().softInterrupt(0x60, r);
    EXPECT_EQ(r.ax, 0x4242);

    // Freeing the block drops its handler: the vector now leads nowhere.
    Regs f;
    // Function 49h takes the block in ES, and the PSP segment is the data segment of the program's
    // main block.
    f.ax = 0x4900, f.es = psp;
    machine().softInterrupt(0x21, f);
    EXPECT_FALSE(f.carry());
    Regs again;
    machine().softInterrupt(0x60, again);
    EXPECT_EQ(again.ax, 0);
    // Gives back the environment and the extra block. The main block is already free, so its call
    // may fail, and the results are not checked.
    for (const McbInfo& b : owned) {
        Regs g;
        g.ax = 0x4900, g.es = uint16_t(b.segment + 1);
        machine().softInterrupt(0x21, g);
    }
}

TEST_F(ProgramStartTest, EndingReleasesBlocksAndBindings) {
    size_t bootBlocks = sys().memoryChain().size();
    sys().registerProgram({"PLAIN", BindAndReturn, 64});
    EXPECT_EQ(sys().run("plain"), 0);
    EXPECT_EQ(sys().memoryChain().size(), bootBlocks);
    // Both the memory and the handler binding have to go. A vector that still reached the host
    // function would run code of a program that has ended.
    EXPECT_FALSE(machine().isBound(machine().vector(0x61)));
    Regs r;
    machine().softInterrupt(0x61, r);
    EXPECT_EQ(r.ax, 0);
}

TEST_F(ProgramStartTest, ExitFromInsideAHandlerUnwindsToTheShell) {
    sys().registerProgram({"DEEP", ExitFromDeepInside, 64});
    sys().registerProgram({"PROBE", ObserveAndExit, 64});
    EXPECT_EQ(sys().run("deep"), 5);
    // After the exit from inside the handler, the machine must be outside any program and have
    // interrupts enabled, although no handler returned to restore that state.
    EXPECT_EQ(machine().context().segment, 0);
    EXPECT_TRUE(machine().interruptFlag());
    EXPECT_EQ(sys().run("probe"), 7) << "the next program starts normally";
}

}  // namespace
}  // namespace pc98::testing

namespace pc98::testing {
namespace {

// A program that polls a status port for an event that never comes.
void PollForever() {
    // The loop has no exit of its own, so the run can only be stopped from within the port read.
    for (;;) sys::inp(0x60);
}

TEST_F(ProgramStartTest, RunLimitStopsAProgramThatWaitsForEver) {
    sys().registerProgram({"POLL", PollForever, 64});
    sys().registerProgram({"PROBE", ObserveAndExit, 64});
    // The limit is in nanoseconds of the machine's own clock: two seconds here, and it must be set
    // before the run.
    sys().setRunLimit(2'000'000'000);
    Nanos start = sys().machine().now();
    EXPECT_EQ(sys().run("poll"), System::kRunStopped);
    EXPECT_GE(sys().machine().now() - start, Nanos(2'000'000'000));
    // The stopped program's memory is given back and the next one runs.
    EXPECT_EQ(sys().run("probe"), 7);
}

TEST_F(ProgramStartTest, RunLimitOfAnEndedProgramDoesNotReachTheNextOne) {
    sys().registerProgram({"PROBE", ObserveAndExit, 64});
    sys().setRunLimit(1'000'000);
    EXPECT_EQ(sys().run("probe"), 7);
    // Zero switches the limit off. The machine then runs 5 ms, well past the earlier 1 ms limit,
    // so a deadline left over from the first program would show up in the second run.
    sys().setRunLimit(0);
    sys().machine().runFor(5'000'000);
    EXPECT_EQ(sys().run("probe"), 7);
}

}  // namespace
}  // namespace pc98::testing
