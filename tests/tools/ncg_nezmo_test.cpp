// NCG with the resident driver: a choice made with mouse events from the
// bus mouse, as a user would make it.
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "tests/tools/tool_fixture.h"

extern const pc98::ProgramImage kNezmoProgram;

namespace {

constexpr uint32_t kPlanes[4] = {0xA8000, 0xB0000, 0xB8000, 0xE0000};

class NcgWithNezmo : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        system->registerProgram(kNezmoProgram);
        ASSERT_EQ(Run("NEZMO"), 0) << out;
        system->machine().out(0x6A, 0x01);  // an application's 16-colour screen
        uint8_t* mem = system->machine().memory();
        for (uint32_t base : kPlanes)
            for (int i = 0; i < 32000; ++i) mem[base + i] = uint8_t(i * 37 + base / 0x8000);
    }
    std::vector<uint8_t> Planes() {
        std::vector<uint8_t> all;
        uint8_t* mem = system->machine().memory();
        for (uint32_t base : kPlanes) all.insert(all.end(), mem + base, mem + base + 32000);
        return all;
    }
    // The screen's 16x16 area at (x, y) as NCG saves it with mask colour 14.
    std::string Area(int x, int y) {
        std::string p(256, '\0');
        uint8_t* mem = system->machine().memory();
        for (int c = 0; c < 16; ++c)
            for (int r = 0; r < 16; ++r) {
                int colour = 0;
                for (int k = 0; k < 4; ++k)
                    if (mem[kPlanes[k] + (y + r) * 80 + (x + c) / 8] & (0x80 >> ((x + c) % 8))) colour |= 1 << k;
                p[16 * c + r] = colour == 14 ? char(0xFF) : char(colour);
            }
        return p;
    }
    // Events for once NCG waits in its choice: the program's start takes
    // far less virtual time than this.
    void Later(std::function<void()> events) {
        pc98::Machine& m = system->machine();
        m.schedule(m.now() + 500'000'000, std::move(events));
    }
    void Pointer(int& x, int& y) {
        pc98::MachineScope scope(system->machine());
        Regs r;
        r.ax = 3;
        sys::intr(0x33, r);
        x = int16_t(r.cx);
        y = int16_t(r.dx);
    }
};

TEST_F(NcgWithNezmo, LeftButtonChoosesWhereTheMouseWent) {
    pc98::Machine& m = system->machine();
    m.queueMouseButton(0, true);  // held when the choice starts
    {
        pc98::MachineScope scope(m);
        m.runFor(100'000'000);
    }
    Later([&m] {
        m.queueMouseButton(0, false);
        for (int i = 0; i < 5; ++i) m.queueMouseMotion(-20, -12);
        m.queueMouseButton(0, true);
        m.queueMouseButton(0, false);
    });
    std::vector<uint8_t> before = Planes();
    ASSERT_EQ(Run("NCG A.CUR"), 0) << out;
    int x = 0, y = 0;
    Pointer(x, y);
    EXPECT_EQ(Read("A.CUR"), Area(x, y));
    EXPECT_EQ(Planes(), before);
    EXPECT_LT(x, 320);
    EXPECT_LT(y, 200);
}

TEST_F(NcgWithNezmo, RightButtonCancels) {
    pc98::Machine& m = system->machine();
    Later([&m] {
        m.queueMouseMotion(30, 30);
        m.queueMouseButton(1, true);
        m.queueMouseButton(1, false);
    });
    std::vector<uint8_t> before = Planes();
    EXPECT_EQ(Run("NCG A.CUR"), 255);
    EXPECT_FALSE(Exists("A.CUR"));
    EXPECT_EQ(Planes(), before);
}

// STOP in the middle of a choice ends NCG with the screens as a choice's
// end leaves them: the text screen on, the box gone, the whole range; the
// break handler goes with NCG.
TEST_F(NcgWithNezmo, StopDuringAChoicePutsTheScreensBack) {
    pc98::Machine& m = system->machine();
    const FarPtr breakBefore = m.vector(0x23);
    Later([&m] {
        m.queueMouseMotion(30, 30);
        m.queueKey(0x60, true);
        m.queueKey(0x60, false);
    });
    std::vector<uint8_t> before = Planes();
    Run("NCG A.CUR");
    EXPECT_FALSE(Exists("A.CUR"));
    EXPECT_TRUE(system->textScreenShown());
    EXPECT_EQ(Planes(), before);
    EXPECT_EQ(m.vector(0x23), breakBefore);
    pc98::MachineScope scope(m);
    Regs r;
    r.ax = 4;
    r.cx = 639;
    r.dx = 399;
    sys::intr(0x33, r);
    int x = 0, y = 0;
    Pointer(x, y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 399);
}

}  // namespace
