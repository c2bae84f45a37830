// Installation, second installation, removal (also refused while another
// program holds a vector) and the usage, on the booted system.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "common/private_function.h"
#include "driver/driver.h"
#include "platform/dos/system.h"
#include "tests/driver/rig.h"

// Boots a whole system on a temporary directory for each Install test, runs programs by command
// line and judges them by exit code, console text, interrupt vectors and the DOS memory chain. run
// empties out_ before it starts a program, so the text compared is that of the last command alone.
// Between commands, call enters the resident driver through INT 33h, which is also how the tests
// find its work area. HOOKVEC plays the other program that takes a vector. The NameOwnBlock test
// needs no booted system and works on a control block written by hand.
extern const pc98::ProgramImage kHookvecProgram;

namespace nezmo::test {
namespace {

// The driver's texts as DOS prints them (Shift-JIS).
const std::string kBanner = "NEZMO version 0.04G by T,K with Kobaru\r\n";
// A hex escape takes in as many hex digits as follow it, so the text right after one must not
// start with 0-9 or a-f.
const std::string kAlready = "\x8a\xf9\x82\xc9\x91\x67\x82\xdd\x8d\x9e\x82\xdc\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7.\r\n";
const std::string kNotInstalled = "\x91\x67\x82\xdd\x8d\x9e\x82\xdc\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1.\r\n";
// Has no line end: kSucceeded or kFailed follows on the same line.
const std::string kRemoval = "\x8f\xed\x92\x93\x89\xf0\x8f\x9c\x82\xc9";
const std::string kSucceeded = "\x90\xac\x8c\xf7\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\r\n";
const std::string kFailed = "\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\r\n";
const std::string kInstalled = "\x8f\xed\x92\x93\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\r\n";
// Compared byte for byte, so the spelling must stay exactly as the program prints it.
const std::string kUsage = "Usage :nezmo [(/or-)opsion]\r\n\tR,r :Remove.(T_T)\r\n";

class Install : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes that run at the same time out of each other's
        // directory.
        dir_ = std::filesystem::temp_directory_path() / ("nezmo_install_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        pc98::SystemSettings settings;
        settings.driveDir = dir_.string();
        system_ = std::make_unique<pc98::System>(settings);
        system_->machine().setNoteSink({});
        system_->registerProgram(kNezmoProgram);
        system_->registerProgram(kHookvecProgram);
        system_->setConsoleSink([this](int, const char* b, size_t n) { out_.append(b, n); });
    }
    void TearDown() override {
        // The system goes before its drive directory, and also before out_, which its console sink
        // still refers to.
        system_.reset();
        std::filesystem::remove_all(dir_);
    }
    int run(const std::string& line) {
        out_.clear();
        return system_->run(line);
    }
    FarPtr vec(uint8_t n) { return system_->machine().vector(n); }
    Regs call(Regs r) {
        // sys::intr is given no machine, so the scope has to be open around the call.
        pc98::MachineScope scope(system_->machine());
        sys::intr(0x33, r);
        return r;
    }
    bool blockNamed(const std::string& name) {
        // Owner 0 marks a free block. It may still carry its old name, so the name alone would
        // also find a block already given back.
        for (const pc98::McbInfo& b : system_->memoryChain())
            if (b.owner != 0 && b.name == name) return true;
        return false;
    }

    std::filesystem::path dir_;
    std::unique_ptr<pc98::System> system_;
    std::string out_;
};

TEST_F(Install, InstallsOnceAndRemovesItself) {
    pc98::Machine& m = system_->machine();
    // Taken before the installation, so that removal can be held to putting back exactly these.
    const FarPtr before[3] = {vec(0x09), vec(0x15), vec(0x33)};
    std::vector<pc98::McbInfo> chainBefore = system_->memoryChain();

    EXPECT_EQ(run("NEZMO"), 0);
    EXPECT_EQ(out_, kBanner + kInstalled);
    EXPECT_TRUE(blockNamed("NEZMO04G"));
    EXPECT_FALSE(vec(0x15) == before[1]);
    EXPECT_FALSE(vec(0x09) == before[0]);
    EXPECT_FALSE(vec(0x33) == before[2]);
    EXPECT_EQ(m.in(0x0A) & 0x20, 0);   // mouse unmasked
    EXPECT_EQ(m.in(0x02) & 0x80, 0);   // cascade unmasked

    Regs presence = call(Regs{.ax = kPrivateFunctionCode, .bx = 0});
    EXPECT_EQ(presence.ax, 0);
    EXPECT_EQ(presence.bx, kPrivateFunctionCode);
    Regs wa = call(Regs{.ax = kPrivateFunctionCode, .bx = 4});
    const uint8_t* work = m.memory() + MakeFar(wa.bx, wa.dx).linear();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(work), 5), "NEZMO");
    for (const pc98::McbInfo& b : system_->memoryChain())
        if (b.name == "NEZMO04G") {
            // A program's block owns itself: its owner is the segment just after the one-paragraph
            // control block.
            EXPECT_EQ(b.owner, b.segment + 1);
            EXPECT_GE(MakeFar(wa.bx, wa.dx).linear(), (b.segment + 1u) * 16u);
            // Sizes count paragraphs of 16 bytes. A control block at 1000h with size 20h covers
            // linear 10010h to 1020Fh, and the work area must lie inside such a span.
            EXPECT_LT(MakeFar(wa.bx, wa.dx).linear() + 268u, (b.segment + 1u + b.size) * 16u);
        }

    EXPECT_EQ(run("NEZMO"), 1);
    EXPECT_EQ(out_, kBanner + kAlready);

    EXPECT_EQ(run("NEZMO /Remove"), 0);
    EXPECT_EQ(out_, kBanner + kRemoval + kSucceeded);
    EXPECT_TRUE(vec(0x09) == before[0]);
    EXPECT_TRUE(vec(0x15) == before[1]);
    EXPECT_TRUE(vec(0x33) == before[2]);
    EXPECT_NE(m.in(0x0A) & 0x20, 0);
    EXPECT_FALSE(blockNamed("NEZMO04G"));
    std::string why;
    EXPECT_TRUE(system_->checkMemoryChain(&why)) << why;
    // An equal count also shows that the freed memory is not left split into extra blocks.
    EXPECT_EQ(system_->memoryChain().size(), chainBefore.size());
}

TEST_F(Install, RemovalWithoutResidentCopyFails) {
    EXPECT_EQ(run("NEZMO -r"), 1);
    EXPECT_EQ(out_, kBanner + kNotInstalled + kRemoval + kFailed);
}

TEST_F(Install, UsageForAnyOtherArgument) {
    // A switch character without a letter, a wrong letter, and the right letter behind a character
    // that is no switch. All count as a request for the usage, which ends with exit code 0.
    for (const char* line : {"NEZMO /x", "NEZMO -", "NEZMO /", "NEZMO ?R"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run(line), 0);
        EXPECT_EQ(out_, kBanner + kUsage);
        EXPECT_FALSE(blockNamed("NEZMO04G"));
    }
}

// Giving the block back now could leave the program that took the vector later with a way into
// freed memory. The refusal must therefore leave the driver whole, and removal works once the
// vector points to the driver again.
TEST_F(Install, RemovalIsRefusedWhileAnotherProgramHoldsAVector) {
    ASSERT_EQ(run("NEZMO"), 0);
    FarPtr driverKeyboard = vec(0x09);
    ASSERT_EQ(run("HOOKVEC 09"), 0);
    EXPECT_FALSE(vec(0x09) == driverKeyboard);

    EXPECT_EQ(run("NEZMO /R"), 1);
    EXPECT_EQ(out_, kBanner + kRemoval + kFailed);
    EXPECT_TRUE(blockNamed("NEZMO04G"));
    Regs still = call(Regs{.ax = 0});
    EXPECT_EQ(still.ax, 0xFFFF);   // the driver keeps working

    ASSERT_EQ(run("HOOKVEC /R 09"), 0);
    EXPECT_TRUE(vec(0x09) == driverKeyboard);
    EXPECT_EQ(run("NEZMO /R"), 0);
    EXPECT_EQ(out_, kBanner + kRemoval + kSucceeded);
    EXPECT_FALSE(blockNamed("NEZMO04G"));
}

TEST_F(Install, RemovalFreesTheBlocksTheDriverHolds) {
    ASSERT_EQ(run("NEZMO"), 0);
    pc98::Machine& m = system_->machine();
    Regs wa = call(Regs{.ax = kPrivateFunctionCode, .bx = 4});
    uint32_t work = MakeFar(wa.bx, wa.dx).linear();
    // The word at 67h, low byte first, is the segment that the blocks below get as their owner.
    uint16_t psp = uint16_t(m.memory()[work + 0x67] | m.memory()[work + 0x68] << 8);
    // Three blocks as the utility makes them: owned by the driver, named.
    uint16_t segs[3];
    const char* names[3] = {"DIVADARO", "NEZMO409", "RARUVARO"};
    for (int i = 0; i < 3; ++i) {
        pc98::MachineScope scope(m);
        Regs r;
        r.ax = 0x4800;
        r.bx = 20;
        // The allocation runs in a context with the driver's segment. It is popped before the
        // ASSERT, which would leave the test with the context still pushed.
        m.pushContext({psp});
        sys::intr(0x21, r);
        m.popContext();
        ASSERT_FALSE(r.carry());
        segs[i] = r.ax;
        // DOS returns the segment of the memory itself; the control block is the paragraph before
        // it, with the owner in bytes 1 and 2 and the name in bytes 8 to 15.
        uint8_t* mcb = m.memory() + (segs[i] - 1u) * 16u;
        mcb[1] = uint8_t(psp);
        mcb[2] = uint8_t(psp >> 8);
        std::memcpy(mcb + 8, names[i], 8);
    }
    auto putFar = [&](uint32_t at, uint16_t seg) {
        m.memory()[at] = 0; m.memory()[at + 1] = 0;
        m.memory()[at + 2] = uint8_t(seg); m.memory()[at + 3] = uint8_t(seg >> 8);
    };
    // The offsets are those of work area fields, written as raw bytes, so they must follow any
    // change to its layout.
    putFar(work + 0x81, segs[0]);
    m.memory()[work + 0x69] = 1;
    putFar(work + 0x107, segs[1]);
    putFar(work + 0x103, segs[2]);
    m.memory()[work + 0x100] = 1;
    // Shows that the names can be found now; otherwise the check after removal would prove
    // nothing.
    for (const char* n : names) EXPECT_TRUE(blockNamed(n));

    EXPECT_EQ(run("NEZMO /R"), 0);
    for (const char* n : names) EXPECT_FALSE(blockNamed(n)) << n;
    std::string why;
    EXPECT_TRUE(system_->checkMemoryChain(&why)) << why;
}

TEST(NameOwnBlock, NamesOnlyAValidControlBlock) {
    struct Case {
        uint8_t kind;
        int result;
        const char* name;
    };
    // M marks a block with another one after it and Z the last in the chain. Any other kind, here
    // 0, is no control block and must be refused with 1. Short names are filled up with zeros to
    // eight bytes.
    const Case cases[] = {{'M', 0, "NEZ\0\0\0\0\0"}, {'Z', 0, "NEZ\0\0\0\0\0"}, {0x00, 1, "OLDNAME!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        DriverRig rig;
        uint8_t* mcb = rig.m.memory() + (kDriverSegment - 1u) * 16u;
        const uint8_t old[16] = {c.kind, 0x00, 0x10, 0x40, 0x00, 0xAA, 0xBB, 0xCC, 'O', 'L', 'D', 'N', 'A', 'M', 'E', '!'};
        std::memcpy(mcb, old, 16);
        EXPECT_EQ(NameOwnBlock("NEZ", 3), c.result);
        EXPECT_EQ(std::memcmp(mcb + 8, c.name, 8), 0);
        EXPECT_EQ(std::memcmp(mcb, old, 5), 0);     // kind, owner and size stay
        if (c.result == 0) {
            // The OR is 0 only if all three bytes between size and name have been cleared.
            EXPECT_EQ(mcb[5] | mcb[6] | mcb[7], 0);
        } else {
            EXPECT_EQ(std::memcmp(mcb, old, 16), 0);
        }
    }
}

}  // namespace
}  // namespace nezmo::test
