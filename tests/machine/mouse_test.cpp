// The bus-mouse interface: counts, latch, nibbles, buttons and the
// periodic interrupt.
#include <algorithm>
#include <vector>

#include "platform/machine/bus_mouse.h"
#include "tests/machine/fixture.h"

namespace pc98::test {
namespace {

class MouseTest : public MachineTest {
protected:
    // One reading as the driver takes it: a latch, then the four latched
    // nibbles; port C bit 7 back to 0 for the next latch.
    struct Sample {
        int x, y;
        uint8_t first;  // Y high nibble with the buttons
    };
    Sample sample() {
        uint8_t v[4];
        const uint8_t select[4] = {0xF0, 0xD0, 0xB0, 0x90};
        for (int i = 0; i < 4; ++i) {
            m.out(0x7FDD, select[i]);
            v[i] = m.in(0x7FD9);
        }
        m.out(0x7FDD, 0x00);
        return {int8_t((v[2] & 0x0F) << 4 | (v[3] & 0x0F)), int8_t((v[0] & 0x0F) << 4 | (v[1] & 0x0F)), v[0]};
    }
    void move(int dx, int dy) {
        m.queueMouseMotion(dx, dy);
        m.runFor(Machine::kEventSpacing);
    }
};

TEST_F(MouseTest, LatchEdgeTakesTheCountsAndStartsThemAgain) {
    m.out(0x7FDD, 0x00);
    move(5, -3);
    m.out(0x7FDD, 0x80);  // 0 -> 1: latch
    move(2, 1);           // counts again from zero
    m.out(0x7FDD, 0x90);  // bit 7 stays 1: no new latch
    move(1, 0);

    struct Case {
        uint8_t portC;
        uint8_t nibble;
    };
    const Case cases[] = {
        {0x80, 0x05}, {0xA0, 0x00}, {0xC0, 0x0D}, {0xE0, 0x0F},  // latched 5, -3
        {0x00, 0x03}, {0x20, 0x00}, {0x40, 0x01}, {0x60, 0x00},  // running 3, 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.portC));
        m.out(0x7FDD, c.portC);
        EXPECT_EQ(m.in(0x7FD9) & 0x1F, c.nibble);
    }
}

TEST_F(MouseTest, BigMotionReachesTheCountsInPiecesTheyHold) {
    m.out(0x7FDD, 0x00);
    move(300, -200);
    struct Expect {
        int x, y;
    };
    const Expect seen[] = {{127, -128}, {127, -72}, {46, 0}, {0, 0}};
    for (const Expect& e : seen) {
        Sample s = sample();
        EXPECT_EQ(s.x, e.x);
        EXPECT_EQ(s.y, e.y);
    }
    move(100, 0);
    move(100, 0);  // arrives while the count is already at 100
    EXPECT_EQ(sample().x, 127);
    EXPECT_EQ(sample().x, 73);
    move(200, 0);
    move(-100, 0);  // back against the 73 still carried: the sum is seen
    EXPECT_EQ(sample().x, 100);
    EXPECT_EQ(sample().x, 0);
}

TEST(BusMouseTest, CountsWrapAtEightBits) {
    struct Case {
        int moves[2];
        int8_t count;
        uint8_t high, low;  // nibbles of the running count
    };
    const Case cases[] = {
        {{100, 100}, -56, 0xC, 0x8}, {{-100, -100}, 56, 0x3, 0x8}, {{127, 1}, -128, 0x8, 0x0}, {{-128, -1}, 127, 0x7, 0xF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moves[0] << " then " << c.moves[1]);
        BusMouse mouse;
        for (int d : c.moves) mouse.move(d, 0);
        EXPECT_EQ(mouse.state().countX, c.count);
        EXPECT_EQ(mouse.portA(0x20) & 0x0F, c.high);
        EXPECT_EQ(mouse.portA(0x00) & 0x0F, c.low);
    }
}

TEST_F(MouseTest, ButtonsAreActiveLowInTheTopBits) {
    struct Case {
        int button;
        bool down;
        uint8_t bits;
    };
    const Case cases[] = {
        {0, true, 0x60}, {1, true, 0x40}, {2, true, 0x00}, {0, false, 0x80}, {1, false, 0xA0}, {2, false, 0xE0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << (c.down ? " down" : " up"));
        m.queueMouseButton(c.button, c.down);
        m.runFor(Machine::kEventSpacing);
        EXPECT_EQ(sample().first & 0xE0, c.bits);
    }
}

TEST_F(MouseTest, InterruptIsPeriodicAtTheRateSetWhetherOrNotTheMouseMoves) {
    int count = 0;
    onVector(0x15, [&](Regs&) {
        ++count;
        endSlaveInterrupt();
    });
    m.out(0x0A, 0x51);
    struct Case {
        uint8_t rate;
        int perSecond;
    };
    const Case cases[] = {{0, 120}, {1, 60}, {2, 30}, {3, 15}, {0x04, 15}, {0xFF, 15}};  // bad values ignored
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rate));
        m.out(0xBFDB, c.rate);
        m.out(0x7FDD, 0x00);
        count = 0;
        m.runFor(1'000'000'000);
        EXPECT_EQ(count, c.perSecond);
        m.out(0x7FDD, 0x10);  // interrupt off at the interface
        count = 0;
        m.runFor(1'000'000'000);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(m.mouseInterruptPeriod(), 1'000'000'000ull * 8 / 120);
}

TEST_F(MouseTest, AQuickClickIsSeenAtEveryRate) {
    // A press and its release queued back to back (10 ms apart) must both be
    // read by a driver sampling the buttons at the slowest rate.
    std::vector<bool> leftDown;
    onVector(0x15, [&](Regs&) {
        leftDown.push_back((sample().first & 0x80) == 0);
        endSlaveInterrupt();
    });
    m.out(0x0A, 0x51);
    for (uint8_t rate : {0, 1, 2, 3}) {
        SCOPED_TRACE(int(rate));
        m.out(0xBFDB, rate);
        m.out(0x7FDD, 0x00);
        leftDown.clear();
        m.queueMouseButton(0, true);
        m.queueMouseButton(0, false);
        m.runFor(1'000'000'000);
        EXPECT_EQ(std::count(leftDown.begin(), leftDown.end(), true), 1);
        EXPECT_FALSE(leftDown.back());
    }
}

TEST_F(MouseTest, ButtonsNobodyReadsAreHeldBackOnlySoLong) {
    m.queueMouseButton(0, true);
    m.queueMouseButton(0, false);
    m.queueMouseMotion(5, 0);
    m.runFor(Machine::kHoldLimit + 2 * Machine::kEventSpacing);
    EXPECT_EQ(m.in(0x7FD9) & 0x80, 0x80);  // released
    EXPECT_FALSE(m.inputPending());
}

TEST_F(MouseTest, InterfaceStartsWithItsInterruptOff) {
    EXPECT_EQ(m.in(0x7FDD) & 0xF0, 0xF0);
    int count = 0;
    onVector(0x15, [&](Regs&) { ++count; });
    m.out(0x0A, 0x51);
    m.runFor(1'000'000'000);
    EXPECT_EQ(count, 0);
    m.out(0x7FDF, 0x08);  // port C bit 4 reset through the control port
    m.runFor(m.mouseInterruptPeriod());
    EXPECT_EQ(count, 1);
}

TEST(MouseReadOrder, MotionLandingBetweenNibbleReads) {
    // X has counted 15 when the interrupt reads it; one more count lands
    // right after read `after` (0 Y high, 1 Y low, 2 X high, 3 X low).  Read
    // nibble by nibble, the running count tears on the carry into the high
    // nibble and loses what the latch at the end zeroes unread; the latched
    // nibbles are a snapshot, and what lands meanwhile is in the next one.
    struct Case {
        bool latchFirst;
        int after;
        int first, second;  // X of the interrupt's reading and the next one
    };
    const Case cases[] = {
        {false, 0, 16, 0}, {false, 2, 0, 0}, {false, 3, 15, 0},
        {true, 0, 15, 1},  {true, 2, 15, 1}, {true, 3, 15, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.latchFirst ? "latch first" : "running count") << ", after read "
                                        << c.after);
        Machine fresh;
        MachineScope scope(fresh);
        fresh.setNoteSink({});
        std::vector<int> readings;
        FarPtr at = MakeFar(0x2000, 0x0054);
        fresh.bind(at, [&](Regs&) {
            const uint8_t select[4] = {0x70, 0x50, 0x30, 0x10};
            uint8_t v[4];
            for (int i = 0; i < 4; ++i) {
                sys::outp(0x7FDD, uint8_t(select[i] | (c.latchFirst ? 0x80 : 0x00)));
                v[i] = sys::inp(0x7FD9);
                if (readings.empty() && i == c.after) {
                    fresh.queueMouseMotion(1, 0);
                    fresh.charge(1);  // the code between two port accesses
                }
            }
            sys::outp(0x7FDD, c.latchFirst ? 0x00 : 0x80);
            readings.push_back(int8_t((v[2] & 0x0F) << 4 | (v[3] & 0x0F)));
            sys::outp(0x08, 0x20);
            sys::outp(0x00, 0x20);
        }, 0x2000);
        fresh.setVector(0x15, at);
        fresh.out(0x0A, 0x51);
        fresh.queueMouseMotion(15, 0);
        fresh.runFor(Machine::kEventSpacing);
        fresh.out(0x7FDD, 0x00);  // the interrupt on: the first one comes after the 15 counts
        while (readings.size() < 2) fresh.runFor(fresh.mouseInterruptPeriod());
        EXPECT_EQ(readings[0], c.first);
        EXPECT_EQ(readings[1], c.second);
    }
}

TEST_F(MouseTest, MotionPastWhatCanBeCarriedSaturates) {
    for (int i = 0; i < 3; ++i) m.queueMouseMotion(1 << 30, -(1 << 30));
    m.runFor(3 * Machine::kEventSpacing);
    int64_t x = 0, y = 0;
    for (int i = 0; i < 1000; ++i) {
        Sample s = sample();
        x += s.x;
        y += s.y;
    }
    EXPECT_GE(x, 65535);
    EXPECT_LE(x, 65535 + 127);
    EXPECT_LE(y, -65535);
    EXPECT_GE(y, -65535 - 128);
    EXPECT_EQ(sample().x, 0);
}

}  // namespace
}  // namespace pc98::test
