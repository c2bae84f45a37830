// LineInput on a booted machine: a small program runs one input on a text
// and the test types keys at it.  F1 and F2 carry double-byte characters
// through the programmable keys, as an input method would deliver them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/api.h"
#include "rt/rt.h"
#include "tests/editor/editor_machine.h"
#include "util/editor/line_input.h"

namespace {

using editor_test::EditorMachine;
using namespace editor_test;

constexpr int kRow = 5;
const std::string kA = "\x82\xA0";   // あ
const std::string kI = "\x82\xA2";   // い
const std::string kU = "\x82\xA4";   // う
const std::string kE = "\x82\xA6";   // え

// One input as a test asks for it. The cases fill the members by position, so their order matters.
// left and right both belong to the window, which makes 20 columns by default; position is a byte
// offset in text, column the cursor's distance from left.
struct Setup {
    std::string text;
    int maxLength = 20;
    int left = 10, right = 29;
    int column = 0, position = 0;
    bool overwrite = false, silent = false;
};

struct Outcome {
    std::string text;
    uint16_t returned = 0, endKey = 0;
    int column = 0, position = 0;
    bool overwrite = false;
    std::vector<uint8_t> keysBefore, keysAfter;
};

// The program's entry point takes no test data, so both travel through globals: a test fills
// gSetup and resets gOutcome before run() and reads gOutcome after it.
Setup gSetup;
Outcome gOutcome;

// Calls INT DCh with the function in CL, the key number in AX and the buffer in DS:DX. data must
// lie in the emulated machine's memory, since it is passed as segment and offset; the callers
// therefore take it from rt::calloc.
void KeyCall(uint8_t function, uint16_t key, void* data) {
    FarPtr p = sys::farOf(data);
    Regs r;
    r.ax = key;
    r.cx = function;
    r.ds = p.seg;
    r.dx = p.off;
    sys::intr(0xDC, r);
}

void SetFunctionKey(uint16_t key, const std::string& bytes) {
    // The zeroed entry ends the string by itself: a two-byte character leaves 14 zeros behind it.
    // bytes must stay shorter than 16 to keep that terminator.
    auto* entry = static_cast<char*>(rt::calloc(1, 16));
    rt::memcpy(entry, bytes.data(), bytes.size());
    KeyCall(0x0D, key, entry);
    rt::free(entry);
}

std::vector<uint8_t> KeyTable() {
    auto* table = static_cast<uint8_t*>(rt::calloc(1, 386));
    KeyCall(0x0C, 0, table);
    // Copied out before the block is freed, because the test compares the tables after the program
    // has ended.
    std::vector<uint8_t> bytes(table, table + 386);
    rt::free(table);
    return bytes;
}

// Sets F1 and F2 before the first key table is read, so the comparison also shows whether
// LineInput puts these two back. The zeroed 300-byte buffer terminates the text and leaves room
// for it to grow to maxLength.
int LineMain(int, char**) {
    SetFunctionKey(1, kA);
    SetFunctionKey(2, "\x8A\xBF");   // 漢
    auto* buffer = static_cast<char*>(rt::calloc(1, 300));
    rt::memcpy(buffer, gSetup.text.data(), gSetup.text.size());
    LineInputField f{};
    f.text = sys::farOf(buffer);
    f.maxLength = uint16_t(gSetup.maxLength);
    f.left = uint8_t(gSetup.left);
    f.right = uint8_t(gSetup.right);
    f.row = kRow;
    f.column = int16_t(gSetup.column);
    f.position = int16_t(gSetup.position);
    f.overwrite = gSetup.overwrite;
    f.silent = gSetup.silent;
    gOutcome.keysBefore = KeyTable();
    gOutcome.returned = LineInput(f);
    gOutcome.keysAfter = KeyTable();
    gOutcome.text = buffer;
    gOutcome.endKey = f.endKey;
    gOutcome.column = f.column;
    gOutcome.position = f.position;
    gOutcome.overwrite = f.overwrite != 0;
    return 0;
}

void LineStart() { rt::Start(LineMain); }

// A start state, the keys typed at it and what must come out. position is the cursor's expected
// byte offset at the end; an empty window means the screen is not compared.
struct Case {
    const char* what;
    Setup setup;
    std::function<void(EditorMachine&)> keys;   // the end key is added
    std::string text;
    int position;
    int beeps = 0;
    std::string window = "";                    // screen bytes of the window, when checked
};

// Positions count bytes, so a double-byte character moves them by two. With "ab" and a maximum of
// 3, F1 at offset 1 would make four bytes: it is refused with one beep, and the c typed next gives
// "acb", so no half of the character stayed behind. In the last case three steps right reach
// offset 6, where the fourth character and one blank fill the three columns.
const Case kCases[] = {
    {"insert at the start", {"400"}, [](EditorMachine& m) { m.type("1"); }, "1400", 1},
    {"INS switches to overwrite", {"400"}, [](EditorMachine& m) { m.press(kIns); m.type("9"); }, "900", 1},
    {"overwrite past the end appends", {"40", 20, 10, 29, 2, 2, true}, [](EditorMachine& m) { m.type("9"); }, "409", 3},
    {"DEL deletes at the cursor", {"400"}, [](EditorMachine& m) { m.press(kDel, 2); }, "0", 0},
    {"DEL at the end does nothing", {"40", 20, 10, 29, 2, 2}, [](EditorMachine& m) { m.press(kDel); }, "40", 2},
    {"BS deletes before the cursor", {"400"}, [](EditorMachine& m) { m.press(kRight, 2); m.press(kBackspace); }, "40", 1},
    {"BS at the start does nothing", {"400"}, [](EditorMachine& m) { m.press(kBackspace); }, "400", 0},
    {"left arrow moves three characters", {"abcdef", 20, 10, 29, 6, 6}, [](EditorMachine& m) { m.press(kLeft); m.type("x"); }, "abcxdef", 4},
    {"ROLL UP beeps and enters Z", {""}, [](EditorMachine& m) { m.press(kRollUp); }, "Z", 1, 1},
    {"ROLL DOWN beeps and enters W", {""}, [](EditorMachine& m) { m.press(kRollDown); }, "W", 1, 1},
    {"tab is ignored without a beep", {"ab"}, [](EditorMachine& m) { m.press(0x0F); }, "ab", 0},
    {"insert beyond the maximum is refused", {"123456", 6}, [](EditorMachine& m) { m.type("7"); }, "123456", 0, 1},
    {"refusal is silent when asked", {"123456", 6, 10, 29, 0, 0, false, true}, [](EditorMachine& m) { m.type("7"); }, "123456", 0},
    {"overwrite at the maximum is refused", {"123456", 6, 10, 29, 6, 6, true}, [](EditorMachine& m) { m.type("7"); }, "123456", 6, 1},
    {"right steps over a double-byte character", {kA + kI + kU}, [](EditorMachine& m) { m.press(kRight); m.press(kDel); }, kA + kU, 2},
    {"BS deletes a whole double-byte character", {kA + kI, 20, 10, 29, 4, 4}, [](EditorMachine& m) { m.press(kBackspace); }, kA, 2},
    {"cursor on a second byte moves to the first", {kA + kI, 20, 10, 29, 3, 3}, [](EditorMachine& m) { m.type("x"); }, kA + "x" + kI, 3},
    {"double-byte character inserted", {"ab", 20, 10, 29, 1, 1}, [](EditorMachine& m) { m.press(kF1); }, "a" + kA + "b", 3},
    {"double-byte over single-byte", {"ab", 20, 10, 29, 0, 0, true}, [](EditorMachine& m) { m.press(kF1); }, kA + "b", 2},
    {"single-byte over double-byte", {kA + "b", 20, 10, 29, 0, 0, true}, [](EditorMachine& m) { m.type("x"); }, "xb", 1},
    {"double-byte over double-byte", {kA + "b", 20, 10, 29, 0, 0, true}, [](EditorMachine& m) { m.press(kF1 + 1); }, "\x8A\xBF" "b", 2},
    {"double-byte refused when it would not fit, second byte dropped", {"ab", 3, 10, 29, 1, 1},
     [](EditorMachine& m) { m.press(kF1); m.type("c"); }, "acb", 2, 1},
    {"double-byte refused at a full text in overwrite", {"abc", 3, 10, 29, 0, 0, true},
     [](EditorMachine& m) { m.press(kF1); }, "abc", 0, 1},
    {"double-byte appended in overwrite never passes the maximum", {"ab", 3, 10, 29, 2, 2, true},
     [](EditorMachine& m) { m.press(kF1); }, "ab", 2, 1},
    {"window scrolls to keep the cursor in", {"abcdefgh", 20, 10, 13}, [](EditorMachine& m) { m.press(kRight, 5); },
     "abcdefgh", 5, 0, "cdef"},
    {"a double-byte character at the right edge is not split", {"abc" + kA, 20, 10, 13}, [](EditorMachine& m) {},
     "abc" + kA, 0, 0, "abc "},
    {"scrolling onto a double-byte character shows it whole", {"abc" + kA, 20, 10, 13},
     [](EditorMachine& m) { m.press(kRight, 3); }, "abc" + kA, 3, 0, "bc" + kA},
    {"window starts on a character boundary", {kA + kI + kU + kE, 20, 10, 12},
     [](EditorMachine& m) { m.press(kRight, 3); }, kA + kI + kU + kE, 6, 0, kE + " "},
};

std::string Window(const std::string& row, int left, int right) {
    // Padded because a row may end before the window does. Cutting by bytes equals cutting by
    // columns, as a double-byte character takes two of both; 10 to 13 gives four.
    std::string padded = row + std::string(80, ' ');
    return padded.substr(size_t(left), size_t(right - left + 1));
}

TEST(LineInput, CasesEndWithReturn) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EditorMachine m;
        gSetup = c.setup;
        gOutcome = {};
        c.keys(m);
        m.press(kReturn);
        ASSERT_EQ(m.run("LINE"), 0);
        EXPECT_EQ(gOutcome.text, c.text);
        EXPECT_EQ(gOutcome.position, c.position);
        EXPECT_EQ(gOutcome.returned, 0x0D);
        EXPECT_EQ(gOutcome.endKey, 0x0D);
        std::string raw = m.rawConsole();
        // The beep is the BEL byte, 07h, which can't be the second half of a double-byte
        // character, so counting bytes is exact.
        EXPECT_EQ(std::count(raw.begin(), raw.end(), '\a'), c.beeps);
        if (!c.window.empty()) {
            EXPECT_EQ(Window(m.system().textScreenRows().at(kRow), c.setup.left, c.setup.right), c.window);
        }
        EXPECT_EQ(gOutcome.keysAfter, gOutcome.keysBefore);
    }
}

TEST(LineInput, EndKeysAreReturned) {
    struct End {
        uint8_t scan;
        uint16_t key;
    };
    // Escape hands back the changed text just as the arrows do: the 3 goes in before 12 and stays.
    for (End e : {End{kEsc, 0x1B}, End{kUp, 0x05}, End{kDown, 0x18}}) {
        EditorMachine m;
        gSetup = {"12"};
        gOutcome = {};
        m.type("3");
        m.press(e.scan);
        ASSERT_EQ(m.run("LINE"), 0);
        EXPECT_EQ(gOutcome.returned, e.key);
        EXPECT_EQ(gOutcome.endKey, e.key);
        EXPECT_EQ(gOutcome.text, "312");
    }
}

TEST(LineInput, ModeAndCursorAreHandedBack) {
    EditorMachine m;
    gSetup = {"abcdefgh", 20, 10, 13};
    gOutcome = {};
    m.press(kIns);
    m.press(kRight, 6);
    m.press(kReturn);
    ASSERT_EQ(m.run("LINE"), 0);
    EXPECT_TRUE(gOutcome.overwrite);
    EXPECT_EQ(gOutcome.position, 6);
    // The window is four columns wide. With the cursor at offset 6 in its last column it starts at
    // offset 3, so column is 3.
    EXPECT_EQ(gOutcome.column, 3);
}

}  // namespace

// A const object at namespace scope is private to its file unless declared extern, and the
// machine's setup needs this one by name.
extern const pc98::ProgramImage kLineInputProgram = {"LINE", LineStart, 16};
