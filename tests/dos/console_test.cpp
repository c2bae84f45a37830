// The console: output to the sink and the text screen with its escape
// sequences, key input with programmable key strings, the NEC extension.
#include <cstring>

#include "tests/dos/dos_fixture.h"

namespace pc98::testing {
namespace {

// Drives the console through DOS calls and INT DCh, and checks what lands on the text screen, in
// the captured output stream and in the input that programs read. Parameters and key strings pass
// through one scratch buffer at this segment, so each call overwrites what an earlier one left
// there. Keys are queued on the machine and arrive as virtual time passes, which makes the order
// of queueing, running and reading matter.
constexpr uint16_t kData = 0x8200;

class ConsoleTest : public DosTest {
protected:
    Regs Nec(uint8_t cl, uint16_t ax, uint16_t dx = 0) {
        Regs r;
        r.cx = cl, r.ax = ax, r.ds = kData, r.dx = dx;
        return Int(0xDC, r);
    }
    void SetKey(uint16_t key, const std::string& bytes) {
        // Clearing 16 bytes first puts a zero after the string, so it must be at most 15 bytes
        // long.
        std::memset(mem() + kData * 16u, 0, 16);
        std::copy(bytes.begin(), bytes.end(), mem() + kData * 16u);
        Nec(0x0D, key);
    }
    std::string ReadConsole(int n) {
        std::string s;
        // Function 07h reads without echo, so reading leaves the screen and out_ unchanged.
        for (int i = 0; i < n; ++i) s.push_back(char(Dos(0x0700).al()));
        return s;
    }
    std::vector<std::string> Screen() { return sys().textScreenRows(); }
};

TEST_F(ConsoleTest, ProgrammableStringsReplaceTheirKeys) {
    SetKey(0x19, "\x05");     // up
    SetKey(0x15, "\x11Z");    // ROLL UP
    SetKey(0x01, "dir\r");    // f1
    machine().queueKey(0x3A, true);
    machine().queueKey(0x36, true);
    machine().queueKey(0x3F, true);  // HELP: no string, no character
    machine().queueKey(0x1D, true);
    machine().queueKey(0x62, true);
    // Up gives one character, ROLL UP two, HELP none and the A key one: four in all.
    EXPECT_EQ(ReadConsole(4), "\x05\x11Z" "a");
    EXPECT_EQ(Dos(0x0B00).al(), 0x00) << "f1 has not come yet";
    // Queued keys arrive spaced apart in time, so f1's string shows up only after the clock moves
    // on.
    machine().runFor(Machine::kEventSpacing * 2);
    EXPECT_EQ(Dos(0x0B00).al(), 0xFF);
    EXPECT_EQ(ReadConsole(4), "dir\r");
    machine().runFor(Machine::kEventSpacing * 2);
    EXPECT_EQ(Dos(0x0B00).al(), 0x00);
    // Function 06h with DL = FFh polls for input and sets the zero flag when there is none.
    Regs none = Dos(0x06FF, 0, 0, 0x00FF);
    EXPECT_TRUE(none.zero());
}

TEST_F(ConsoleTest, KeyTableReadsAndWritesWhole) {
    Nec(0x0C, 0);
    // 20 strings of 16 bytes and 11 of 6 make 386. Key 0Bh starts at (0Bh - 1) * 16 = 160, and key
    // 19h at 320 + (19h - 15h) * 6 = 344.
    std::vector<uint8_t> table(mem() + kData * 16u, mem() + kData * 16u + 386);
    EXPECT_EQ(table[0], 0x1B);        // f1: ESC S
    EXPECT_EQ(table[1], 'S');
    EXPECT_EQ(table[160], 0);         // SHIFT f1: empty
    EXPECT_EQ(table[320 + 4 * 6], 0x0B);  // up
    EXPECT_EQ(table[320 + 7 * 6], 0x0A);  // down
    SetKey(0x1C, "\x18");
    SetKey(0x0B, "shifted");
    Nec(0x0C, 0x1C);
    // The buffer last held "shifted", so this byte must come from the read.
    EXPECT_EQ(mem()[kData * 16u], 0x18);
    EXPECT_EQ(mem()[kData * 16u + 1], 0);
    std::copy(table.begin(), table.end(), mem() + kData * 16u);
    Nec(0x0D, 0);  // put the saved table back
    machine().queueKey(0x3D, true);
    EXPECT_EQ(ReadConsole(1), "\x0A");
    machine().queueKey(0x70, true);
    machine().queueKey(0x62, true);
    // Released before the next key, so that A gives a small letter.
    machine().queueKey(0x70, false);
    machine().queueKey(0x1D, true);
    EXPECT_EQ(ReadConsole(1), "a") << "SHIFT f1 is empty again";
}

TEST_F(ConsoleTest, ProductClassComesFromTheSettings) {
    EXPECT_EQ(Nec(0x12, 0).ax, 0x0105);
}

TEST_F(ConsoleTest, OutputFillsTheTextScreen) {
    Print("\033*line one\r\nline two");
    Print("\033[5;10Hxy\033[1;6H\033[K");
    std::vector<std::string> rows = Screen();
    EXPECT_EQ(rows[0], "line") << "ESC [K erases from the cursor";
    EXPECT_EQ(rows[1], "line two");
    EXPECT_EQ(rows[4], "         xy");
    // From the bottom line the character wraps to a new one, which scrolls everything up a row.
    Print("\033[25;80H\x88\x9F");  // 亜 does not fit in the last column
    rows = Screen();
    EXPECT_EQ(rows[3], "         xy") << "the wrap scrolled the screen";
    EXPECT_EQ(rows[23], "");
    EXPECT_EQ(rows[24], "\x88\x9F");
    Print("\033*a\tb\bc\a");
    // The tab moves to the ninth column, and the backspace lets c overwrite b.
    EXPECT_EQ(Screen()[0], "a       c");
    EXPECT_EQ(out_.substr(0, 11), "\033*line one\r");
}

TEST_F(ConsoleTest, DollarStringsAndSingleCharacters) {
    const char* text = "hello$ignored";
    std::memcpy(mem() + kData * 16u, text, std::strlen(text));
    Dos(0x0900, 0, 0, 0, kData);
    Dos(0x0200, 0, 0, '!');
    Dos(0x0600, 0, 0, '?');
    EXPECT_EQ(out_, "hello!?");
    EXPECT_EQ(Screen()[0], "hello!?");
}

// The direct console (INT DCh CL=10h) writes the text screen only; the
// cursor report (ESC [ 6 n) answers as console input and shows nowhere.
TEST_F(ConsoleTest, DirectConsoleAndCursorReportStayOffTheStream) {
    const char* text = "\033[3;5Hmenu$";
    std::memcpy(mem() + kData * 16u, text, std::strlen(text));
    Nec(0x10, 0x0100);
    Nec(0x10, 0x0000, '!');
    EXPECT_EQ(Screen()[2], "    menu!");
    Print("\033[6n");
    // "menu!" fills columns 5 to 9 of row 3, so the cursor reports column 10.
    EXPECT_EQ(ReadConsole(6), "\033[3;10");
    EXPECT_EQ(ReadConsole(1), "R");
    EXPECT_EQ(out_, "") << "neither reaches the console stream";
    Nec(0x10, 0x0A00);
    EXPECT_EQ(Screen()[2], "");
}

class ProductClassTest : public DosTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, which builds the system from these settings.
        settings_.productClass = 0x0003;
        DosTest::SetUp();
    }
};

TEST_F(ProductClassTest, AnotherClassIsAnswered) {
    Regs r;
    r.cx = 0x12;
    EXPECT_EQ(Int(0xDC, r).ax, 0x0003);
}

}  // namespace
}  // namespace pc98::testing
