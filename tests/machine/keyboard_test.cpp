// Key events through the keyboard's USART to the keyboard interrupt.
#include <vector>

#include "tests/machine/fixture.h"

namespace pc98::test {
namespace {

class KeyboardTest : public MachineTest {
protected:
    // A keyboard handler as the BIOS has one: read the code, end the interrupt.
    void installReader() {
        onVector(0x09, [this](Regs&) {
            codes.push_back(m.in(0x41));
            m.out(0x00, 0x20);
        });
    }
    std::vector<uint8_t> codes;
};

TEST_F(KeyboardTest, KeyRaisesLineOneAndLatchesTheCode) {
    installReader();
    m.queueKey(0x1D, true);
    m.queueKey(0x1D, false);
    m.runFor(3 * Machine::kEventSpacing);
    EXPECT_EQ(codes, (std::vector<uint8_t>{0x1D, 0x9D}));
    EXPECT_EQ(m.in(0x41), 0x9D);
    EXPECT_EQ(m.in(0x41), 0x9D) << "the latched byte reads again";
    EXPECT_FALSE(m.inputPending());
}

TEST_F(KeyboardTest, EventsAreDeliveredInOrderSpacedApart) {
    std::vector<Nanos> when;
    onVector(0x09, [&](Regs&) {
        when.push_back(m.now());
        m.in(0x41);
        m.out(0x00, 0x20);
    });
    m.queueKey(0x10, true);
    m.queueMouseMotion(1, 1);
    m.queueKey(0x10, false);
    m.runFor(Machine::kEventSpacing / 2);
    EXPECT_EQ(when.size(), 1u);
    EXPECT_TRUE(m.inputPending());
    m.runFor(3 * Machine::kEventSpacing);
    ASSERT_EQ(when.size(), 2u);
    EXPECT_GE(when[1] - when[0], 2 * Machine::kEventSpacing);
}

TEST_F(KeyboardTest, StrokesWaitForTheLastToBeReadButHoldBackNoMouse) {
    installReader();
    // Interrupts off for a while: typed-ahead keys are held, not overwritten,
    // and the mouse motion queued behind them goes ahead.
    m.setInterruptFlag(false);
    m.queueKey(0x03, true);
    m.queueKey(0x04, true);
    m.queueKey(0x05, true);
    m.queueMouseMotion(7, 0);
    m.runFor(10 * Machine::kEventSpacing);
    EXPECT_EQ(m.inputCounts().motions, 1u);
    m.out(0x7FDD, 0x00);
    EXPECT_EQ(m.in(0x7FD9) & 0x0F, 7);
    m.setInterruptFlag(true);
    m.runFor(10 * Machine::kEventSpacing);
    EXPECT_EQ(codes, (std::vector<uint8_t>{0x03, 0x04, 0x05}));
    EXPECT_EQ(m.inputCounts().keysOverwritten, 0u);

    // A keyboard interrupt that never reads holds a stroke back only so long.
    codes.clear();
    onVector(0x09, [&](Regs&) { m.out(0x00, 0x20); });
    m.queueKey(0x06, true);
    m.queueKey(0x07, true);
    m.runFor(Machine::kHoldLimit + 2 * Machine::kEventSpacing);
    EXPECT_FALSE(m.inputPending());
    EXPECT_EQ(m.in(0x41), 0x07);
    EXPECT_EQ(m.inputCounts().keysOverwritten, 1u);
}

TEST_F(KeyboardTest, StatusShowsAByteWaiting) {
    m.out(0x02, 0xFF);  // nobody takes the interrupt
    EXPECT_EQ(m.in(0x43) & 0x02, 0);
    m.queueKey(0x30, true);
    m.runFor(Machine::kEventSpacing);
    EXPECT_EQ(m.in(0x43) & 0x02, 0x02);
    EXPECT_EQ(m.in(0x41), 0x30);
    EXPECT_EQ(m.in(0x43) & 0x02, 0);
}

}  // namespace
}  // namespace pc98::test
