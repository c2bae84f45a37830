// The runner on a booted machine: directives reach the machine and print
// their fixed forms; program output reaches the host converted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "host/text/keys.h"
#include "host/image/png_io.h"
#include "host/runner/runner.h"
#include "host/runner/script_run.h"
#include "platform/bios/keyboard_layout.h"

namespace host {
namespace {

// A program that writes "マウス" split inside a double-byte character, in
// two DOS writes, then ends with exit code 7.
struct EchoData {
    // Holds the bytes in the program's own data, because the DOS write takes them through DS:DX.
    uint8_t text[8];
};
void EchoStart() {
    EchoData& d = sys::ProgramData<EchoData>();
    const uint8_t bytes[8] = {0x83, 0x7D, 0x83, 0x45, 0x83, 0x58, '\r', '\n'};
    for (int i = 0; i < 8; ++i) d.text[i] = bytes[i];
    for (int half = 0; half < 2; ++half) {
        Regs r;
        r.ax = 0x4000;
        r.bx = 1;
        // The first write sends 83 7D 83 and so ends on a lead byte. The second sends 45 83 58 0D
        // 0A, starting with its trail byte, so the host has to carry 83 from one write to the
        // next.
        r.cx = half ? 5 : 3;
        r.ds = sys::ownSegment();
        r.dx = uint16_t(sys::nearOffset(d.text) + (half ? 3 : 0));
        sys::intr(0x21, r);
    }
    Regs r;
    // AH=4Ch ends the program and AL=07 is the exit code that .exit prints later.
    r.ax = 0x4C07;
    sys::intr(0x21, r);
}
const pc98::ProgramImage kEcho{"ECHOSJ", EchoStart, sizeof(EchoData)};
// What "echosj" and ".exit" print.
const char* const kEchoRun = "\xe3\x83\x9e\xe3\x82\xa6\xe3\x82\xb9\nexit=7\n";

// Gives each test a freshly booted runner on an empty drive directory of its own, with ECHOSJ
// registered as a command. Machine state carries over from one Run to the next within a test, and
// several tests depend on that.
class RunnerTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests running at the same time from sharing a
        // directory, or from deleting each other's in TearDown.
        drive_ = std::filesystem::temp_directory_path() /
                 ("nz_runner_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(drive_);
        RunnerOptions o;
        o.settings.driveDir = drive_.string();
        o.registerPrograms = [](pc98::System& s) { s.registerProgram(kEcho); };
        runner_ = std::make_unique<Runner>(o, out_, err_);
    }
    void TearDown() override {
        // The runner goes first, so that the drive directory is not removed under a live machine.
        runner_.reset();
        std::filesystem::remove_all(drive_);
    }
    // Runs script lines and returns what they printed.
    std::string Run(const std::string& script, int expectedStatus = 0) {
        // Only the output is cleared here. Errors pile up in err_ over several runs, so a test
        // that compares them exactly after an earlier failure clears err_ itself.
        out_.str("");
        std::istringstream in(script);
        // The tests here expect 0 for a script that ran through or met exit, 2 for an unknown
        // directive and 1 for a line that failed while running. A wrong status does not stop the
        // test, so the output is still returned for comparison.
        EXPECT_EQ(RunScript(*runner_, in, err_), expectedStatus) << err_.str();
        return out_.str();
    }

    std::filesystem::path drive_;
    std::ostringstream out_, err_;
    std::unique_ptr<Runner> runner_;
};

TEST_F(RunnerTest, ProgramOutputArrivesAsUtf8AndTheExitCodeIsKept) {
    EXPECT_EQ(Run("echosj\n.exit\n"), kEchoRun);
    // An unknown command is not a script failure: the message goes to the normal output, the
    // status stays 0, and the exit code becomes -1 instead of keeping the earlier 7.
    EXPECT_EQ(Run("nosuch\n.exit\n"), "Bad command or file name\nexit=-1\n");
}

TEST_F(RunnerTest, TypedTextAndKeysReachTheBiosKeyBuffer) {
    // The wait lets the queued strokes arrive before they are read. Each INT 18h with AH=0 then
    // takes one stroke, scan code in AH and character in AL: 1D61 is 'a', 2D42 is 'B'. Key 3A has
    // no character, hence 3A00. The SHIFT needed for 'B' and '!' adds no entry of its own.
    std::string got = Run(".type aB!\n.key 3A\n.wait 200ms\n.int 18 AX=0000\n.int 18 AX=0000\n"
                          ".int 18 AX=0000\n.int 18 AX=0000\n");
    EXPECT_EQ(got,
              "AX=1D61 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 BP=0000 ES=0000\n"
              "AX=2D42 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 BP=0000 ES=0000\n"
              "AX=0121 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 BP=0000 ES=0000\n"
              "AX=3A00 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 BP=0000 ES=0000\n");
    // A held SHIFT shows in the shift-state byte until it is let go.
    EXPECT_EQ(Run(".key 70 down\n.wait 50ms\n.peek 0000:053A 1\n.key 70 up\n.wait 50ms\n"
                  ".peek 0000:053A 1\n"),
              "0000:053A 01\n0000:053A 00\n");
}

TEST(Keys, EveryTypableCharacterComesBackFromTheBios) {
    int typable = 0;
    for (int c = 0x20; c < 0x7F; ++c) {
        KeyStroke k{};
        // Characters without a key are skipped here, and the count after the loop catches them: it
        // must reach 95.
        if (!AsciiKey(char(c), k)) continue;
        ++typable;
        // Goes the way back from key to character: 'a' has scan code 1D, which translates to 1D61,
        // and the low byte 61 is 'a' again.
        uint16_t stroke = pc98::bios::TranslateKey(k.scan, k.shift ? 0x01 : 0x00);
        EXPECT_EQ(stroke & 0xFF, c) << "character " << char(c);
    }
    EXPECT_EQ(typable, 0x7F - 0x20);  // the JIS layout types all of printable ASCII
}

TEST_F(RunnerTest, ClockSetsTheCalendarTheBiosReads) {
    std::string got = Run(".clock 2031-07-04 09:08:07\n.int 1C AX=0000 ES=5000 BX=0000\n"
                          ".peek 5000:0000 6\n");
    // The first line holds the registers printed by .int and is cut off. The calendar bytes are
    // BCD, except that 75 packs month 7 in the high half and weekday 5, counted from Sunday as 0,
    // in the low half.
    EXPECT_EQ(got.substr(got.find('\n') + 1), "5000:0000 31 75 04 09 08 07\n");  // a Friday
}

TEST_F(RunnerTest, MemoryPortAndVectorFormsAreFixed) {
    // Lengths are hexadecimal, so 12 asks for 18 bytes: sixteen on the first line and two on the
    // second. The third poked byte lands at 5000:0000.
    EXPECT_EQ(Run(".poke 5000:FFFE 01 02 03\n.peek 5000:FFF0 12\n"),
              "5000:FFF0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 02\n"
              "5000:0000 03 00\n");  // offsets wrap inside the segment
    // The peek starts one byte early and ends one byte late, so a fill that overran either end
    // would show.
    EXPECT_EQ(Run(".fill 5000:0010 3 AB\n.peek 5000:000F 5\n"), "5000:000F 00 AB AB AB 00\n");
    // Vector 21h lies at 21h * 4 = 84h, offset before segment and low byte first, so 34 12 78 56
    // reads as 5678:1234.
    EXPECT_EQ(Run(".poke 0000:0084 34 12 78 56\n.vector 21\n"), "21=5678:1234\n");
    // Only the length is compared, which leaves the value read from the port open.
    EXPECT_EQ(Run(".in 7FD9\n").size(), std::string("7FD9=00\n").size());
}

TEST_F(RunnerTest, McbListsTheChainOneBlockALine) {
    std::istringstream lines(Run(".mcb\n"));
    const std::regex form("[0-9A-F]{4} [MZ] owner=[0-9A-F]{4} size=[0-9A-F]{4} name=[ -~]*");
    std::string line, last;
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_TRUE(std::regex_match(line, form)) << line;
        last = line;
        ++count;
    }
    EXPECT_GE(count, 2);
    // Column 5 follows four hex digits and a space. Z marks the end of a DOS memory chain, so the
    // listing must have reached the last block.
    EXPECT_EQ(last.substr(5, 1), "Z");
}

TEST_F(RunnerTest, ScreenshotsShowTheShownLinesThroughThePalette) {
    const std::string shot = (drive_ / "s.png").string();
    // Display on, 16 colours, palette entry 1 set to G=1 R=2 B=3; pixel (0,0)
    // colour 1, pixel (7,0) colour 8, and a pixel on line 408.
    Run(".int 18 AX=4000\n.out 6A 01\n.out A8 01\n.out AA 01\n.out AC 02\n.out AE 03\n"
        ".poke A800:0000 80\n.poke E000:0000 01\n.poke A800:7F80 80\n.screenshot " + shot + "\n");
    Image img;
    std::string error;
    ASSERT_TRUE(ReadPng(shot, img, &error)) << error;
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 400);
    // A four-bit palette level is scaled by 17: R=2 gives 34, G=1 gives 17, B=3 gives 51.
    EXPECT_EQ(img.at(0, 0), (Rgba{34, 17, 51, 255}));
    EXPECT_EQ(img.at(7, 0), (Rgba{119, 119, 119, 255}));  // the start palette's grey
    EXPECT_EQ(img.at(1, 0), (Rgba{0, 0, 0, 255}));

    // The display controller set to 409 lines: the picture grows with them.
    Run(".out A2 0F\n.out A0 16 26 03 11 83 07 99 41\n.gdc\n.screenshot " + shot + "\n");
    ASSERT_TRUE(ReadPng(shot, img, &error)) << error;
    ASSERT_EQ(img.height, 409);
    EXPECT_EQ(img.at(0, 408), (Rgba{34, 17, 51, 255}));

    // Blanked, the screen is black.
    Run(".int 18 AX=4100\n.screenshot " + shot + "\n");
    ASSERT_TRUE(ReadPng(shot, img, &error)) << error;
    EXPECT_EQ(img.at(0, 0), (Rgba{0, 0, 0, 255}));
}

// What a program writes into text VRAM itself shows as the console's
// characters do: in .text and in a screenshot with the text screen, there
// in its attribute's colour (glyphs or, without fonts, boxes).
TEST_F(RunnerTest, TextVramWrittenDirectlyShowsInTextAndScreenshots) {
    const std::string shot = (drive_ / "t.png").string();
    // "Hi" at the top left, the 'i' red; "so" (JIS 253Dh) after them; the
    // cursor hidden so that only the characters light the cells.
    Run(".int 18 AX=1200\n");
    // A full-width character takes two cells: the first JIS byte less 20h (25h becomes 05) comes
    // before 3D, and the right half has 80h added. Attributes also lie two bytes apart, so
    // A200:0002 belongs to cell 1.
    const std::string text = Run(".poke A000:0000 48 00 69 00 05 3D 85 3D\n.poke A200:0002 41\n"
                                 ".text\n.screenshot --text " + shot + "\n");
    EXPECT_EQ(text.substr(0, text.find('\n')), "Hi\xe3\x82\xbd");
    Image img;
    std::string error;
    ASSERT_TRUE(ReadPng(shot, img, &error)) << error;
    // Counts the pixels of exactly one colour in a cell of the top row. It refers to img, so it
    // reads whichever screenshot was loaded last.
    auto lit = [&](int cell, Rgba colour) {
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = cell * 8; x < cell * 8 + 8; ++x) n += img.at(x, y) == colour;
        return n;
    };
    const Rgba white{255, 255, 255, 255}, red{255, 0, 0, 255};
    EXPECT_GT(lit(0, white), 4);
    EXPECT_GT(lit(1, red), 4);
    EXPECT_EQ(lit(1, white), 0);
    EXPECT_GT(lit(2, white), 4);
    EXPECT_GT(lit(3, white), 4);
    EXPECT_EQ(lit(4, white), 0);

    // The text screen switched off shows nothing of it.
    Run(".int 18 AX=0D00\n.screenshot --text " + shot + "\n");
    ASSERT_TRUE(ReadPng(shot, img, &error)) << error;
    EXPECT_EQ(lit(0, white), 0);
}

TEST_F(RunnerTest, GdcListsTheCommandsWithTheirLastBytes) {
    std::string got = Run(".out A2 0F\n.out A0 16 26 03 11 83 07 99 41\n.out A2 47\n"
                          ".out A0 28\n.gdc\n");
    EXPECT_EQ(got.substr(0, 10), "lines=409\n");
    EXPECT_NE(got.find("SYNC 16 26 03 11 83 07 99 41\n"), std::string::npos);
    EXPECT_NE(got.find("PITCH 28\n"), std::string::npos);
}

TEST_F(RunnerTest, SettingsRebootTheMachine) {
    EXPECT_EQ(Run(".class 0004\n.int DC CX=0012\n").substr(0, 8), "AX=0004 ");
    std::string with = Run(".mcb\n");
    // The poked byte is there to be lost: turning the upper memory off boots a new machine, while
    // the class set earlier has to survive.
    Run(".poke 0000:0600 AA\n.umb off\n");
    EXPECT_EQ(Run(".peek 0000:0600 1\n"), "0000:0600 00\n");  // a fresh machine
    EXPECT_EQ(Run(".int DC CX=0012\n").substr(0, 8), "AX=0004 ");  // the class stays
}

TEST_F(RunnerTest, FailuresStopTheScriptWithTheLineNumber) {
    Run("# first\n.echo one\n.bogus\n.echo never\n", 2);
    EXPECT_EQ(out_.str(), "one\n");
    EXPECT_EQ(err_.str(), "pc98: line 3: unknown directive '.bogus'\n");
    err_.str("");
    Run(".screenshot /nonexistent-dir/a.png\n.echo never\n", 1);
    EXPECT_EQ(err_.str().rfind("pc98: line 1: cannot write the screenshot /nonexistent-dir/a.png", 0),
              0u)
        << err_.str();
    EXPECT_EQ(Run(".echo a\nexit\n.echo b\n"), "a\n");
}

TEST_F(RunnerTest, EndingCallsOutsideAProgramAreRefusedAndChangeNothing) {
    const std::string chain = Run(".mcb\n");
    // Each of these would end a program or keep it resident, but no program is running. The memory
    // chain taken before must therefore be unchanged after every one.
    for (const char* line :
         {".int 20", ".int 27 DX=0100", ".int 21 AX=4C00", ".int 21 AX=3100 DX=0010", ".int 21 AX=0000"}) {
        SCOPED_TRACE(line);
        std::string got = Run(std::string(line) + "\n.echo next\n");
        EXPECT_NE(got.find("next\n"), std::string::npos) << "the script goes on";
        EXPECT_EQ(Run(".mcb\n"), chain);
    }
    EXPECT_EQ(Run(".int 21 AX=4C00\n"), "AX=0001 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 BP=0000 ES=0000\n");
    EXPECT_EQ(Run("echosj\n.exit\n"), kEchoRun) << "programs still start and end";
}

TEST_F(RunnerTest, AHandlerCallingItselfFailsTheLineAndTheMachineGoesOn) {
    pc98::Machine& m = runner_->machine();
    const FarPtr at = MakeFar(0x9000, 0x0100);
    // The handler calls the vector that points to itself, so it nests until the machine's limit of
    // 256 stops it.
    m.bind(at, [&m](Regs& r) { m.callFar(m.vector(0x09), r); }, 0x9000);
    m.setVector(0x09, at);
    Run(".key 3A\n.wait 10\n.echo never\n", 1);
    EXPECT_NE(err_.str().find("pc98: line 2: interrupt handlers nested 256 deep at 9000:0100"), std::string::npos)
        << err_.str();
    EXPECT_EQ(Run("echosj\n.exit\n"), kEchoRun) << "programs still run";
}

TEST_F(RunnerTest, InputPastTheQueueBoundFailsTheLineButMotionIsKept) {
    std::string keys;
    // Each stroke queues a press and a release, so half the limit in strokes fills the queue
    // exactly. The motions after it must still be accepted, and only the final stroke fails.
    for (size_t i = 0; i < pc98::Machine::kInputQueueLimit / 2; ++i) keys += ".key 1E\n";
    std::string mice;
    for (size_t i = 0; i < pc98::Machine::kInputQueueLimit + 10; ++i) mice += ".mouse 1 0\n";
    Run(keys + mice + ".key 1E\n.echo never\n", 1);
    const size_t lines = pc98::Machine::kInputQueueLimit / 2 + pc98::Machine::kInputQueueLimit + 11;
    EXPECT_NE(err_.str().find("pc98: line " + std::to_string(lines) + ": input queue full"), std::string::npos)
        << err_.str();
    pc98::Machine& m = runner_->machine();
    m.out(0x7FDD, 0x00);
    m.runFor(2 * (pc98::Machine::kInputQueueLimit + 10) * pc98::Machine::kEventSpacing);
    EXPECT_FALSE(m.inputPending());
    EXPECT_EQ(m.inputCounts().countsMoved, pc98::Machine::kInputQueueLimit + 10) << "no motion lost";
    EXPECT_EQ(m.inputCounts().refused, 2u) << "the last stroke's press and release";
}

}  // namespace
}  // namespace host
