// NCG end to end: grabs from painted planes, with positions from the command
// line or chosen through a small stand-in INT 33h driver whose pointer and
// buttons follow a timed script.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "tests/tools/messages.h"
#include "tests/tools/tool_fixture.h"

namespace {

const std::string kBanner = "\nNzm Cur Get version 0.01b    by T,K with Kobaru\n\n";
constexpr uint32_t kPlanes[4] = {0xA8000, 0xB0000, 0xB8000, 0xE0000};
constexpr uint32_t kShiftState = 0x053A;

// Stepping one pixel right adds 7 or 8 and one pixel down adds 3, modulo 16, so direct neighbours
// differ in colour and a grab shifted by one pixel does not match. At (100, 50) it gives 700 + 150
// + 20 = 870, colour 6. Coordinates must not be negative, or the remainder could be too.
int Pattern(int x, int y) { return (x * 7 + y * 3 + x / 5) % 16; }

// A two-button INT 33h driver: position and buttons set by the test; each
// hide (function 2) starts the next list of timed changes.
struct StandInMouse {
    struct Step {
        pc98::Nanos after;  // since the hide that started the list
        // Only x is tested for -1; a step that keeps x keeps y as well.
        int x, y;           // -1 keeps the position
        int buttons;
        bool look = false;  // also keep a copy of the planes as they are then
    };
    pc98::Machine* machine = nullptr;
    int x = 0, y = 0, buttons = 0;
    int minX = 0, maxX = 639, minY = 0, maxY = 399;
    // One list for each expected hide, used in order; hides after the last list are recorded but
    // start nothing.
    std::vector<std::vector<Step>> choices;
    size_t nextChoice = 0;
    std::vector<std::string> calls;
    std::vector<std::vector<uint8_t>> looks;

    // The handler keeps a pointer to this object, so the object must stay in place for as long as
    // the machine may call INT 33h.
    void Install(pc98::Machine& m) {
        machine = &m;
        FarPtr at = MakeFar(0xF0F0, 0x0033);
        m.bind(at, [this](Regs& r) { Call(r); }, 0xF0F0);
        m.setVector(0x33, at);
    }
    // Functions without a case leave the registers alone and are not recorded, so the call list
    // holds just hides, pointer placements and range changes.
    void Call(Regs& r) {
        switch (r.ax) {
        case 0: r.ax = 0xFFFF; r.bx = 2; break;
        case 2:
            calls.push_back("hide");
            if (nextChoice < choices.size()) Start(choices[nextChoice++]);
            break;
        case 3: r.bx = uint16_t(buttons); r.cx = uint16_t(x); r.dx = uint16_t(y); break;
        // The position is taken as given, without clamping; the range is applied to scripted
        // moves.
        case 4: x = r.cx; y = r.dx; calls.push_back("at " + Pos(x, y)); break;
        case 7: minX = int16_t(r.cx); maxX = int16_t(r.dx); calls.push_back("x " + Pos(minX, maxX)); break;
        case 8: minY = int16_t(r.cx); maxY = int16_t(r.dx); calls.push_back("y " + Pos(minY, maxY)); break;
        default: break;
        }
    }
    // Schedules the whole list at once, each time counted from the hide and not from the step
    // before. The step is copied into the event, while the range is read when the event fires, so
    // limits NCG sets after hiding still hold the pointer.
    void Start(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            machine->schedule(machine->now() + s.after, [this, s] {
                if (s.x >= 0) {
                    x = std::min(std::max(s.x, minX), maxX);
                    y = std::min(std::max(s.y, minY), maxY);
                }
                buttons = s.buttons;
                // The copy is taken after this step's own move, before the program can react to
                // it; a look therefore needs a later step of its own.
                if (s.look) {
                    std::vector<uint8_t> planes;
                    for (uint32_t base : kPlanes)
                        planes.insert(planes.end(), machine->memory() + base, machine->memory() + base + 32000);
                    looks.push_back(std::move(planes));
                }
            });
        }
    }
    static std::string Pos(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
};

class Ncg : public ToolTest {
protected:
    pc98::Machine& M() { return system->machine(); }
    // Spreads each colour over the planes, bit p going to plane p, with the leftmost pixel in the
    // top bit of a byte. Colour 6 at (100, 50) sets bit 08h of byte 50 * 80 + 12 = 4012 in planes
    // 1 and 2 and clears it in planes 0 and 3. The function is called four times for each pixel,
    // so it must give the same answer each time.
    void Paint(const std::function<int(int, int)>& colour) {
        uint8_t* mem = M().memory();
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x)
                for (int p = 0; p < 4; ++p) {
                    uint8_t& b = mem[kPlanes[p] + y * 80 + x / 8];
                    uint8_t bit = uint8_t(0x80 >> (x % 8));
                    b = (colour(x, y) >> p) & 1 ? uint8_t(b | bit) : uint8_t(b & ~bit);
                }
    }
    std::vector<uint8_t> Planes() {
        std::vector<uint8_t> all;
        for (uint32_t base : kPlanes) all.insert(all.end(), M().memory() + base, M().memory() + base + 32000);
        return all;
    }
    // The pattern is a 16-colour screen, drawn after its program switched.
    void SetUp() override {
        ToolTest::SetUp();
        // Switching from 8 colours clears plane 3, so painting first would lose colours 8 to 15.
        M().out(0x6A, 0x01);
        Paint(Pattern);
    }
};

// The picture of the area at (x0, y0) where `transparent` says which pixels
// become FFh; pixels off the screen are FFh as well.
std::string Grabbed(int x0, int y0, const std::function<bool(int, int, int)>& transparent) {
    std::string p(256, '\0');
    for (int c = 0; c < 16; ++c)
        for (int r = 0; r < 16; ++r) {
            // The file runs down the columns: column 2, row 3 is byte 35. The screen test comes
            // first, so neither the pattern nor the predicate sees a pixel outside. At (630, 390)
            // just 10 by 10 pixels are real and the other 156 bytes are FFh.
            int x = x0 + c, y = y0 + r;
            bool on = x >= 0 && x < 640 && y >= 0 && y < 400;
            int colour = on ? Pattern(x, y) : -1;
            p[16 * c + r] = !on || transparent(c, r, colour) ? char(0xFF) : char(colour);
        }
    return p;
}

std::function<bool(int, int, int)> Colour(int n) {
    return [n](int, int, int colour) { return colour == n; };
}

TEST_F(Ncg, PositionsFromTheCommandLine) {
    struct Case {
        const char* command;
        const char* file;
        std::string picture;
    };
    // In mask plane mode a pixel is transparent where the second area has colour 0. Mask pixels
    // off the screen leave the picture's pixel opaque, as in the case at (630, 395).
    auto maskArea = [](int mx, int my) {
        return [mx, my](int c, int r, int) {
            int x = mx + c, y = my + r;
            return x >= 0 && x < 640 && y >= 0 && y < 400 && Pattern(x, y) == 0;
        };
    };
    // The odd forms pin down the option rules: a mask colour of 16 or -1 is ignored, /M without a
    // number means 0, a later /M5 ends mask plane mode, /P counts for nothing without /MP, and
    // missing coordinates are 0.
    const Case cases[] = {
        {"NCG /O100,50", "noname00.cur", Grabbed(100, 50, Colour(14))},
        {"NCG /M0 /O0,0 A.CUR", "A.CUR", Grabbed(0, 0, Colour(0))},
        {"NCG -m3 -o8,8 A", "A", Grabbed(8, 8, Colour(3))},
        {"NCG /M16 /O1,2 B", "B", Grabbed(1, 2, Colour(14))},
        {"NCG /M5 /M-1 /O1,2 B", "B", Grabbed(1, 2, Colour(5))},
        {"NCG /M /O1,2 B", "B", Grabbed(1, 2, Colour(0))},
        {"NCG /MP /M5 /O1,2 /P40,40 B", "B", Grabbed(1, 2, Colour(5))},
        {"NCG /O630,390 C", "C", Grabbed(630, 390, Colour(14))},
        {"NCG /MP /O0,0 /P16,0 D", "D", Grabbed(0, 0, maskArea(16, 0))},
        {"NCG /mp /O0,0 /P630,395 D", "D", Grabbed(0, 0, maskArea(630, 395))},
        {"NCG /P16,0 /O0,0 E", "E", Grabbed(0, 0, Colour(14))},
        {"NCG /O100 /Z F", "F", Grabbed(100, 0, Colour(14))},
        {"NCG /O G", "G", Grabbed(0, 0, Colour(14))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(Run(c.command), 0) << out;
        EXPECT_EQ(out.substr(0, kBanner.size()), kBanner);
        EXPECT_NE(out.find(std::string("\nsave file is <") + c.file + ">.\n"), std::string::npos);
        EXPECT_EQ(Read(c.file), c.picture);
        // Some names are used by several cases; removing the file keeps an old picture from
        // passing for a new one.
        Remove(c.file);
    }
}

// From an 8-colour screen: plane 3 still holds what a 16-colour program
// left there, unseen; NCG's switch to 16 colours clears it, so it grabs the
// colours 0-7 the screen showed (mask colour 2 here).
TEST_F(Ncg, AnEightColourScreenGivesItsOwnColours) {
    M().out(0x6A, 0x00);
    ASSERT_EQ(Run("NCG /M2 /O100,50 A"), 0) << out;
    std::string picture(256, '\0');
    for (int c = 0; c < 16; ++c)
        for (int r = 0; r < 16; ++r) {
            // The mask colour is compared after plane 3 is dropped, so painted colour 10 becomes 2
            // and is transparent too.
            int colour = Pattern(100 + c, 50 + r) & 7;
            picture[16 * c + r] = colour == 2 ? char(0xFF) : char(colour);
        }
    EXPECT_EQ(Read("A"), picture);
    EXPECT_TRUE(M().sixteenColourMode());
}

// Names are matched without regard to case, so both files count as taken and 02 is the first free
// number. With 00 to 99 all present NCG gives up with exit code 1.
TEST_F(Ncg, FreeNumberedNames) {
    Write("noname00.cur", "x");
    Write("NONAME01.CUR", "x");
    ASSERT_EQ(Run("NCG /O0,0"), 0);
    EXPECT_EQ(out, kBanner + msg::kNcgNoname + "\nsave file is <noname02.cur>.\n");
    EXPECT_TRUE(Exists("noname02.cur"));
    for (int i = 0; i < 100; ++i) Write("noname" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".cur", "x");
    EXPECT_EQ(Run("NCG /O0,0"), 1);
    EXPECT_EQ(out, kBanner + msg::kNcgNoname + msg::kNcgAllTaken);
}

TEST_F(Ncg, HelpAndFailures) {
    for (const char* help : {"NCG /?", "NCG -h /O0,0 A", "NCG /H", "NCG /O0,0 /h"}) {
        SCOPED_TRACE(help);
        M().portLog().clear();
        M().setPortTrace(true);
        EXPECT_EQ(Run(help), 255);
        M().setPortTrace(false);
        EXPECT_EQ(out, kBanner + msg::kNcgHelp);
        EXPECT_EQ(err, "");  // 12 strings: no pause
        // The graphic screen is set up before the options are read, help or not.
        std::vector<std::pair<int, int>> screen;  // (port, value)
        for (const pc98::PortAccess& a : M().portLog())
            if (a.write && (a.port == 0xA2 || a.port == 0xA4 || a.port == 0xA6 || a.port == 0x6A))
                screen.emplace_back(a.port, a.value);
        using Writes = std::vector<std::pair<int, int>>;
        const Writes tail = {{0xA2, 0x0C}, {0xA6, 0}, {0xA4, 0}, {0x6A, 1}, {0xA2, 0x0D}};
        // Only the last five writes are compared; with fewer, the iterator below would point
        // before the beginning.
        ASSERT_GE(screen.size(), tail.size());
        EXPECT_EQ(Writes(screen.end() - long(tail.size()), screen.end()), tail);
    }
    EXPECT_FALSE(Exists("A"));

    // No INT 33h driver: the vector leads to a bare IRET.
    EXPECT_EQ(Run("NCG A"), 1);
    EXPECT_EQ(out, kBanner + "\nsave file is <A>.\n" + msg::kNcgNoDriver);
    // The picture's position is given but the mask's is not, so a choice, and with it the driver,
    // is still needed.
    EXPECT_EQ(Run("NCG /MP /O0,0 A"), 1);
    EXPECT_EQ(out, kBanner + "\nsave file is <A>.\n" + msg::kNcgNoDriver);
    EXPECT_FALSE(Exists("A"));

    system->injectFault(pc98::DosFault::Create, 1);
    EXPECT_EQ(Run("NCG /O0,0 A"), 1);
    char cannot[64];
    std::snprintf(cannot, sizeof cannot, msg::kNcgCannotSave, "A");
    EXPECT_EQ(out, kBanner + "\nsave file is <A>.\n" + cannot);
    system->clearFaults();
}

class NcgWithMouse : public Ncg {
protected:
    StandInMouse mouse;
    void SetUp() override {
        Ncg::SetUp();
        mouse.Install(M());
        mouse.x = 200;
        mouse.y = 100;
    }
};

constexpr pc98::Nanos kMs = 1'000'000;

TEST_F(NcgWithMouse, ChoiceWaitsForReleaseThenFollowsTheMouse) {
    mouse.buttons = 1;  // still held from before: must not choose at once
    // The range ends at 624 and 384, which are 640 and 400 less the box's 16 pixels, and is
    // widened again at the end.
    mouse.choices = {{{1 * kMs, -1, -1, 0}, {2 * kMs, 300, 120, 0}, {3 * kMs, 310, 121, 0}, {4 * kMs, -1, -1, 1}}};
    std::vector<uint8_t> before = Planes();
    ASSERT_EQ(Run("NCG A"), 0) << out;
    EXPECT_EQ(Read("A"), Grabbed(310, 121, Colour(14)));
    EXPECT_EQ(Planes(), before);  // the rubber box is gone
    const std::vector<std::string> calls = {"hide", "x 0,624", "y 0,384", "at 200,100", "x 0,639", "y 0,399"};
    EXPECT_EQ(mouse.calls, calls);
}

TEST_F(NcgWithMouse, TheBoxIsItsOutlineInvertedWithTheCornersKept) {
    // Each look comes 1 ms after a move, giving NCG time to redraw the box.
    mouse.choices = {{{1 * kMs, 300, 120, 0}, {2 * kMs, -1, -1, 0, true}, {3 * kMs, 0, 0, 0},
                      {4 * kMs, -1, -1, 0, true}, {5 * kMs, -1, -1, 1}}};
    std::vector<uint8_t> before = Planes();
    ASSERT_EQ(Run("NCG A"), 0) << out;
    ASSERT_EQ(mouse.looks.size(), 2u);
    struct Place { int x0, y0; };
    const Place places[] = {{300, 120}, {0, 0}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Starting afresh from the untouched planes means the second look also fails if the first
        // box is still there.
        std::vector<uint8_t> expected = before;
        for (int y = places[i].y0; y < places[i].y0 + 16; ++y)
            for (int x = places[i].x0; x < places[i].x0 + 16; ++x) {
                bool edgeX = x == places[i].x0 || x == places[i].x0 + 15;
                bool edgeY = y == places[i].y0 || y == places[i].y0 + 15;
                if (edgeX == edgeY) continue;  // inside, or a corner inverted twice
                for (int p = 0; p < 4; ++p) expected[p * 32000 + y * 80 + x / 8] ^= uint8_t(0x80 >> (x % 8));
            }
        EXPECT_TRUE(mouse.looks[i] == expected);
    }
    EXPECT_EQ(Planes(), before);
}

TEST_F(NcgWithMouse, RightButtonCancels) {
    // Buttons 3 is both at once: the right button wins over the left.
    mouse.choices = {{{1 * kMs, 50, 60, 0}, {2 * kMs, -1, -1, 3}}};
    std::vector<uint8_t> before = Planes();
    EXPECT_EQ(Run("NCG A"), 255);
    EXPECT_EQ(out, kBanner + "\nsave file is <A>.\nEXIT!\n");
    EXPECT_FALSE(Exists("A"));
    EXPECT_EQ(Planes(), before);
}

TEST_F(NcgWithMouse, ShiftSnapsTheBoxToSixteenPixels) {
    M().memory()[kShiftState] |= 1;
    // Each coordinate is rounded down to a multiple of 16: 309 becomes 304 and 125 becomes 112.
    mouse.choices = {{{1 * kMs, 309, 125, 0}, {2 * kMs, -1, -1, 1}}};
    ASSERT_EQ(Run("NCG A"), 0) << out;
    EXPECT_EQ(Read("A"), Grabbed(304, 112, Colour(14)));
}

TEST_F(NcgWithMouse, MaskPlaneModeChoosesBothAreas) {
    // The press that ended the first choice is still held when the second list begins, and (200,
    // 300) must not be taken as the mask area. The second choice has to wait for the release at 2
    // ms and the new press at 4 ms.
    mouse.choices = {{{1 * kMs, 40, 30, 0}, {2 * kMs, -1, -1, 1}},
                     {{1 * kMs, 200, 300, 1}, {2 * kMs, -1, -1, 0}, {3 * kMs, 400, 200, 0}, {4 * kMs, -1, -1, 1}}};
    ASSERT_EQ(Run("NCG /MP A"), 0) << out;
    EXPECT_EQ(Read("A"), Grabbed(40, 30, [](int c, int r, int) { return Pattern(400 + c, 200 + r) == 0; }));
    EXPECT_EQ(std::count(mouse.calls.begin(), mouse.calls.end(), "hide"), 2);
}

}  // namespace
