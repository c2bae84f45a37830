// The text screen as memory: the console's characters and attributes in
// text VRAM, what a program writes there itself read back as rows, and the
// BIOS's text screen services on the text controller.
#include "platform/machine/text_vram.h"

#include "tests/dos/dos_fixture.h"

namespace pc98::testing {
namespace {

using namespace text_vram;

class TextVramTest : public DosTest {
protected:
    uint16_t Code(int row, int col) { return Word(CodeAddress(row * kColumns + col)); }
    uint8_t Attribute(int row, int col) { return mem()[AttributeAddress(row * kColumns + col)]; }
    // Writes a cell directly in memory, low byte of the code first as Word reads it. The console
    // is not involved, so its cursor and current attribute stay as they are.
    void Poke(int row, int col, uint16_t code, uint8_t attribute = kWhite) {
        const uint32_t at = CodeAddress(row * kColumns + col);
        mem()[at] = uint8_t(code);
        mem()[at + 1] = uint8_t(code >> 8);
        mem()[AttributeAddress(row * kColumns + col)] = attribute;
    }
    // Only AX and DX are set, which is enough for the text services called here; DX matters to 13h
    // alone.
    Regs Bios(uint16_t ax, uint16_t dx = 0) {
        Regs r;
        r.ax = ax, r.dx = dx;
        return Int(0x18, r);
    }
};

TEST_F(TextVramTest, TheConsoleWritesCodesAndAttributes) {
    // Row and column count from 0, while the escape sequences count from 1. A kanji fills two
    // cells: the low byte is the JIS row less 20h, the high byte the JIS cell, and the right half
    // adds 80h. JIS 253Dh gives 3D05h and 3D85h.
    struct Cell {
        int row, col;
        uint16_t code;
        uint8_t attribute;
    };
    // In an attribute, bit 0 set means visible, bit 1 blinks, bit 2 reverses, bit 3 underlines,
    // and bits 5 to 7 are blue, red and green. Red reversed is 45h, and underline makes it 4Dh. A
    // background colour is stored as that colour reversed: 46 after 8 gives A4h, cyan and
    // reversed, with bit 0 still clear because nothing ended the secret state.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Cell> cells;
    } cases[] = {
        {"ASCII", "A~", {{0, 0, 0x0041, 0xE1}, {0, 1, 0x007E, 0xE1}, {0, 2, 0x0020, 0xE1}}},
        {"half-width katakana", "\xB1\xDF", {{0, 0, 0x00B1, 0xE1}, {0, 1, 0x00DF, 0xE1}}},
        {"kanji with a 5Ch second byte (so, JIS 253Dh)", "\x83\x5C!",
         {{0, 0, 0x3D05, 0xE1}, {0, 1, 0x3D85, 0xE1}, {0, 2, 0x0021, 0xE1}}},
        {"a kanji that does not fit in the last column goes to the next row",
         "\x1b[1;79Hab\x1b[1;80H\x88\x9F",
         {{0, 78, 0x0061, 0xE1}, {0, 79, 0x0020, 0xE1}, {1, 0, 0x2110, 0xE1}, {1, 1, 0x2190, 0xE1}}},
        {"a character in the last column, then the next row", "\x1b[1;80Hxy",
         {{0, 79, 0x0078, 0xE1}, {1, 0, 0x0079, 0xE1}}},
        {"attributes, then back to white", "\x1b[7;31mA\x1b[4mB\x1b[mC\x1b[8mD\x1b[46mE",
         {{0, 0, 0x0041, 0x45}, {0, 1, 0x0042, 0x4D}, {0, 2, 0x0043, 0xE1}, {0, 3, 0x0044, 0xE0},
          {0, 4, 0x0045, 0xA4}}},
        {"erase in line gives white blanks", "\x1b[7mabc\x1b[1;2H\x1b[K",
         {{0, 0, 0x0061, 0xE5}, {0, 1, 0x0020, 0xE1}, {0, 2, 0x0020, 0xE1}}},
        {"scrolling moves codes and attributes",
         "\x1b[2;1H\x1b[5m\x88\x9Fz\x1b[m\x1b[25;1Hend\n",
         {{0, 0, 0x2110, 0xE3}, {0, 1, 0x2190, 0xE3}, {0, 2, 0x007A, 0xE3}, {1, 0, 0x0020, 0xE1},
          {23, 0, 0x0065, 0xE1}, {24, 0, 0x0020, 0xE1}}},
        {"a clear screen holds 0020h in white", "\x1b[7mxy\x1b*",
         {{0, 0, 0x0020, 0xE1}, {0, 1, 0x0020, 0xE1}, {24, 79, 0x0020, 0xE1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Attributes outlast a case, as several end without a reset, so each starts with white and
        // a cleared screen.
        Print("\x1b[m\x1b*" + c.bytes);
        for (const Cell& cell : c.cells) {
            SCOPED_TRACE(::testing::Message() << "row " << cell.row << " column " << cell.col);
            EXPECT_EQ(Code(cell.row, cell.col), cell.code);
            EXPECT_EQ(Attribute(cell.row, cell.col), cell.attribute);
        }
    }
}

// Rows read from text VRAM: a program's own writes show with the
// console's, kanji read back as Shift-JIS, secret cells as blanks.
TEST_F(TextVramTest, RowsShowWhatProgramsWroteIntoTextVram) {
    // Columns 2 to 4 are left blank by the clear and must come back as the three spaces before the
    // H.
    Print("\x1b*A>");
    Poke(0, 5, 'H');
    Poke(0, 6, KanjiLeft(0x253D));   // so
    Poke(0, 7, KanjiRight(0x253D));
    Poke(0, 8, 'i', 0xE0);           // secret
    Poke(0, 9, '!', 0x41);           // red
    // With no left half before it there is no character to give back, so the cell reads as one
    // blank, as does the zero code next to it.
    Poke(1, 0, KanjiRight(0x3021));  // a right half alone
    Poke(1, 1, 0x0000);
    Poke(1, 2, 'x');
    std::vector<std::string> rows = sys().textScreenRows();
    ASSERT_EQ(rows.size(), 25u);
    // Each kanji half accounts for one byte, so text after it keeps its column.
    EXPECT_EQ(rows[0], "A>   H\x83\x5C !");
    EXPECT_EQ(rows[1], "  x");
    // Trailing blanks are cut, which leaves an untouched row empty.
    EXPECT_EQ(rows[2], "");
}

TEST_F(TextVramTest, BiosServicesActOnTheTextController) {
    EXPECT_TRUE(machine().textDisplayOn());
    Machine::TextCursorState c = machine().textCursor();
    EXPECT_TRUE(c.shown);
    EXPECT_EQ(c.cell, 0u);
    EXPECT_EQ(c.top, 14);
    EXPECT_EQ(c.bottom, 15);
    // The last cell stands for the whole screen: a clear that stopped early would miss it.
    EXPECT_EQ(Code(24, 79), kBlank) << "the BIOS starts with a clear screen";
    EXPECT_EQ(Attribute(24, 79), kWhite);

    Bios(0x0D00);
    EXPECT_FALSE(sys().textScreenShown());
    Bios(0x0C00);
    EXPECT_TRUE(sys().textScreenShown());
    Bios(0x1200);
    EXPECT_FALSE(machine().textCursor().shown);
    EXPECT_EQ(machine().textCursor().top, 14) << "hiding keeps the cursor's lines";
    Bios(0x1100);
    EXPECT_TRUE(machine().textCursor().shown);
    // DX is a byte offset into text VRAM at two bytes a cell, so 494 means cell 247, row 3 column
    // 7.
    Bios(0x1300, 2 * (3 * 80 + 7));
    EXPECT_EQ(machine().textCursor().cell, 3u * 80 + 7);

    // The console moves the cursor after its writes, and a program may move
    // it elsewhere until the console writes again.
    Print("\x1b[5;10Hab");
    // Row 5, column 10 is cell 4 * 80 + 9, and two characters move the cursor on by two.
    EXPECT_EQ(machine().textCursor().cell, 4u * 80 + 11);
    Bios(0x1300, 0);
    EXPECT_EQ(machine().textCursor().cell, 0u);
    Print("c");
    // The console keeps its own position: "c" follows "b" at column 11 even though 13h had put the
    // cursor at cell 0.
    EXPECT_EQ(machine().textCursor().cell, 4u * 80 + 12);
    Print("\x1b[>5h");
    EXPECT_FALSE(machine().textCursor().shown) << "ESC [ > 5 h hides it";
    Print("\x1b[>5l");
    EXPECT_TRUE(machine().textCursor().shown);
}

}  // namespace
}  // namespace pc98::testing
