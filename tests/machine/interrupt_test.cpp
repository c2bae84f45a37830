// Interrupt controllers, the interrupt flag and delivery to bound handlers.
#include <string>
#include <vector>

#include "platform/machine/pic8259.h"
#include "tests/machine/fixture.h"

namespace pc98::test {
namespace {

TEST(Pic8259Test, PassesOnTheHighestUnmaskedRequestAboveWhatIsInService) {
    struct Case {
        uint8_t icw4, irr, isr, imr;
        int line;
    };
    // ICW3 80h: a slave on line 7.  ICW4 1Dh is special fully nested, 09h not.
    const Case cases[] = {
        {0x09, 0x00, 0x00, 0x00, -1},
        {0x09, 0x22, 0x00, 0x00, 1},   // line 1 before line 5
        {0x09, 0x22, 0x00, 0x02, 5},   // line 1 masked
        {0x09, 0x20, 0x04, 0x00, -1},  // line 2 in service holds back line 5
        {0x09, 0x02, 0x04, 0x00, 1},   // but not line 1
        {0x09, 0x04, 0x04, 0x00, -1},  // nor the same line again
        {0x09, 0x80, 0x00, 0x80, -1},
        {0x09, 0x80, 0x80, 0x00, -1},  // the slave's line in service holds back its slave
        {0x1D, 0x80, 0x80, 0x00, 7},   // special fully nested: the slave asks again
        {0x1D, 0x80, 0x82, 0x00, -1},  // not past a higher line in service
        {0x1D, 0x04, 0x04, 0x00, -1},  // a line no slave drives still waits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "icw4 " << int(c.icw4) << " irr " << int(c.irr) << " isr "
                                        << int(c.isr));
        Pic8259 pic;
        pic.initialise(0x08, 0x80, c.icw4, c.imr);
        for (int l = 0; l < 8; ++l) {
            if (c.isr & (1 << l)) {
                pic.raise(l);
                pic.acknowledge(l);
            }
        }
        for (int l = 0; l < 8; ++l)
            if (c.irr & (1 << l)) pic.raise(l);
        EXPECT_EQ(pic.pendingLine(), c.line);
    }
}

TEST(Pic8259Test, InitialisationSequenceSetsVectorsModeAndClearsState) {
    Pic8259 pic;
    pic.initialise(0x08, 0x80, 0x00, 0xFF);
    pic.raise(3);
    EXPECT_TRUE(pic.writeCommand(0x11));  // ICW1, ICW4 follows
    EXPECT_TRUE(pic.writeData(0x40));     // ICW2
    EXPECT_TRUE(pic.writeData(0x80));     // ICW3
    EXPECT_TRUE(pic.writeData(0x1D));     // ICW4: special fully nested master
    pic.writeData(0xFE);                  // OCW1
    EXPECT_EQ(pic.state().irr, 0);
    EXPECT_TRUE(pic.state().specialNested);
    EXPECT_FALSE(pic.state().autoEoi);
    EXPECT_EQ(pic.readData(), 0xFE);
    EXPECT_EQ(pic.vectorFor(3), 0x43);
    EXPECT_FALSE(pic.writeCommand(0xA0));  // rotation is not modelled
    EXPECT_TRUE(pic.writeCommand(0x11));
    EXPECT_FALSE(pic.state().specialNested) << "a new ICW1 starts from fully nested mode";
}

class InterruptTest : public MachineTest {
protected:
    // Mouse interrupt on: unmask slave line 5, interface interrupt enabled.
    void enableMouseInterrupt() {
        m.out(0x0A, 0x51);
        m.out(0x7FDD, 0x00);
    }
    // Steps noted by the handlers as they run, so that a test can compare their order.
    std::vector<std::string> trail;
};

TEST_F(InterruptTest, ControllersStartWithTheMasksTheBiosLeaves) {
    EXPECT_EQ(m.in(0x02), 0x7D);
    EXPECT_EQ(m.in(0x0A), 0x71);
}

TEST_F(InterruptTest, SlaveRequestArrivesThroughTheCascadeWithBothInServiceBits) {
    // The starting values are the opposite of what is expected, so a handler that never ran cannot
    // pass.
    uint8_t masterIsr = 0, slaveIsr = 0, slaveIrr = 0xFF;
    bool flagInside = true;
    onVector(0x15, [&](Regs&) {
        flagInside = m.interruptFlag();
        slaveIsr = inService(0x08);
        masterIsr = inService(0x00);
        // Selects the request register for the next read; inService() had selected the in-service
        // register.
        m.out(0x08, 0x0A);
        slaveIrr = m.in(0x08);
        endSlaveInterrupt();
        trail.push_back("mouse");
    });
    enableMouseInterrupt();
    m.runFor(m.mouseInterruptPeriod());
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_FALSE(flagInside);
    EXPECT_EQ(slaveIsr, 0x20);
    EXPECT_EQ(masterIsr, 0x80);
    EXPECT_EQ(slaveIrr, 0x00);
    EXPECT_TRUE(m.interruptFlag());
    EXPECT_EQ(inService(0x08), 0x00);
    EXPECT_EQ(inService(0x00), 0x00);
}

TEST_F(InterruptTest, NothingIsDeliveredWhileMaskedOrTheFlagIsClear) {
    int count = 0;
    onVector(0x15, [&](Regs&) {
        ++count;
        endSlaveInterrupt();
    });
    enableMouseInterrupt();
    Nanos period = m.mouseInterruptPeriod();

    m.out(0x0A, 0x71);  // slave line 5 masked: the request is latched, not taken
    // Three periods pass but leave a single latched request, so unmasking delivers one interrupt
    // and not three.
    m.runFor(3 * period);
    EXPECT_EQ(count, 0);
    m.out(0x0A, 0x51);
    EXPECT_EQ(count, 1) << "taken as soon as it is unmasked";

    m.out(0x02, 0xFD);  // cascade masked at the master
    m.runFor(3 * period);
    EXPECT_EQ(count, 1);

    // The flag is cleared before the cascade is opened, otherwise that port write would deliver
    // the waiting request at once.
    m.setInterruptFlag(false);
    m.out(0x02, 0x7D);
    m.runFor(3 * period);
    EXPECT_EQ(count, 1);
    m.setInterruptFlag(true);  // the latched request, once
    EXPECT_EQ(count, 2);
}

TEST_F(InterruptTest, LowerPriorityWaitsForTheHandlerInServiceToEnd) {
    onVector(0x15, [&](Regs&) {
        trail.push_back("mouse");
        endSlaveInterrupt();
    });
    onVector(0x09, [&](Regs&) {
        trail.push_back("key");
        m.in(0x41);
        m.setInterruptFlag(true);
        m.charge(2 * m.mouseInterruptPeriod());  // a mouse tick comes and waits
        trail.push_back("key waited");
        // The flag goes off before the end of interrupt. With it on, that write would let the
        // mouse in before "key end" is noted; this way it waits until the handler returns.
        m.setInterruptFlag(false);
        m.out(0x00, 0x20);
        trail.push_back("key end");
    });
    enableMouseInterrupt();
    // Half a period and then a quarter stay short of the first mouse tick, so the key comes first.
    m.runFor(m.mouseInterruptPeriod() / 2);
    m.queueKey(0x1D, true);
    m.runFor(m.mouseInterruptPeriod() / 4);
    EXPECT_EQ(trail, (std::vector<std::string>{"key", "key waited", "key end", "mouse"}));
}

TEST_F(InterruptTest, HigherPriorityNestsInAHandlerThatEnablesInterrupts) {
    onVector(0x09, [&](Regs&) {
        trail.push_back("key");
        m.in(0x41);
        m.out(0x00, 0x20);
    });
    onVector(0x15, [&](Regs&) {
        trail.push_back("mouse");
        m.queueKey(0x1D, true);
        m.setInterruptFlag(true);
        m.charge(Machine::kEventSpacing);
        m.setInterruptFlag(false);
        trail.push_back("mouse end");
        m.out(0x0A, 0x71);  // once is enough
        endSlaveInterrupt();
    });
    enableMouseInterrupt();
    m.runFor(m.mouseInterruptPeriod());
    EXPECT_EQ(trail, (std::vector<std::string>{"mouse", "key", "mouse end"}));
}

TEST_F(InterruptTest, HigherSlaveLineNestsInALowerSlaveHandler) {
    // A device on slave line 6 (vector 16h) whose handler enables
    // interrupts; the mouse (slave line 5) comes in through master line 7,
    // which is in service already.  The mouse handler ends as a slave handler
    // must: the slave, then the master only when no slave line is left.
    struct Seen {
        uint8_t master, slave;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    auto look = [&] { seen.push_back({inService(0x00), inService(0x08)}); };
    onVector(0x15, [&](Regs&) {
        trail.push_back("mouse");
        look();
        m.out(0x08, 0x20);
        if (inService(0x08) == 0) m.out(0x00, 0x20);
    });
    onVector(0x16, [&](Regs&) {
        trail.push_back("device");
        m.setInterruptRequest(14, false);
        m.setInterruptFlag(true);
        m.charge(m.mouseInterruptPeriod());
        m.setInterruptFlag(false);
        look();
        m.out(0x08, 0x20);
        if (inService(0x08) == 0) m.out(0x00, 0x20);
        trail.push_back("device end");
    });
    m.out(0x0A, 0x11);   // slave lines 5 and 6 open
    m.out(0x7FDD, 0x00);
    m.setInterruptRequest(14, true);
    m.runFor(m.mouseInterruptPeriod() / 4);
    EXPECT_EQ(trail, (std::vector<std::string>{"device", "mouse", "device end"}));
    EXPECT_EQ(seen, (std::vector<Seen>{{0x80, 0x60}, {0x80, 0x40}}));
    EXPECT_EQ(inService(0x00), 0x00);
    EXPECT_EQ(inService(0x08), 0x00);

    // The other way round the mouse's handler holds the lower line back.
    trail.clear();
    onVector(0x15, [&](Regs&) {
        trail.push_back("mouse");
        m.setInterruptRequest(14, true);
        m.setInterruptFlag(true);
        m.charge(1000);
        m.setInterruptFlag(false);
        trail.push_back("mouse end");
        m.out(0x0A, 0x31);
        endSlaveInterrupt();
    });
    m.runFor(m.mouseInterruptPeriod());
    EXPECT_EQ(trail, (std::vector<std::string>{"mouse", "mouse end", "device", "device end"}));
}

TEST_F(InterruptTest, VsyncInterruptComesOnceAfterEachClearWrite) {
    std::vector<uint8_t> at;  // text controller status when the handler runs
    onVector(0x0A, [&](Regs&) {
        at.push_back(m.in(0x60));
        m.out(0x00, 0x20);
    });
    m.out(0x02, 0x79);  // unmask line 2
    // 50 ms spans more than one retrace, yet nothing comes until port 64h is written, and then
    // only one interrupt per write.
    m.runFor(50'000'000);
    EXPECT_TRUE(at.empty());
    m.out(0x64, 0);
    m.runFor(50'000'000);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_TRUE(at[0] & 0x20) << "taken at the start of the retrace";
}

TEST_F(InterruptTest, SoftwareInterruptRunsTheBoundCodeInItsOwnersContext) {
    uint16_t segInside = 0;
    bool flagInside = true;
    uint16_t flagsSeen = 0;
    m.bind(MakeFar(0x3000, 0x120), [&](Regs& r) {
        segInside = sys::ownSegment();
        flagInside = m.interruptFlag();
        // The handler sees the caller's flags in the registers, with the interrupt bit still set,
        // while the machine's own flag is already off.
        flagsSeen = r.flags;
        r.ax = uint16_t(r.ax + 1);
        r.setCarry(true);
    }, 0x3000);
    m.setVector(0x33, MakeFar(0x3000, 0x120));

    Regs r;
    r.ax = 41;
    sys::intr(0x33, r);
    EXPECT_EQ(r.ax, 42);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(segInside, 0x3000);
    EXPECT_EQ(sys::ownSegment(), kProgramSegment);
    EXPECT_FALSE(flagInside);
    EXPECT_TRUE(flagsSeen & Regs::kInterrupt);
    EXPECT_TRUE(m.interruptFlag());

    sys::cli();
    sys::intr(0x33, r);
    EXPECT_FALSE(flagsSeen & Regs::kInterrupt);
    // Returning restores the caller's flag rather than turning interrupts on, so it stays off
    // after cli.
    EXPECT_FALSE(m.interruptFlag());
    sys::sti();

    Regs before;
    before.bx = 7;
    Regs after = before;
    sys::intr(0x60, after);  // nothing bound: a bare IRET
    EXPECT_EQ(after.bx, before.bx);
    EXPECT_EQ(after.flags, before.flags);

    // 2FF0h * 16 + 220h = 30120h, the same as 3000:0120. Handlers are found by linear address, and
    // this third run takes ax from 43 to 44.
    sys::callFar(MakeFar(0x2FF0, 0x220), r);  // the same linear address
    EXPECT_EQ(r.ax, 44);
}

TEST_F(InterruptTest, HandlerCallingItselfIsAbandonedWithTheMachineIntact) {
    int depth = 0, keys = 0;
    onVector(0x09, [&](Regs& r) {
        ++depth;
        m.callFar(m.vector(0x09), r);  // "the previous handler" is itself
    });
    m.queueKey(0x3A, true);
    try {
        m.runFor(Machine::kEventSpacing);
        ADD_FAILURE() << "no overflow";
    } catch (const DispatchOverflow& o) {
        EXPECT_EQ(o.depth, Machine::kMaxDispatchDepth);
        EXPECT_EQ(o.address, MakeFar(0x2000, 0x09 * 4));
    }
    // The handler ran exactly as often as the limit allows; the next call threw. The checks below
    // show that unwinding restored the flag, the controller and the program's context.
    EXPECT_EQ(depth, Machine::kMaxDispatchDepth);
    EXPECT_TRUE(m.interruptFlag());
    EXPECT_EQ(inService(0x00), 0x00) << "the abandoned interrupt is not left in service";
    EXPECT_EQ(sys::ownSegment(), kProgramSegment);

    // The keyboard goes on working once a sound handler is in place.
    onVector(0x09, [&](Regs&) {
        ++keys;
        m.in(0x41);
        m.out(0x00, 0x20);
    });
    m.queueKey(0x3A, false);
    // The abandoned handler never read its key code, so the next stroke may be held back for up to
    // kHoldLimit before it is delivered.
    m.runFor(Machine::kHoldLimit + 2 * Machine::kEventSpacing);
    EXPECT_EQ(keys, 1);
}

TEST_F(InterruptTest, HandlerMayUnbindItselfWhileRunning) {
    int runs = 0;
    FarPtr at = MakeFar(0x4000, 0x100);
    m.bind(at, [&](Regs&) {
        ++runs;
        m.unbindRange(0x40000, 0x50000);
        // Still uses the captured reference after the binding is gone, so the running handler must
        // outlive its own removal. The first call adds 1 + 10 and the second finds nothing bound,
        // hence 11.
        runs += 10;
    }, 0x4000);
    m.setVector(0x70, at);
    Regs r;
    sys::intr(0x70, r);
    sys::intr(0x70, r);
    EXPECT_EQ(runs, 11);
    EXPECT_FALSE(m.isBound(at));
}

TEST_F(InterruptTest, BindHandlerUsesTheProgramsOwnSegment) {
    static int calls;
    calls = 0;
    FarPtr at = sys::bindHandler(0x120, [](Regs& r) {
        ++calls;
        r.dx = sys::ownSegment();
    });
    EXPECT_EQ(at, MakeFar(kProgramSegment, 0x120));
    sys::setVector(0x33, at);
    EXPECT_EQ(sys::getVector(0x33), at);
    m.popContext();
    Regs r;
    m.softInterrupt(0x33, r);  // from outside any program
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.dx, kProgramSegment);
    m.pushContext({kProgramSegment});
}

// The real-mode bindHandler makes the same check, and a resident real image
// places code from kHandlerEntriesEnd on: an offset the host build takes is
// one the real build takes.
TEST_F(InterruptTest, BindHandlerTakesOnlyWhatTheRealBuildTakes) {
    struct Case {
        uint16_t offset;
        sys::HandlerStack stack;
        const char* refusal;  // nullptr: bound
    };
    const Case cases[] = {
        {0x100, sys::kCallerStack, nullptr},
        {0x127, {0x2000, 0x200}, nullptr},  // the last entry ends where the window's code begins
        {0x0FF, sys::kCallerStack, "code window"},
        {0x128, sys::kCallerStack, "code window"},  // overlaps the real entry code
        {0x1F7, sys::kCallerStack, "code window"},  // fits the window, not the entries' part
        {0x200, sys::kCallerStack, "code window"},
        {0x100, {0x2000, 0x1FF}, "private stack outside"},
        {0x100, {0xFF00, 0x200}, "private stack outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << std::hex << c.offset);
        if (c.refusal) {
            EXPECT_DEATH(sys::bindHandler(c.offset, [](Regs&) {}, c.stack), c.refusal);
        } else {
            EXPECT_EQ(sys::bindHandler(c.offset, [](Regs&) {}, c.stack), MakeFar(kProgramSegment, c.offset));
        }
    }
    EXPECT_DEATH(sys::bindHandler(0x100, nullptr), "no handler");
}

}  // namespace
}  // namespace pc98::test
