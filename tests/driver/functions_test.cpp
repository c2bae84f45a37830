// INT 33h: register results of every served function, and unserved calls
// that change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "driver/pc98_io.h"
#include "tests/driver/rig.h"

namespace nezmo::test {
namespace {

// Sends INT 33h calls through DriverRig and compares whole register sets, so a test fails on a
// wrong result and also on a register that should have survived. In the table test, setup prepares
// the work area of a fresh rig, in edits the registers from Base(), out edits a copy of them into
// the expected set, and check looks at the work area after the call. SameRegs compares all ten
// registers, flags included, and Show prints both sets when they differ. The tests that follow
// state, such as the clock reading, keep one rig over many calls.
bool SameRegs(const Regs& a, const Regs& b) {
    return a.ax == b.ax && a.bx == b.bx && a.cx == b.cx && a.dx == b.dx && a.si == b.si && a.di == b.di &&
           a.bp == b.bp && a.ds == b.ds && a.es == b.es && a.flags == b.flags;
}

std::string Show(const Regs& r) {
    // Ten fields of seven characters with nine spaces between them make 79, so the text fits with
    // room for the terminator.
    char buf[160];
    std::snprintf(buf, sizeof buf, "ax=%04X bx=%04X cx=%04X dx=%04X si=%04X di=%04X bp=%04X ds=%04X es=%04X fl=%04X",
                  r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es, r.flags);
    return buf;
}

// Registers every call starts from, so that a register the function must
// not touch is seen coming back unchanged.
Regs Base() {
    Regs r;
    // Each register gets its own value, so a result that lands in the wrong register, or two that
    // are swapped, shows up. ax is left alone here because each row sets it as the function
    // number.
    r.bx = 0x1111;
    r.cx = 0x2222;
    r.dx = 0x3333;
    r.si = 0x4444;
    r.di = 0x5555;
    r.bp = 0x6666;
    r.ds = 0x7777;
    r.es = 0x8888;
    r.flags = 0x0003;  // carry set; the rig runs with interrupts disabled
    return r;
}

struct Case {
    const char* name;
    std::function<void(DriverRig&)> setup;
    std::function<void(Regs&)> in;        // changes to Base()
    // Works on a copy of the input registers, so a row names only what changes; an empty function
    // demands that everything comes back as it went in.
    std::function<void(Regs&)> out;       // expected changes to the input
    // May stay empty, because the loop tests it before the call. The other three are called
    // without a test and must hold a function, even one that does nothing.
    std::function<void(DriverRig&)> check = {};
};

// Calls with this code in ax take a sub-function in bx. Sub-function 6 is divided further: cx
// picks the special function and dx the operation on it, with values passed in di and si. The
// status comes back in ax: 0 when done, 1 when a value had to be corrected or the request could
// not be met, 2 for an unknown special function.
const uint16_t P = kPrivateFunctionCode;

// Range bounds are ordered as unsigned words but averaged as signed ones: FFF6h (65526) counts as
// larger than 100, so the minimum is 100, the maximum -10 and the home point (100 - 10) / 2 = 45.
// With -5 and -2 the sum -7 halves to -3, not -4. Over such a reversed range the clamping order
// shows: 50 is first cut to the maximum -10 and then raised to the minimum 100, whereas the other
// order would end at -10.
TEST(Functions, RegisterResults) {
    auto none = [](DriverRig&) {};
    // Motion is squared and keeps its sign: -20 gives -400, and 300 gives 90000, which wraps to
    // 24464 in 16 bits. Reading it clears both counters, just as reading press or release data
    // clears the count that was read. Buttons are bits in bx, right 2 and middle 4, hence 6 for
    // both. In the press row ax is 1 because the left button is down, although the data asked for
    // belongs to another button. Function 3 touches di only when bit 7 of functionFlags is set.
    const Case cases[] = {
        {"reset", none, [](Regs& r) { r.ax = 0; }, [](Regs& r) { r.ax = 0xFFFF; r.bx = 2; }},
        {"software reset", none, [](Regs& r) { r.ax = 0x21; }, [](Regs& r) { r.ax = 0xFFFF; r.bx = 2; }},
        {"show", none, [](Regs& r) { r.ax = 1; }, [](Regs&) {}},
        {"position and buttons",
         [](DriverRig& g) { g.work().pointerX = 12; g.work().pointerY = -4; g.work().rightButton = 1; g.work().middleButton = 1; },
         [](Regs& r) { r.ax = 3; }, [](Regs& r) { r.bx = 6; r.cx = 12; r.dx = 0xFFFC; }},
        {"function 3 with flag bit 7", [](DriverRig& g) { g.work().functionFlags = 0x88; }, [](Regs& r) { r.ax = 3; },
         [](Regs& r) { r.bx = 0; r.cx = 320; r.dx = 200; r.di = 0x00FF; }},
        {"set position", none, [](Regs& r) { r.ax = 4; r.cx = 700; r.dx = 0xFFFF; }, [](Regs&) {},
         [](DriverRig& g) { EXPECT_EQ(g.work().pointerX, 700); EXPECT_EQ(g.work().pointerY, -1); }},
        {"press data of the middle button is the right one's",
         [](DriverRig& g) { g.work().rightPressCount = 3; g.work().rightPressX = 9; g.work().rightPressY = 8; g.work().leftButton = 1; },
         [](Regs& r) { r.ax = 5; r.bx = 2; }, [](Regs& r) { r.ax = 1; r.bx = 3; r.cx = 9; r.dx = 8; },
         [](DriverRig& g) { EXPECT_EQ(g.work().rightPressCount, 0); }},
        {"release data of the left button",
         [](DriverRig& g) { g.work().leftReleaseCount = 2; g.work().leftReleaseX = 5; g.work().leftReleaseY = 6; },
         [](Regs& r) { r.ax = 6; r.bx = 0; }, [](Regs& r) { r.ax = 0; r.bx = 2; r.cx = 5; r.dx = 6; },
         [](DriverRig& g) { EXPECT_EQ(g.work().leftReleaseCount, 0); }},
        {"horizontal range in either order", none, [](Regs& r) { r.ax = 7; r.cx = 100; r.dx = 10; }, [](Regs&) {},
         [](DriverRig& g) { EXPECT_EQ(g.work().minX, 10); EXPECT_EQ(g.work().maxX, 100); EXPECT_EQ(g.work().homeX, 55); }},
        {"range bounds compare unsigned", none, [](Regs& r) { r.ax = 7; r.cx = 0xFFF6; r.dx = 100; }, [](Regs&) {},
         [](DriverRig& g) { EXPECT_EQ(g.work().minX, 100); EXPECT_EQ(g.work().maxX, -10); EXPECT_EQ(g.work().homeX, 45); }},
        {"range home truncates towards zero", none, [](Regs& r) { r.ax = 7; r.cx = 0xFFFB; r.dx = 0xFFFE; }, [](Regs&) {},
         [](DriverRig& g) { EXPECT_EQ(g.work().minX, -5); EXPECT_EQ(g.work().maxX, -2); EXPECT_EQ(g.work().homeX, -3); }},
        {"vertical range", none, [](Regs& r) { r.ax = 8; r.cx = 7; r.dx = 7; }, [](Regs&) {},
         [](DriverRig& g) { EXPECT_EQ(g.work().minY, 7); EXPECT_EQ(g.work().maxY, 7); EXPECT_EQ(g.work().homeY, 7); }},
        {"motion counters square with the sign", [](DriverRig& g) { g.work().motionX = -20; g.work().motionY = 300; },
         [](Regs& r) { r.ax = 0x0B; }, [](Regs& r) { r.cx = uint16_t(-400); r.dx = uint16_t(300 * 300); },
         [](DriverRig& g) { EXPECT_EQ(g.work().motionX, 0); EXPECT_EQ(g.work().motionY, 0); }},
        {"mickey ratio unchecked", none, [](Regs& r) { r.ax = 0x0F; r.cx = 0; r.dx = 0xFFF0; }, [](Regs&) {},
         [](DriverRig& g) { EXPECT_EQ(g.work().mickeyRatioX, 0); EXPECT_EQ(g.work().mickeyRatioY, -16); }},
        {"unserved function", none, [](Regs& r) { r.ax = 0x0A; }, [](Regs&) {}},
        {"unserved high function", none, [](Regs& r) { r.ax = 0x4E59; }, [](Regs&) {}},
        {"unserved private sub-function", none, [](Regs& r) { r.ax = P; r.bx = 7; }, [](Regs&) {}},
        {"presence", none, [](Regs& r) { r.ax = P; r.bx = 0; }, [](Regs& r) { r.ax = 0; r.bx = P; }},
        {"version", none, [](Regs& r) { r.ax = P; r.bx = 1; }, [](Regs& r) { r.ax = 0; r.bx = 4; r.cx = 'G'; }},
        {"visibility sign-extended", [](DriverRig& g) { g.work().showCount = -3; }, [](Regs& r) { r.ax = P; r.bx = 2; },
         [](Regs& r) { r.ax = 0; r.bx = 0xFFFD; }},
        {"last key", [](DriverRig& g) { g.work().lastKeyCode = 0xBA; }, [](Regs& r) { r.ax = P; r.bx = 3; },
         [](Regs& r) { r.ax = 0; r.bx = 0xBA; }},
        {"work area address", none, [](Regs& r) { r.ax = P; r.bx = 4; },
         [](Regs& r) { r.ax = 0; r.bx = kDriverSegment; r.dx = sys::kProgramNearOffset; }},
        {"forget saved background", [](DriverRig& g) { g.work().backgroundSaved = 1; }, [](Regs& r) { r.ax = P; r.bx = 5; },
         [](Regs& r) { r.ax = 0; }, [](DriverRig& g) { EXPECT_EQ(g.work().backgroundSaved, 0); }},
        {"read switches with any operation", none, [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 0; r.dx = 77; },
         [](Regs& r) { r.ax = 0; r.dx = 8; }},
        {"capabilities", none, [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 255; }, [](Regs& r) { r.ax = 0; r.dx = 0x3F; }},
        {"no such special function", none, [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 7; r.dx = 1; },
         [](Regs& r) { r.ax = 2; }, [](DriverRig& g) { EXPECT_EQ(g.work().functionFlags, 8); }},
        {"acceleration on", none, [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 1; r.dx = 1; }, [](Regs& r) { r.ax = 0; },
         [](DriverRig& g) { EXPECT_EQ(g.work().functionFlags, 9); }},
        {"divisor 0 is corrected", none, [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 1; r.dx = 2; r.di = 0; },
         [](Regs& r) { r.ax = 1; }, [](DriverRig& g) { EXPECT_EQ(g.work().accelDivisor, 5); }},
        {"divisor 10 is corrected", [](DriverRig& g) { g.work().accelDivisor = 2; },
         [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 1; r.dx = 2; r.di = 10; }, [](Regs& r) { r.ax = 1; },
         [](DriverRig& g) { EXPECT_EQ(g.work().accelDivisor, 5); }},
        {"divisor 9 is taken", none, [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 1; r.dx = 2; r.di = 9; },
         [](Regs& r) { r.ax = 0; }, [](DriverRig& g) { EXPECT_EQ(g.work().accelDivisor, 9); }},
        {"divisor read", none, [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 1; r.dx = 3; }, [](Regs& r) { r.ax = 0; r.di = 5; }},
        {"wrap-around off", [](DriverRig& g) { g.work().functionFlags = 0x0A; },
         [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 2; r.dx = 0; }, [](Regs& r) { r.ax = 0; },
         [](DriverRig& g) { EXPECT_EQ(g.work().functionFlags, 8); }},
        {"home point clamped into the range", none,
         [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 3; r.dx = 2; r.di = 700; r.si = uint16_t(-5); }, [](Regs& r) { r.ax = 1; },
         [](DriverRig& g) { EXPECT_EQ(g.work().homeX, 639); EXPECT_EQ(g.work().homeY, 0); }},
        {"home point goes to the maximum before the minimum",
         [](DriverRig& g) { g.work().minX = 100; g.work().maxX = -10; },
         [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 3; r.dx = 2; r.di = 50; r.si = 20; }, [](Regs& r) { r.ax = 1; },
         [](DriverRig& g) { EXPECT_EQ(g.work().homeX, 100); EXPECT_EQ(g.work().homeY, 20); }},
        {"home point inside the range", none,
         [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 3; r.dx = 2; r.di = 10; r.si = 20; }, [](Regs& r) { r.ax = 0; },
         [](DriverRig& g) { EXPECT_EQ(g.work().homeX, 10); EXPECT_EQ(g.work().homeY, 20); }},
        {"home point read", none, [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 3; r.dx = 3; },
         [](Regs& r) { r.ax = 0; r.di = 320; r.si = 200; }},
        {"return delay set and read", none, [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 3; r.dx = 4; r.di = 42; },
         [](Regs& r) { r.ax = 0; }, [](DriverRig& g) { EXPECT_EQ(g.work().returnDelay, 42); }},
        {"return delay read", none, [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 3; r.dx = 5; }, [](Regs& r) { r.ax = 0; r.di = 500; }},
        {"409-line state", none, [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 5; r.dx = 4; }, [](Regs& r) { r.ax = 0; r.di = 0; }},
        {"409-line blocks", [](DriverRig& g) { g.work().line409Blocks = 1; },
         [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 5; r.dx = 5; }, [](Regs& r) { r.ax = 0; r.di = 1; }},
        {"409-line display without its blocks stays off", none,
         [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 5; r.dx = 2; }, [](Regs& r) { r.ax = 1; },
         [](DriverRig& g) { EXPECT_EQ(g.work().line409Active, 0); EXPECT_EQ(g.m.displayLines(), 400); }},
        {"unlisted operation does nothing", none, [](Regs& r) { r.ax = P; r.bx = 6; r.cx = 4; r.dx = 9; },
         [](Regs& r) { r.ax = 0; }, [](DriverRig& g) { EXPECT_EQ(g.work().functionFlags, 8); }},
        {"set cursor frame", none, [](Regs& r) { r.ax = P; r.bx = 9; r.es = 0x3000; r.dx = 0x0010; }, [](Regs& r) { r.ax = 0; },
         [](DriverRig& g) { EXPECT_TRUE(g.work().currentFrame.get() == MakeFar(0x3000, 0x10)); EXPECT_EQ(g.work().frameTick, -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rig for each row, so that switches or ranges changed by one row cannot reach the next.
        DriverRig rig;
        c.setup(rig);
        Regs in = Base();
        c.in(in);
        // Copied after in has run, so that the selectors a row passes, such as bx = 6, are
        // expected back unchanged too.
        Regs want = in;
        c.out(want);
        Regs got = rig.call(in);
        // An EXPECT and not an ASSERT, so the work area is still checked when the registers
        // differ.
        EXPECT_TRUE(SameRegs(got, want)) << "got  " << Show(got) << "\nwant " << Show(want);
        if (c.check) c.check(rig);
    }
}

// Runs both resets on one rig: first the software reset with userCursorFlag not set by the test,
// then function 0 with the flag set.
TEST(Functions, ResetsPutPointerRangeAndRatiosBack) {
    DriverRig rig;
    WorkArea& w = rig.work();
    // Each field gets a value other than the one a reset writes, so that a field the reset skips
    // is noticed.
    w.pointerX = 5; w.maxX = 50; w.minY = 9; w.mickeyRatioX = 3; w.functionFlags = 0x0F; w.accelDivisor = 2;
    w.leftPressCount = 4; w.homeX = 11; w.showCount = 1;
    rig.call(Regs{.ax = 0x21});
    // The pointer goes to 320 although homeX is 11: the reset does not use the home point.
    EXPECT_EQ(w.pointerX, 320);
    EXPECT_EQ(w.maxX, 639);
    EXPECT_EQ(w.minY, 0);
    EXPECT_EQ(w.mickeyRatioX, 8);
    EXPECT_EQ(w.functionFlags, 8);
    EXPECT_EQ(w.accelDivisor, 5);       // only the software reset sets it
    EXPECT_EQ(w.showCount, 0);
    EXPECT_EQ(w.leftPressCount, 4);     // records and home point stay
    EXPECT_EQ(w.homeX, 11);

    // The first reset has just written 5 and 8 to the divisor and the switches, so both are set
    // again to show that this second reset leaves them alone.
    w.accelDivisor = 2;
    // With this flag set, a reset keeps the switches and makes userFrame the current frame;
    // without it, the switches go back to 8.
    w.userCursorFlag = 1;
    w.functionFlags = 0x0F;
    w.userFrame = MakeFar(0x3000, 0);
    rig.call(Regs{.ax = 0});
    EXPECT_EQ(w.accelDivisor, 2);
    EXPECT_EQ(w.functionFlags, 0x0F);
    EXPECT_TRUE(w.currentFrame.get() == MakeFar(0x3000, 0));
}

// userCursorFlag alone decides about switches and frame, for both resets. The function number
// matters only for the divisor, and only with the flag clear: 21h then writes 5, while the other
// three combinations leave the 2 set beforehand.
TEST(Functions, ResetsDifferInPortsDivisorAndSwitches) {
    // Hides the Case of the table test inside this body; the two have nothing in common.
    struct Case {
        uint16_t ax;
        uint8_t userCursorFlag;
        uint16_t wantDivisor, wantFlags;
        bool wantUserFrame;
    };
    const Case cases[] = {
        {0x00, 0, 2, 8, false},
        {0x00, 1, 2, 0x2F, true},
        {0x21, 0, 5, 8, false},
        {0x21, 1, 2, 0x2F, true},
    };
    for (const Case& c : cases) {
        // The cast is needed because a uint8_t goes to a stream as a character, not as a number.
        SCOPED_TRACE(testing::Message() << "AX " << c.ax << " userCursorFlag " << int(c.userCursorFlag));
        DriverRig rig;
        WorkArea& w = rig.work();
        w.accelDivisor = 2;
        w.functionFlags = 0x2F;
        w.userCursorFlag = c.userCursorFlag;
        w.userFrame = MakeFar(0x3000, 0);
        w.currentFrame = ConvertedFrameAddress();
        Regs r = rig.call(Regs{.ax = c.ax});
        EXPECT_EQ(r.ax, 0xFFFF);
        EXPECT_EQ(r.bx, 2);
        EXPECT_EQ(w.accelDivisor, c.wantDivisor);
        EXPECT_EQ(w.functionFlags, c.wantFlags);
        EXPECT_TRUE(w.currentFrame.get() == (c.wantUserFrame ? MakeFar(0x3000, 0) : ArrowFrameAddress()));
    }
}

TEST(Functions, ClockIsReadEveryIntervalOnceTheLastReadingWasShown) {
    DriverRig rig;
    int readings = 0;
    FarPtr calendar = MakeFar(0x0080, 0);
    rig.m.bind(calendar, [&](Regs& r) {
        ++readings;
        // Five of the bytes are two decimal digits each, so 26h is the year 26. The second is
        // split instead: its upper half Ch is the month 12 in binary, and its lower half appears
        // in none of the values checked below.
        const uint8_t bcd[6] = {0x26, 0xC3, 0x20, 0x13, 0x45, 0x59};
        // The buffer is the one the caller passes in es:bx, turned into an index into the
        // machine's memory.
        std::memcpy(rig.m.memory() + MakeFar(r.es, r.bx).linear(), bcd, 6);
    }, 0x0080);
    // Set after the rig is built, so the driver must go through the vector at the time of each
    // reading to reach this handler.
    rig.m.setVector(0x1C, calendar);
    WorkArea& w = rig.work();
    // With the start interval the first reading comes with the 6001st call;
    // installation's own reset was the first.
    Regs position{.ax = 3};
    // The reset at installation and these 5999 calls make 6000, the whole start interval, and
    // still nothing is read.
    for (int i = 0; i < 5999; ++i) rig.call(position);
    EXPECT_EQ(readings, 0);
    rig.call(position);
    EXPECT_EQ(readings, 1);
    // Stands for the reading having been shown; left at 1, it would hold back the readings
    // expected below.
    w.clockFresh = 0;
    readings = 0;

    w.clockInterval = 3;
    // Starts the count afresh, so that with an interval of 3 three calls pass and the fourth one
    // reads.
    rig.data().clockCalls = 0;
    // Calls that are not served count towards the interval as well.
    Regs unserved{.ax = 0x0A};
    for (int i = 0; i < 3; ++i) rig.call(unserved);
    EXPECT_EQ(readings, 0);
    rig.call(unserved);
    EXPECT_EQ(readings, 1);
    EXPECT_EQ(w.clockFresh, 1);
    EXPECT_EQ(w.clockYear, 26);
    EXPECT_EQ(w.clockMonth, 12);
    EXPECT_EQ(w.clockDay, 20);
    EXPECT_EQ(w.clockHour, 13);
    EXPECT_EQ(w.clockMinute, 45);
    EXPECT_EQ(w.clockSecond, 59);
    // Ten calls are well past the interval of 3, so only clockFresh can be holding the reading
    // back.
    for (int i = 0; i < 10; ++i) rig.call(unserved);
    EXPECT_EQ(readings, 1);   // waits until the status line has shown it
    w.clockFresh = 0;
    // One call is enough: the interval ran out while the reading was held back, and no new one has
    // to pass first.
    rig.call(unserved);
    EXPECT_EQ(readings, 2);
}

}  // namespace
}  // namespace nezmo::test

namespace nezmo::test {
namespace {

TEST(Functions, AStaleBusyFlagDelaysButDoesNotHang) {
    // With interrupts off no mouse interrupt body can be running, so a busy
    // flag that somebody else left set must not stop the mouse functions.
    DriverRig rig;
    rig.work().pointerX = 100;
    // Left set by hand, with no interrupt body running that would ever clear it.
    rig.work().irqBusy = 1;
    Regs got = rig.call(Regs{.ax = 3});
    EXPECT_EQ(got.cx, 100);
    EXPECT_EQ(rig.work().irqBusy, 0);
    // Has to be set again because the call before cleared it. This time the function changes the
    // work area, so the raised showCount proves that it was carried out and not just returned
    // from.
    rig.work().irqBusy = 1;
    rig.call(Regs{.ax = 1});
    EXPECT_EQ(rig.work().showCount, 1);
    EXPECT_EQ(rig.work().irqBusy, 0);
}

}  // namespace
}  // namespace nezmo::test
