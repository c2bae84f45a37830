// The processor on a bare machine: small real-mode routines (guest/*.asm,
// assembled at build time) called from host code, against the host path.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/machine/machine.h"

namespace pc98 {
namespace {

// Runs small assembled routines on an emulated machine and checks the words they leave at the
// start of segment 1000h, together with the faults, port state and time the host can see. A test
// first loads a binary at offset 100h, then reads handler addresses and expected values from the
// words that start at 103h, points interrupt vectors at those handlers and makes the call. Calls
// through sys:: reach whichever machine the current MachineScope names, normally the fixture's
// own. Loading has to come first, because vectors and expectations are read out of the loaded
// image.
constexpr uint16_t kGuest = 0x1000;

// A file that can't be opened gives an empty vector, which load() reports as a failure under the
// file's name.
std::vector<uint8_t> Binary(const char* name) {
    std::ifstream in(std::string(NZ_GUEST_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class CpuTest : public ::testing::Test {
protected:
    CpuTest() : scope_(m) {
        m.setNoteSink({});
        m.pushContext({kGuest});
    }
    // Puts a routine at 1000:0100.
    void load(const char* name) {
        std::vector<uint8_t> code = Binary(name);
        ASSERT_FALSE(code.empty()) << name;
        // Real-mode address: 1000h * 16 + 100h = 10100h.
        std::memcpy(m.memory() + kGuest * 16u + 0x100, code.data(), code.size());
    }
    uint16_t word(uint16_t off) const { return sys::peek16(MakeFar(kGuest, off)); }
    // Calls guest code at 1000:off with DS = ES = 1000h, as INT n would.
    Regs callGuest(uint16_t off, Regs r = {}) {
        r.ds = r.es = kGuest;
        // Borrows vector 70h and repoints it on each call, so the routine has to end in IRET, not
        // RETF.
        m.setVector(0x70, MakeFar(kGuest, off));
        sys::intr(0x70, r);
        return r;
    }

    Machine m;

private:
    // Declared after m, so it is constructed once the machine exists and destroyed before the
    // machine goes.
    MachineScope scope_;
};

TEST_F(CpuTest, InterruptsWaitForStiAndComeOneInstructionLate) {
    load("irq_windows.bin");
    m.setVector(0x15, MakeFar(kGuest, word(0x103)));
    sys::sti();
    Regs r;
    r.ds = r.es = kGuest;
    // A far call leaves the interrupt flag as sti() set it, whereas entry through an INT would
    // clear it.
    sys::callFar(MakeFar(kGuest, 0x100), r);
    EXPECT_EQ(word(0), 4);   // ticks taken in all
    EXPECT_EQ(word(2), 3);   // none inside the CLI window
    EXPECT_EQ(word(4), 4);   // the one held back, right after STI
    EXPECT_EQ(word(6), word(0x105));
}

TEST_F(CpuTest, TheObserverHearsOfHostHandlersTakenWhileGuestCodeRuns) {
    load("irq_windows.bin");
    int served = 0;
    FarPtr host = MakeFar(0x2000, 0);
    m.bind(host, [&](Regs&) {
        ++served;
        // End of interrupt to the second controller, then to the first it cascades through;
        // without both, the line would stay in service and block later ticks.
        m.out(0x08, 0x20);
        m.out(0x00, 0x20);
    }, 0x2000);
    m.setVector(0x15, host);
    std::vector<bool> heard;
    m.setInterruptObserver([&](uint8_t vector, bool returned) {
        if (vector == 0x15) heard.push_back(returned);
    });
    sys::sti();
    Regs r;
    r.ds = r.es = kGuest;
    sys::callFar(MakeFar(kGuest, 0x100), r);
    // The observer refers to the local vector, which ends before the fixture's machine does.
    m.setInterruptObserver({});
    ASSERT_GT(served, 0);
    ASSERT_EQ(heard.size(), size_t(2 * served));
    // Each interrupt reports false when taken and true when it returns, so two of them give false,
    // true, false, true.
    for (size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(heard[i], i % 2 == 1) << i;
}

TEST_F(CpuTest, NoInterruptComesBetweenLoadingSsAndTheNextInstruction) {
    load("ss_shadow.bin");
    m.setVector(0x15, MakeFar(kGuest, word(0x103)));
    sys::sti();
    callGuest(0x100);
    // Guards the next check: a count of zero there means something only if many ticks really
    // arrived.
    EXPECT_GT(word(0), 20);  // ticks taken in the loop
    EXPECT_EQ(word(2), 0);   // none right after MOV SS or POP SS
}

TEST_F(CpuTest, TheTrapFlagStepsEachInstruction) {
    load("trap_flag.bin");
    m.setVector(0x01, MakeFar(kGuest, word(0x103)));
    // INT clears the trap flag on entry, so this handler should add no steps to the record.
    m.setVector(0x60, MakeFar(kGuest, word(0x105)));
    callGuest(0x100);
    const uint16_t traps = word(0x107);
    ASSERT_EQ(word(0), traps);
    for (uint16_t i = 0; i < traps; ++i) {
        SCOPED_TRACE(i);
        // The routine records one word per trap from offset 2, and the binary lists the expected
        // ones from 109h: for i = 1, word 4 is compared with word 10Bh.
        EXPECT_EQ(word(uint16_t(2 + 2 * i)), word(uint16_t(0x109 + 2 * i)));
    }
    EXPECT_EQ(word(0x60), 1);  // INT 60h's handler ran, unstepped
}

TEST_F(CpuTest, AHigherInterruptNestsInsideAGuestHandler) {
    load("irq_nested.bin");
    m.setVector(0x15, MakeFar(kGuest, word(0x103)));
    m.setVector(0x09, MakeFar(kGuest, word(0x105)));
    // The key comes 10 ms of virtual time from now, so it lands while the guest code is running.
    m.schedule(m.now() + 10'000'000, [this] { m.queueKey(0x1E, true); });
    sys::sti();
    Regs r;
    r.ds = r.es = kGuest;
    sys::callFar(MakeFar(kGuest, 0x100), r);
    EXPECT_EQ(sys::peek8(MakeFar(kGuest, 10)), 0x1E);
    EXPECT_EQ(sys::peek8(MakeFar(kGuest, 12)), 1);  // while the mouse handler ran
    // 0Bh makes the controller's next read return its in-service register, where a bit stays set
    // until its end of interrupt.
    m.out(0x00, 0x0B);
    EXPECT_EQ(m.in(0x00), 0);  // nothing left in service
}

TEST_F(CpuTest, AFaultInAGuestHandlerLeavesNothingInService) {
    load("irq_fault.bin");
    m.setVector(0x15, MakeFar(kGuest, word(0x103)));
    sys::sti();
    Regs r;
    r.ds = r.es = kGuest;
    try {
        sys::callFar(MakeFar(kGuest, 0x100), r);
        ADD_FAILURE() << "no fault";
    } catch (const GuestFault& f) {
        EXPECT_EQ(f.kind, FaultKind::InvalidOpcode);
        EXPECT_EQ(f.at, MakeFar(kGuest, word(0x103)));
    }
    // The fault strikes at the handler's first instruction, before it could send an end of
    // interrupt, so the in-service bits must have been cleared for it.
    for (uint16_t port : {0x00, 0x08}) {
        SCOPED_TRACE(port);
        m.out(port, 0x0B);
        EXPECT_EQ(m.in(port), 0);
    }
    EXPECT_TRUE(sys::interruptsEnabled());
}

TEST_F(CpuTest, ACallThatHaltsWithEveryLineMaskedIsStoppedAtItsLimit) {
    const uint8_t code[] = {0xFB, 0xF4, 0xCB};  // STI, HLT, RETF
    std::memcpy(m.memory() + kGuest * 16u + 0x200, code, sizeof code);
    m.out(0x02, 0xFF);  // both controllers mask every line
    m.out(0x0A, 0xFF);
    // The event schedules itself again every 1 ms, so the halted processor always has a next event
    // to advance to, though none can wake it.
    std::function<void()> tick = [&] { m.schedule(m.now() + 1'000'000, tick); };  // time keeps coming
    tick();
    m.setGuestCallLimit(100'000'000);
    Regs r;
    try {
        sys::callFar(MakeFar(kGuest, 0x200), r);
        ADD_FAILURE() << "the call came back";
    } catch (const GuestFault& f) {
        EXPECT_EQ(f.kind, FaultKind::NotReturning);
        // STI takes the one byte at 200h, so 201h is the HLT itself.
        EXPECT_EQ(f.at, MakeFar(kGuest, 0x201));
    }
}

TEST_F(CpuTest, GuestAndHostCodeCallEachOtherInTurn) {
    load("nesting.bin");
    FarPtr host = MakeFar(0x2000, 0);
    m.bind(host, [](Regs& r) {
        r.ax = uint16_t(r.ax + 0x10);
        sys::intr(0x64, r);
        r.ax = uint16_t(r.ax + 0x1000);
    }, 0x2000);
    m.setVector(0x62, MakeFar(kGuest, 0x100));
    m.setVector(0x63, host);
    m.setVector(0x64, MakeFar(kGuest, word(0x103)));
    Regs r;
    r.ax = 1;
    r.ds = r.es = kGuest;
    sys::intr(0x62, r);
    // Traced: 1 becomes 2 in the guest, 12h in the host handler, 24h in the inner guest handler,
    // 1024h back in the host and 1124h at the end.
    EXPECT_EQ(r.ax, ((1 + 1 + 0x10) << 1) + 0x1000 + 0x100);
    EXPECT_TRUE(sys::interruptsEnabled());
    // Each INT n is counted once, whichever side made it (the terminal
    // tells a program that polls the mouse by these counts).
    for (uint8_t n : {0x62, 0x63, 0x64}) EXPECT_EQ(m.softInterruptCount(n), 1u) << std::hex << int(n);
}

TEST_F(CpuTest, ChargerAndPlanesSeeTheSameBusFromGuestAndHostCode) {
    load("charger.bin");
    m.setPortTrace(true);
    callGuest(0x100);

    Machine host;
    host.setNoteSink({});
    host.setPortTrace(true);
    {
        // Until this block ends, the sys:: calls go to the second machine; the comparisons below
        // name both machines directly.
        MachineScope scope(host);
        host.pushContext({kGuest});
        // 80h goes to the mode port 7Ch, and the other four values go to the tile port 7Eh, one
        // for each plane.
        for (uint8_t v : {0x80, 0xFF, 0x00, 0xFF, 0x55}) sys::outp(v == 0x80 ? 0x7C : 0x7E, v);
        sys::poke8(MakeFar(0xA800, 0x10), 0);
        sys::poke16(MakeFar(0xA800, 0x20), 0xFFFF);
        sys::outp(0x7C, 0xC0);
        sys::poke8(MakeFar(0xA800, 0x30), 0xF0);
        (void)sys::peek8(MakeFar(0xA800, 0x30));
        sys::outp(0x7C, 0x00);
        // Writes 78h, 56h, 34h, 12h, the bytes of 12345678h in little-endian order.
        for (uint16_t i = 0; i < 4; ++i) sys::poke8(MakeFar(0xE000, uint16_t(0x40 + i)), uint8_t(0x78 - 0x22 * i));
    }
    EXPECT_EQ(m.planeWriteCount(), host.planeWriteCount());
    EXPECT_EQ(m.tileWriteCount(), host.tileWriteCount());
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(std::memcmp(m.plane(p), host.plane(p), 0x8000), 0);
    }
    // Stops here on a length mismatch, since the loop indexes both logs by the first one's size.
    ASSERT_EQ(m.portLog().size(), host.portLog().size());
    for (size_t i = 0; i < m.portLog().size(); ++i) {
        EXPECT_EQ(m.portLog()[i].port, host.portLog()[i].port);
        EXPECT_EQ(m.portLog()[i].value, host.portLog()[i].value);
    }
}

TEST_F(CpuTest, TimeRunsByInstructionsAtTheClockAndRepeatsCount) {
    struct Case {
        CpuModel model;
        // Works out at 4 clocks per instruction on the 386 and 2 on the 486: at 16 MHz a clock is
        // 62,500 ps, and four make 250,000.
        uint64_t picosPerInstruction;
    } const kCases[] = {{{386, 16}, 250'000}, {{386, 20}, 200'000}, {{486, 33}, 60'606}};
    load("timing.bin");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.model.mhz);
        m.setCpuModel(c.model);
        // JMP, MOV, 1000 LOOPs, IRET; then 2 MOVs, 1000 stores, IRET; then 3
        // MOVs, the 4 compares a REPNE does, IRET.  Each call costs the
        // host's 2 us besides.
        struct Run {
            uint16_t entry;
            uint64_t instructions;
        } const runs[] = {{0x100, 1003}, {word(0x103), 1003}, {word(0x105), 8}};
        for (const Run& run : runs) {
            Nanos before = m.now();
            callGuest(run.entry);
            // For example, 1003 instructions at 16 MHz take 250,750 ns, 252,750 with the host's
            // share.
            const double expected = 2000 + run.instructions * c.picosPerInstruction / 1000.0;
            EXPECT_NEAR(double(m.now() - before), expected, 2.0);
        }
    }
}

}  // namespace
}  // namespace pc98
