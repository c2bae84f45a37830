// The palette keeper stand-in, the editor's search for it and the screen and
// palette that the editor gives back at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/api.h"
#include "rt/rt.h"
#include "tests/editor/editor_machine.h"
#include "util/editor/palette_program.h"

namespace {

using namespace editor_test;

constexpr uint8_t kAnyKey = 0x10;

struct FindResult {
    bool plantInUpperMemory = false;   // put a keeper's block in upper memory first
    bool linkFirst = false;            // upper memory linked by the user beforehand
    uint16_t planted = 0;
    FarPtr found;
    uint8_t linkBefore = 0, linkAfter = 0;
};
FindResult gFind;

bool Dos58(uint8_t al, uint16_t bx) {
    Regs r;
    r.ax = uint16_t(0x5800 | al);
    r.bx = bx;
    return !rt::dos(r);
}

// A block of this program in upper memory that starts with the signature,
// with the upper memory unlinked again afterwards.
uint16_t PlantKeeperInUpperMemory() {
    Dos58(3, 1);
    Dos58(1, 0x40);
    Regs r;
    r.ax = 0x4800;
    r.bx = 4;
    uint16_t seg = rt::dos(r) ? 0 : r.ax;
    Dos58(1, 0);
    Dos58(3, 0);
    if (seg != 0) sys::copyToFar(MakeFar(seg, 0), "pal98 grb", 10);
    return seg;
}

uint8_t LinkState() {
    Regs r;
    r.ax = 0x5802;
    rt::dos(r);
    return r.al();
}

int FindMain(int, char**) {
    if (gFind.plantInUpperMemory) gFind.planted = PlantKeeperInUpperMemory();
    if (gFind.linkFirst) Dos58(3, 1);
    gFind.linkBefore = LinkState();
    gFind.found = FindPaletteProgram();
    gFind.linkAfter = LinkState();
    return 0;
}
void FindStart() { rt::Start(FindMain); }
const pc98::ProgramImage kFindProgram = {"FIND", FindStart, 16};

// The palette the stand-in keeps, at brightness 100.
Palette KeeperPalette() {
    Palette p{};
    for (int i = 0; i < 16; ++i) {
        uint8_t on = (i & 8) ? 15 : 7;
        uint8_t g = (i & 4) ? on : 0, r = (i & 2) ? on : 0, b = (i & 1) ? on : 0;
        if (i == 8) g = r = b = 4;
        p.level[i][0] = g;
        p.level[i][1] = r;
        p.level[i][2] = b;
    }
    return p;
}

const uint8_t* Linear(EditorMachine& m, FarPtr p) { return m.machine().memory() + p.linear(); }

TEST(PaletteKeeper, StaysResidentWithItsTableInABlockItOwns) {
    EditorMachine m;
    m.system().registerProgram(kFindProgram);
    ASSERT_EQ(m.run("PAL98"), 0);
    EXPECT_EQ(m.palette(), KeeperPalette());
    ASSERT_EQ(m.run("FIND"), 0);
    ASSERT_FALSE(gFind.found.isNull());
    const uint8_t* block = Linear(m, gFind.found);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 10), std::string("pal98 grb\0", 10));
    EXPECT_EQ(block[10], 100);
    EXPECT_EQ(block[16 + 3 * 12 + 0], 15);   // entry 12: bright green
    EXPECT_EQ(block[16 + 3 * 12 + 1], 0);
    uint16_t owner = uint16_t(block[-16 + 1] | block[-16 + 2] << 8);
    EXPECT_NE(owner, 0);
    std::string why;
    EXPECT_TRUE(m.system().checkMemoryChain(&why)) << why;
    EXPECT_EQ(m.run("PAL98 x"), 1);
}

TEST(PaletteKeeper, SearchNeedsTheSignatureInAnOwnedBlock) {
    EditorMachine m;
    m.system().registerProgram(kFindProgram);
    ASSERT_EQ(m.run("FIND"), 0);
    EXPECT_TRUE(gFind.found.isNull());
    // The signature in free memory is no palette keeper.
    for (const pc98::McbInfo& b : m.system().memoryChain()) {
        if (b.owner != 0 || b.size < 1) continue;
        std::memcpy(m.machine().memory() + (b.segment + 1) * 16u, "pal98 grb", 10);
    }
    ASSERT_EQ(m.run("FIND"), 0);
    EXPECT_TRUE(gFind.found.isNull());
}

// Any DOS of class 5 or 7 with upper memory has it linked for the walk and
// unlinked again; the keeper is found either way.
TEST(PaletteKeeper, SearchLeavesTheUpperMemoryLinkAsItWas) {
    for (uint16_t productClass : {uint16_t(0x0105), uint16_t(0x0000), uint16_t(0x0042)}) {
        SCOPED_TRACE(productClass);
        pc98::SystemSettings s;
        s.productClass = productClass;
        EditorMachine m(s);
        m.system().registerProgram(kFindProgram);
        ASSERT_EQ(m.run("PAL98"), 0);
        ASSERT_EQ(m.run("FIND"), 0);
        EXPECT_FALSE(gFind.found.isNull());
        EXPECT_EQ(gFind.linkBefore, 0);
        EXPECT_EQ(gFind.linkAfter, 0);
    }
}

// Upper memory is searched only by a DOS of class 5 or 7; a link the user
// made stays.
TEST(PaletteKeeper, SearchReachesUpperMemoryOnClassFiveAndSeven) {
    struct Case {
        uint16_t productClass;
        bool found;
        bool linkFirst = false;
    };
    for (Case c : {Case{0x0105, true}, Case{0x0042, true}, Case{0x0003, false}, Case{0x0105, true, true}}) {
        SCOPED_TRACE(c.productClass);
        pc98::SystemSettings s;
        s.productClass = c.productClass;
        EditorMachine m(s);
        m.system().registerProgram(kFindProgram);
        gFind = {};
        gFind.plantInUpperMemory = true;
        gFind.linkFirst = c.linkFirst;
        ASSERT_EQ(m.run("FIND"), 0);
        ASSERT_GE(gFind.planted, 0xA000);
        EXPECT_EQ(gFind.found == MakeFar(gFind.planted, 0), c.found);
        EXPECT_EQ(gFind.linkBefore, c.linkFirst ? 1 : 0);
        EXPECT_EQ(gFind.linkAfter, gFind.linkBefore);
    }
}

TEST(SyncEditorEnd, ScreenAndPaletteComeBackWithTheKeeper) {
    EditorMachine m;
    ASSERT_EQ(m.run("PAL98"), 0);
    m.fillPlanes(7);
    std::vector<uint8_t> before = m.planes();
    m.writeFile("T.SNC", "0,0,1,1,38,3,4,3,8,7,16,409,40,0,0,0,409,0,0");
    int linesWhileEditing = 0;
    m.onWrite = [&](const std::string& s) {
        if (s.find("=409") != std::string::npos) linesWhileEditing = m.machine().displayLines();
    };
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT t"), 0);
    EXPECT_EQ(linesWhileEditing, 409);
    EXPECT_TRUE(m.planes() == before);
    EXPECT_EQ(m.palette(), KeeperPalette());
    EXPECT_EQ(m.machine().displayLines(), 400);
    EXPECT_EQ(m.console().find("画面を保存出来ませんでした"), std::string::npos);
}

// STOP in the middle of editing ends the editor as ESC does: screen,
// palette and the 400-line display back, the farewell on the text screen,
// and INT 23h the one that was there before.
TEST(SyncEditorEnd, StopPutsBackWhatTheEndWould) {
    EditorMachine m;
    ASSERT_EQ(m.run("PAL98"), 0);
    m.fillPlanes(7);
    std::vector<uint8_t> before = m.planes();
    const FarPtr breakBefore = m.machine().vector(0x23);
    m.writeFile("T.SNC", "0,0,1,1,38,3,4,3,8,7,16,409,40,0,0,0,409,0,0");
    m.press(kDown);
    m.press(0x60);  // STOP
    m.run("EDIT t");
    EXPECT_TRUE(m.planes() == before);
    EXPECT_EQ(m.palette(), KeeperPalette());
    EXPECT_EQ(m.machine().displayLines(), 400);
    EXPECT_NE(m.console().find("ばいばい"), std::string::npos) << m.console();
    EXPECT_EQ(m.machine().vector(0x23), breakBefore);
}

// A screen found in 8 colours: planes 0-2 come back, plane 3 (which could
// not be read, and shows nothing there) is left cleared, and the screen is
// in 8 colours again.
TEST(SyncEditorEnd, AnEightColourScreenComesBackInEightColours) {
    EditorMachine m;
    ASSERT_EQ(m.run("PAL98"), 0);
    m.machine().out(0x6A, 0x00);
    m.fillPlanes(7);
    std::vector<uint8_t> before = m.planes();
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT t"), 0);
    std::vector<uint8_t> after = m.planes();
    const size_t plane = 409 * 80;
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 3 * plane, before.begin()));
    EXPECT_EQ(std::count(after.begin() + 3 * plane, after.end(), 0), long(plane));
    EXPECT_FALSE(m.machine().sixteenColourMode());
}

TEST(SyncEditorEnd, WithoutTheKeeperPlanesAreClearedAndTheGridPaletteStays) {
    EditorMachine m;
    m.fillPlanes(7);
    std::vector<uint8_t> grid;
    m.onWrite = [&](const std::string& s) {
        if (grid.empty() && s.find("file name>") != std::string::npos) grid = m.planes();
    };
    m.press(kAnyKey, 2);
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT none"), 0);
    EXPECT_TRUE(m.planes() == std::vector<uint8_t>(4 * 409 * 80, 0));
    Palette p = m.palette();
    EXPECT_EQ(std::vector<uint8_t>(p.level[0], p.level[0] + 3), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(p.level[15], p.level[15] + 3), (std::vector<uint8_t>{5, 5, 5}));
    EXPECT_EQ(m.machine().displayLines(), 400);

    // The grid while editing: box corners and edges in colour 15, the inside
    // clear, the ninth row's sides below line 400.
    ASSERT_EQ(grid.size(), 4u * 409 * 80);
    auto pixel = [&](int x, int y) {
        int colour = 0;
        for (int plane = 0; plane < 4; ++plane) {
            if (grid[size_t(plane) * 409 * 80 + size_t(x / 8 + 80 * y)] & (0x80 >> (x % 8))) colour |= 1 << plane;
        }
        return colour;
    };
    struct Point {
        int x, y, colour;
    };
    for (Point p : {Point{0, 0, 15}, Point{79, 0, 15}, Point{79, 49, 15}, Point{80, 50, 15}, Point{639, 399, 15},
                    Point{40, 25, 0}, Point{1, 1, 0}, Point{0, 408, 15}, Point{80, 404, 15}, Point{40, 408, 0},
                    Point{40, 400, 15}, Point{320, 200, 15}}) {
        EXPECT_EQ(pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST(SyncEditorEnd, ShortOfMemoryTheScreenIsNotSavedAndNothingIsHeld) {
    EditorMachine m;
    ASSERT_EQ(m.run("PAL98"), 0);
    m.fillPlanes(3);
    int bigBlocksAtMessage = -1;
    m.onWrite = [&](const std::string& s) {
        if (s.find("memoryが足りません") == std::string::npos) return;
        bigBlocksAtMessage = 0;
        for (const pc98::McbInfo& b : m.system().memoryChain()) {
            // The program's own block holds its near heap; only far blocks count.
            if (b.owner != 0 && b.owner != b.segment + 1 && b.size >= 32720 / 16) ++bigBlocksAtMessage;
        }
    };
    m.system().injectFault(pc98::DosFault::Allocate, 3);   // the second screen buffer
    m.press(kAnyKey, 2);
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT mem"), 0);
    EXPECT_NE(m.console().find("画面を保存出来ませんでした memoryが足りません.\n"), std::string::npos);
    EXPECT_EQ(bigBlocksAtMessage, 0);
    EXPECT_TRUE(m.planes() == std::vector<uint8_t>(4 * 409 * 80, 0));
}

}  // namespace
