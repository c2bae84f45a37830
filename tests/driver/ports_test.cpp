// The order of the driver's port accesses and DOS calls where the hardware
// or other programs depend on it: installation, the two resets, one mouse
// interrupt, and removal (which also puts the display back to 400 lines).
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "driver/pc98_io.h"
#include "tests/driver/rig.h"

namespace nezmo::test {
namespace {

constexpr int kAny = -1;

struct Access {
    uint16_t port;
    bool write;
    int value;   // kAny: a read whose value does not matter
    friend bool operator==(const Access& a, const Access& b) {
        return a.port == b.port && a.write == b.write && (a.value == kAny || b.value == kAny || a.value == b.value);
    }
    friend std::ostream& operator<<(std::ostream& o, const Access& a) {
        return o << (a.write ? "W " : "R ") << std::hex << a.port << "=" << a.value << std::dec;
    }
};

Access W(uint16_t port, int value) { return {port, true, value}; }
Access R(uint16_t port, int value = kAny) { return {port, false, value}; }

// The logged accesses to `ports` with an index in [from, to).
std::vector<Access> Accesses(pc98::Machine& m, std::initializer_list<uint16_t> ports, size_t from = 0,
                             size_t to = SIZE_MAX) {
    std::vector<Access> out;
    const std::vector<pc98::PortAccess>& log = m.portLog();
    for (size_t i = from; i < log.size() && i < to; ++i)
        for (uint16_t p : ports)
            if (log[i].port == p) out.push_back({p, log[i].write, log[i].value});
    return out;
}

// Rate, latch and run, then both masks opened; `master` and `slave` are the
// masks the driver reads.
std::vector<Access> MouseProgramming(uint8_t rate, uint8_t master, uint8_t slave) {
    return {W(kMouseRatePort, rate), W(kMousePortC, 0x80), W(kMousePortC, 0x00), R(kPicMasterMask, master),
            W(kPicMasterMask, master & 0x7F), R(kPicSlaveMask, slave), W(kPicSlaveMask, slave & 0xDF)};
}

const std::initializer_list<uint16_t> kSetupPorts = {kMouseRatePort, kMousePortC, kPicMasterMask, kPicSlaveMask};

TEST(Ports, InstallationProgramsTheMouseThenTakesTheVectorsThenResets) {
    DriverRig rig({}, true);
    pc98::Machine& m = rig.m;
    std::vector<uint16_t> dos;
    for (const DriverRig::DosCall& c : rig.dosCalls) dos.push_back(c.ax);
    EXPECT_EQ(dos, (std::vector<uint16_t>{0x3515, 0x2515, 0x3509, 0x2509, 0x3533, 0x2533}));
    ASSERT_EQ(rig.dosCalls.size(), 6u);

    // Everything up to the first vector call: the mouse and both masks.
    std::vector<Access> before = Accesses(m, kSetupPorts, 0, rig.dosCalls[0].portsBefore);
    ASSERT_EQ(before.size(), 7u);
    EXPECT_EQ(before, MouseProgramming(1, uint8_t(before[3].value), uint8_t(before[5].value)));
    // After the vectors, the driver's own reset programs the mouse again.
    std::vector<Access> after = Accesses(m, kSetupPorts, rig.dosCalls[5].portsBefore);
    EXPECT_EQ(after, MouseProgramming(1, uint8_t(before[3].value & 0x7F), uint8_t(before[5].value & 0xDF)));

    // Own vector values, read back as segment then offset for 09h, 15h, 33h.
    std::vector<uint16_t> own(rig.data().ownVectors, rig.data().ownVectors + 6);
    std::vector<uint16_t> table;
    for (uint8_t v : {0x09, 0x15, 0x33}) {
        table.push_back(m.vector(v).seg);
        table.push_back(m.vector(v).off);
    }
    EXPECT_EQ(own, table);
    EXPECT_EQ(rig.work().residentFlag, 1);
    EXPECT_EQ(rig.work().driverPsp, kDriverSegment);
}

TEST(Ports, OnlyTheFirstResetProgramsTheMouse) {
    struct Case {
        uint16_t ax;
        bool programs;
    };
    for (const Case& c : {Case{0x00, true}, Case{0x21, false}}) {
        SCOPED_TRACE(c.ax);
        DriverRig rig;
        rig.work().interruptRate = 2;
        rig.m.out(kPicMasterMask, 0xFF);
        rig.m.out(kPicSlaveMask, 0xFF);
        rig.m.setPortTrace(true);
        rig.call(Regs{.ax = c.ax});
        std::vector<Access> want;
        if (c.programs) want = MouseProgramming(2, 0xFF, 0xFF);
        EXPECT_EQ(Accesses(rig.m, kSetupPorts), want);
    }
}

TEST(Ports, MouseInterruptLatchesReadsTheLatchedNibblesAndEndsTheInterrupt) {
    DriverRig rig;
    rig.m.setPortTrace(true);
    rig.interrupt();
    const std::vector<Access> want = {
        W(kMousePortC, 0xF0), R(kMousePortA), W(kMousePortC, 0xD0), R(kMousePortA),
        W(kMousePortC, 0xB0), R(kMousePortA), W(kMousePortC, 0x90), R(kMousePortA),
        W(kMousePortC, 0x00),
        W(kPicSlaveCommand, 0x20), W(kPicSlaveCommand, 0x0B), R(kPicSlaveCommand, 0), W(kPicMasterCommand, 0x20),
    };
    EXPECT_EQ(Accesses(rig.m, {kMousePortA, kMousePortC, kPicSlaveCommand, kPicMasterCommand}), want);
}

TEST(Ports, RemovalGivesBackVectorsMasksAndBlocksInOrder) {
    struct Case {
        uint8_t slaveMask;   // as other programs left it, mouse open
        bool cascadeMasked;
    };
    for (const Case& c : {Case{0xDF, true}, Case{0x5F, false}}) {
        SCOPED_TRACE(int(c.slaveMask));
        DriverRig rig;
        WorkArea& w = rig.work();
        w.cursorBlockOwned = 1;
        w.userFrame = MakeFar(0x5000, 0);
        w.line409Blocks = 1;
        w.lineBuffer = MakeFar(0x5100, 0);
        w.fontBuffer = MakeFar(0x5200, 0);
        ASSERT_EQ(rig.callPrivate(6, 5, 2).ax, 0);   // the 409-line display on
        ASSERT_EQ(rig.m.displayLines(), 409);
        rig.m.out(kPicMasterMask, 0x00);
        rig.m.out(kPicSlaveMask, c.slaveMask);
        size_t first = rig.dosCalls.size();

        Regs r = rig.callPrivate(255);
        EXPECT_EQ(r.ax, 0);
        EXPECT_EQ(r.bx, kPrivateFunctionCode);
        std::vector<uint16_t> dos;
        for (size_t i = first; i < rig.dosCalls.size(); ++i) dos.push_back(rig.dosCalls[i].ax);
        EXPECT_EQ(dos, (std::vector<uint16_t>{0x2509, 0x2515, 0x2533, 0x4900, 0x4900, 0x4900, 0x4900}));
        EXPECT_EQ(rig.freed, (std::vector<uint16_t>{0x5000, 0x5100, 0x5200, kDriverSegment}));
        for (uint8_t v : {0x09, 0x15, 0x33}) EXPECT_TRUE(rig.m.vector(v).isNull()) << int(v);
        EXPECT_EQ(rig.m.in(kPicSlaveMask), c.slaveMask | 0x20);
        EXPECT_EQ(rig.m.in(kPicMasterMask), c.cascadeMasked ? 0x80 : 0x00);
        EXPECT_EQ(rig.m.displayLines(), 400);
        EXPECT_EQ(w.line409Active, 0);
    }
}

}  // namespace
}  // namespace nezmo::test
