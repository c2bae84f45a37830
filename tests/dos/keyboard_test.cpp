// Keys from the keyboard through vector 09h into the BIOS handler: shift
// byte, locking keys, characters and kana, the key buffer, key waits.
#include "tests/dos/dos_fixture.h"

namespace pc98::testing {
namespace {

// The BIOS keeps the state of the shift keys here. As the steps below show, SHIFT is bit 0, CAPS
// bit 1, KANA bit 2, key 73h bit 3 and CTRL bit 4.
constexpr uint32_t kShiftByte = 0x053A;
constexpr Nanos kMs = 1'000'000;

class KeyboardTest : public DosTest {
protected:
    // Each entry: a make code pressed (positive) or released (negative, as
    // -(code+1) so that 00h can be released too).
    void Keys(std::initializer_list<int> events) {
        for (int e : events) machine().queueKey(uint8_t(e >= 0 ? e : -e - 1), e >= 0);
        // Events are delivered one spacing apart; the extra spacing gives the last one time to
        // arrive.
        machine().runFor(Machine::kEventSpacing * (events.size() + 1));
    }
    // Up(0x00) is -1, which decodes to code 00h released; plain negation could not tell that from
    // 00h pressed.
    static int Up(int code) { return -code - 1; }
    void Tap(uint8_t code) { Keys({code, Up(code)}); }
    // Function 05h reads a stroke without waiting and returns BH = 0 once the buffer is empty. A
    // stroke has the key code in its high byte and the character in the low one, so "a" on key 1Dh
    // is 1D61h.
    std::vector<uint16_t> Drain() {
        std::vector<uint16_t> got;
        for (;;) {
            Regs r;
            r.ax = 0x0500;
            r = Int(0x18, r);
            if (r.bh() == 0) return got;
            got.push_back(r.ax);
        }
    }
};

TEST_F(KeyboardTest, StrokesFollowTheLayoutAndShiftState) {
    struct Case {
        const char* what;
        std::vector<int> events;
        std::vector<uint16_t> strokes;
    } cases[] = {
        {"a", {0x1D, Up(0x1D)}, {0x1D61}},
        {"SHIFT a", {0x70, 0x1D, Up(0x1D), Up(0x70)}, {0x1D41}},
        {"right SHIFT 1", {0x7D, 0x01, Up(0x01), Up(0x7D)}, {0x0121}},
        {"CTRL a", {0x74, 0x1D, Up(0x74)}, {0x1D01}},
        {"CAPS a, CAPS SHIFT a", {0x71, 0x1D, 0x70, 0x1D, Up(0x70), Up(0x71)}, {0x1D41, 0x1D61}},
        {"KANA u x s, SHIFT 3", {0x72, 0x16, 0x2A, 0x1E, 0x70, 0x03, Up(0x70), Up(0x72)}, {0x16C5, 0x2ABB, 0x1EC4, 0x03A7}},
        {"return, space, ESC", {0x1C, 0x34, 0x00}, {0x1C0D, 0x3420, 0x001B}},
        {"up, SHIFT f1, f10", {0x3A, 0x70, 0x62, Up(0x70), 0x6B}, {0x3A00, 0x8200, 0x6B00}},
        {"keypad 7 and -", {0x42, 0x40}, {0x4237, 0x402D}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (int e : k.events) machine().queueKey(uint8_t(e >= 0 ? e : -e - 1), e >= 0);
        machine().runFor(Machine::kEventSpacing * (k.events.size() + 1));
        // Releases and shift keys add no strokes of their own. CAPS with SHIFT gives a small
        // letter again, and SHIFT f1 changes the key code itself, from 62h to 82h.
        EXPECT_EQ(Drain(), k.strokes);
        EXPECT_EQ(mem()[kShiftByte], 0) << "every case leaves the shift keys up";
    }
}

TEST_F(KeyboardTest, ShiftByteAndLockingKeys) {
    struct Step {
        int event;
        uint8_t shift;
    } steps[] = {
        {0x70, 0x01}, {0x73, 0x09}, {Up(0x70), 0x08}, {0x74, 0x18}, {Up(0x74), 0x08}, {Up(0x73), 0x00},
        // CAPS and KANA stay locked (make code) through other keys until they come up (release code).
        {0x71, 0x02}, {0x72, 0x06}, {0x70, 0x07}, {Up(0x70), 0x06}, {Up(0x71), 0x04}, {Up(0x72), 0x00},
    };
    // Each step starts from the state the one before it left, so their order matters. The byte in
    // memory and the answer of function 02h must agree.
    for (const Step& s : steps) {
        Keys({s.event});
        EXPECT_EQ(mem()[kShiftByte], s.shift) << "after " << s.event;
        Regs r;
        r.ax = 0x0200;
        EXPECT_EQ(Int(0x18, r).al(), s.shift);
    }
    EXPECT_TRUE(Drain().empty()) << "shift keys put nothing in the buffer";
}

// The key-state bitmap follows every key; the shift byte follows the shift
// keys, kept apart or rebuilt from the bitmap at each shift key as the BIOS
// is set.  Where they differ: two SHIFT keys held and one let go, and a
// program that cleared a shift bit behind the BIOS's back.
class ShiftFormTest : public KeyboardTest, public ::testing::WithParamInterface<ShiftByteForm> {
protected:
    ShiftFormTest() { settings_.biosShift = GetParam(); }
    uint8_t KeyState(uint8_t group) {
        Regs r;
        r.ax = uint16_t(0x0400 | group);
        return Int(0x18, r).ah();
    }
};

TEST_P(ShiftFormTest, BitmapPerKeyAndTheShiftByte) {
    const bool bitmap = GetParam() == ShiftByteForm::Bitmap;
    struct Step {
        const char* what;
        int event;            // as Keys() takes it; 0x100 + bits: 053Ah poked to bits
        uint8_t shift;        // 053Ah afterwards, kept apart
        uint8_t rebuilt;      // 053Ah afterwards, rebuilt from the bitmap
        uint8_t group, held;  // a bitmap byte afterwards (INT 18h AH=04h)
    } steps[] = {
        {"a down", 0x1D, 0x00, 0x00, 0x03, 0x20},
        {"a up", Up(0x1D), 0x00, 0x00, 0x03, 0x00},
        {"SHIFT down", 0x70, 0x01, 0x01, 0x0E, 0x01},
        {"right SHIFT down", 0x7D, 0x01, 0x01, 0x0F, 0x20},
        {"right SHIFT up, SHIFT still down", Up(0x7D), 0x00, 0x01, 0x0F, 0x00},
        {"SHIFT cleared behind the BIOS's back", 0x100, 0x00, 0x00, 0x0E, 0x01},
        {"GRPH down: SHIFT comes back where rebuilt", 0x73, 0x08, 0x09, 0x0E, 0x09},
        {"GRPH up", Up(0x73), 0x00, 0x01, 0x0E, 0x01},
        {"SHIFT up", Up(0x70), 0x00, 0x00, 0x0E, 0x00},
        {"CAPS locked", 0x71, 0x02, 0x02, 0x0E, 0x02},
        {"CAPS unlocked", Up(0x71), 0x00, 0x00, 0x0E, 0x00},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.event >= 0x100)
            mem()[kShiftByte] = uint8_t(s.event & 0xFF);
        else
            Keys({s.event});
        EXPECT_EQ(mem()[kShiftByte], bitmap ? s.rebuilt : s.shift);
        EXPECT_EQ(mem()[0x052A + s.group], s.held);
        EXPECT_EQ(KeyState(s.group), s.held);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ShiftFormTest, ::testing::Values(ShiftByteForm::Bitmap, ShiftByteForm::Separate),
                         [](const ::testing::TestParamInfo<ShiftByteForm>& i) {
                             return i.param == ShiftByteForm::Bitmap ? "Bitmap" : "Separate";
                         });

TEST_F(KeyboardTest, FullBufferDropsStrokesAndHoldsNothingBack) {
    for (int i = 0; i < 20; ++i) machine().queueKey(uint8_t(0x10 + i), true);
    // Queued behind the keys, so it gets through only if a full buffer does not hold up the queue.
    machine().queueMouseMotion(5, 0);
    // Twenty keys and one motion are 21 events, with one spacing to spare.
    machine().runFor(Machine::kEventSpacing * 22);
    EXPECT_FALSE(machine().inputPending()) << "the keys past the sixteenth went to the keyboard too";
    EXPECT_EQ(machine().inputCounts().keys, 20u);
    EXPECT_EQ(machine().inputCounts().motions, 1u);
    std::vector<uint16_t> got = Drain();
    ASSERT_EQ(got.size(), 16u);
    // The codes start at 10h, so the sixteenth is 10h + 15 = 1Fh: the oldest strokes stay and the
    // newest are dropped.
    EXPECT_EQ(got.back() >> 8, 0x1F) << "the BIOS dropped the strokes that found it full";
    EXPECT_EQ(Word(0x0524), Word(0x0526));
    Tap(0x1D);
    EXPECT_EQ(Drain(), std::vector<uint16_t>{0x1D61}) << "room again";
}

TEST_F(KeyboardTest, AHandlerChainedBeforeTheBiosSeesEveryKeyFirst) {
    FarPtr bios = machine().vector(0x09);
    std::vector<uint8_t> seen;
    FarPtr hook = MakeFar(0x7000, 0x0100);
    // The hook reads the code from port 41h and then calls the old handler, which must still get
    // the same code although the port was read before it.
    machine().bind(hook, [&](Regs& r) {
        seen.push_back(machine().in(0x41));
        machine().callFar(bios, r);
    }, 0x7000);
    machine().setVector(0x09, hook);
    Tap(0x2A);
    // The release comes as the same code with bit 7 set: 2Ah becomes AAh.
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x2A, 0xAA}));
    EXPECT_EQ(Drain(), std::vector<uint16_t>{0x2A78});
    // The hook refers to variables of this test, so the vector must not point to it after they are
    // gone.
    machine().setVector(0x09, bios);
}

TEST_F(KeyboardTest, HandlerEndsItsInterruptAndEnablesInterruptsBeforeItsWork) {
    // A device on slave line 6 asks as the key arrives: it comes in inside
    // the BIOS's handler, with the keyboard's line ended and the key not yet
    // in the buffer.
    uint8_t masterInService = 0xFF;
    int keysThen = -1;
    FarPtr device = MakeFar(0x7000, 0x0200);
    machine().bind(device, [&](Regs&) {
        machine().setInterruptRequest(14, false);
        machine().out(0x00, 0x0B);
        masterInService = machine().in(0x00);
        keysThen = mem()[0x0528];
        machine().out(0x08, 0x20);
        machine().out(0x00, 0x20);
    }, 0x7000);
    machine().setVector(0x16, device);
    machine().out(0x0A, uint8_t(machine().in(0x0A) & ~0x40));
    machine().out(0x02, uint8_t(machine().in(0x02) & ~0x80));
    machine().runFor(Machine::kEventSpacing);
    machine().queueKey(0x1D, true);
    machine().schedule(machine().now(), [&] { machine().setInterruptRequest(14, true); });
    machine().runFor(Machine::kEventSpacing);
    EXPECT_EQ(masterInService, 0x80) << "only the cascade: the keyboard's line was ended";
    EXPECT_EQ(keysThen, 0);
    EXPECT_EQ(Drain(), std::vector<uint16_t>{0x1D61});
}

TEST_F(KeyboardTest, WaitingReadRunsTimeForwardToTheKey) {
    machine().queueKey(0x25, true);
    machine().queueKey(0x26, true);
    EXPECT_EQ(mem()[0x0528], 0) << "nothing delivered yet";
    Regs r;
    r.ax = 0x0000;
    // No runFor() comes before this call: the wait itself moves the machine's clock on until a key
    // arrives, and leaves the second key for the next read.
    EXPECT_EQ(Int(0x18, r).ax, 0x256C);
    r.ax = 0x0000;
    EXPECT_EQ(Int(0x18, r).ax, 0x263B);
}

TEST_F(KeyboardTest, WaitWithNothingQueuedEndsWithEscapeAfterASecond) {
    Nanos before = machine().now();
    Regs r;
    r.ax = 0x0000;
    EXPECT_EQ(Int(0x18, r).ax, 0x001B);
    // This is the machine's time, which the wait runs forward, not time on the host.
    EXPECT_GE(machine().now() - before, 1000 * kMs);
    // A host hook may supply the key instead.
    int calls = 0;
    // Returning true says that the hook has supplied something. It does so on its first call only,
    // so the wait cannot go on for ever.
    sys().setKeyWaitHook([&] {
        if (calls++) return false;
        machine().queueKey(0x1D, true);
        return true;
    });
    r.ax = 0x0000;
    EXPECT_EQ(Int(0x18, r).ax, 0x1D61);
}

TEST_F(KeyboardTest, MaskedKeyboardDoesNotHangAWait) {
    // 7Fh differs from the usual 7Dh in bit 1, the keyboard's line; a set bit blocks it.
    machine().out(0x02, 0x7F);  // keyboard line masked
    machine().queueKey(0x1D, true);
    Nanos before = machine().now();
    Regs r;
    r.ax = 0x0000;
    EXPECT_EQ(Int(0x18, r).ax, 0x001B);
    EXPECT_GE(machine().now() - before, 1000 * kMs);
    machine().out(0x02, 0x7D);
    r.ax = 0x0000;
    EXPECT_EQ(Int(0x18, r).ax, 0x1D61) << "the key comes once the line is open";
}

TEST_F(KeyboardTest, EndlessPollingIsAnsweredWithEscape) {
    Regs r;
    int polls = 0;
    // The limit of a million ends the loop even if the escape never comes; BH stays 0 as long as
    // there is no key.
    do {
        r.ax = 0x0500;
        r = Int(0x18, r);
        ++polls;
    } while (r.bh() == 0 && polls < 1'000'000);
    EXPECT_EQ(r.ax, 0x001B);
    // The escape must not come too early, or a program that polls now and then would see a key
    // nobody pressed.
    EXPECT_GT(polls, 1000);
}

TEST_F(KeyboardTest, TextScreenSwitchAndGraphicArea) {
    Regs r;
    r.ax = 0x0D00;
    Int(0x18, r);
    EXPECT_FALSE(sys().textScreenShown());
    r.ax = 0x0C00;
    Int(0x18, r);
    EXPECT_TRUE(sys().textScreenShown());
    // Noted before the call, because 42h is to be checked for leaving this state as it was,
    // whichever it is.
    bool displayOn = machine().graphicDisplayOn();
    r.ax = 0x4200;
    r.cx = 0xC000;
    machine().plane(0);
    mem()[0xA8000] = 0x5A;
    Int(0x18, r);
    EXPECT_EQ(machine().graphicDisplayOn(), displayOn) << "42h does not switch the display on";
    EXPECT_EQ(machine().plane(0)[0], 0x5A) << "42h leaves the planes alone";
}

TEST_F(KeyboardTest, UnservedVectorsReturnTheFrameUnchanged) {
    Regs r;
    // Every register gets a different value, so one that was changed or swapped would show.
    r.ax = 0x0000, r.bx = 0x1234, r.cx = 0x5678, r.dx = 0x9ABC, r.es = 0x4321;
    Regs after = Int(0x33, r);
    EXPECT_EQ(after.ax, 0);
    EXPECT_EQ(after.bx, 0x1234);
    EXPECT_EQ(after.cx, 0x5678);
    EXPECT_EQ(after.dx, 0x9ABC);
    EXPECT_EQ(after.es, 0x4321);
    EXPECT_EQ(machine().vector(0x33), machine().vector(0x60));  // still the BIOS's bare IRET
}

}  // namespace
}  // namespace pc98::testing
