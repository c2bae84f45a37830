/*
 * Boots an emulated PC-98 for a test, runs the driver and the utility on it and reads the results
 * back from machine memory. SetUp makes an empty folder, Boot turns it into the machine's drive
 * and registers both programs, and Install starts the driver. Run and the memory helpers need a
 * booted machine; Work and PokeWork also need the driver, because WorkAddress asks it where its
 * data lies. MakeSet builds the cursor-set files that tests load or damage.
 */
#include "tests/util/nzmut_fixture.h"

#include <unistd.h>

#include <cstring>
#include <fstream>

#include "common/private_function.h"
#include "platform/machine/machine.h"

// Declared outside the namespace to match the global definitions. Without extern, a const object
// would be local to this file.
extern const pc98::ProgramImage kNezmoProgram;
extern const pc98::ProgramImage kNzmutProgram;

namespace nzmut_test {

void NzmutTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    // The process id keeps runs of other build folders on this machine apart.
    dir_ = std::filesystem::temp_directory_path() / ("nzmut_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

void NzmutTest::TearDown() {
    // The machine goes first, since its drive is the folder removed next.
    system_.reset();
    std::filesystem::remove_all(dir_);
}

void NzmutTest::Boot(pc98::SystemSettings settings) {
    settings.driveDir = dir_.string();
    system_ = std::make_unique<pc98::System>(settings);
    system_->registerProgram(kNezmoProgram);
    system_->registerProgram(kNzmutProgram);
    system_->setConsoleSink([this](int handle, const char* bytes, size_t n) {
        (handle == 2 ? err_ : out_).append(bytes, n);
        all_.append(bytes, n);
    });
}

// The settings count only if nothing is booted yet. A failed ASSERT leaves just this function, and
// the calling test goes on.
void NzmutTest::Install(pc98::SystemSettings settings) {
    if (!system_) Boot(settings);
    ASSERT_EQ(Run("NEZMO"), 0) << out_;
}

int NzmutTest::Run(const std::string& commandLine) {
    out_.clear();
    err_.clear();
    all_.clear();
    system_->machine().queueKey(0x1C, true);
    system_->machine().queueKey(0x1C, false);
    return system_->run(commandLine);
}

void NzmutTest::Wait(int ms) {
    pc98::MachineScope scope(system_->machine());
    // Converting before multiplying keeps the product out of int: 3000 ms is 3,000,000,000 ns,
    // more than 32 bits with a sign can hold.
    system_->machine().runFor(pc98::Nanos(ms) * 1'000'000);
}

// Works on a copy of the registers, so a caller that ignores the result still has its own values.
Regs NzmutTest::Int33(Regs r) {
    pc98::MachineScope scope(system_->machine());
    system_->machine().softInterrupt(0x33, r);
    return r;
}

Regs NzmutTest::Int21(Regs r) {
    pc98::MachineScope scope(system_->machine());
    system_->machine().softInterrupt(0x21, r);
    return r;
}

FarPtr NzmutTest::WorkAddress() {
    Regs r;
    r.ax = kPrivateFunctionCode;
    r.bx = kPrivWorkArea;
    r = Int33(r);
    EXPECT_EQ(r.ax, 0) << "the driver gives no WorkArea address";
    // The driver returns the segment in BX and the offset in DX.
    return MakeFar(r.bx, r.dx);
}

uint8_t* NzmutTest::Memory(FarPtr p) { return system_->machine().memory() + p.linear(); }

// Returns a snapshot; call it again after each command to see changes.
WorkArea NzmutTest::Work() {
    WorkArea w;
    std::memcpy(&w, Memory(WorkAddress()), sizeof w);
    return w;
}

void NzmutTest::PokeWork(size_t offset, const void* bytes, size_t n) {
    std::memcpy(Memory(WorkAddress()) + offset, bytes, n);
}

uint16_t NzmutTest::DriverPsp() { return Work().driverPsp; }

std::vector<pc98::McbInfo> NzmutTest::Blocks(const std::string& name) {
    std::vector<pc98::McbInfo> found;
    // Owner 0 marks a free block, which may still carry an old name.
    for (const pc98::McbInfo& m : system_->memoryChain())
        if (m.owner != 0 && m.name == name) found.push_back(m);
    return found;
}

int NzmutTest::OwnedBy(uint16_t psp) {
    int n = 0;
    for (const pc98::McbInfo& m : system_->memoryChain()) n += m.owner == psp;
    return n;
}

uint16_t NzmutTest::McbOwner(uint16_t segment) {
    // The control block is the paragraph before the segment, with the owner in bytes 1 and 2, low
    // byte first.
    const uint8_t* mcb = Memory(MakeFar(uint16_t(segment - 1), 0));
    return uint16_t(mcb[1] | (mcb[2] << 8));
}

std::string NzmutTest::McbName(uint16_t segment) {
    const char* mcb = reinterpret_cast<const char*>(Memory(MakeFar(uint16_t(segment - 1), 0)));
    return std::string(mcb + 8, 8);
}

void NzmutTest::ExpectChainSound() {
    std::string why;
    EXPECT_TRUE(system_->checkMemoryChain(&why)) << why;
}

void NzmutTest::WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream f(dir_ / name, std::ios::binary);
    f << bytes;
}

void NzmutTest::RunCases(const std::vector<OptionCase>& cases) {
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.args);
        system_.reset();
        Install();
        WorkArea before = Work();
        EXPECT_EQ(Run("NZMUT " + c.args), c.exit);
        EXPECT_EQ(out_, kHead + c.output);
        if (c.check) c.check(before, Work());
    }
}

SetFile MakeSet(int frames, const std::string& comment) {
    SetFile set;
    std::string header = "NZMC01  PC98 tester            ";
    header.resize(32, ' ');
    set.bytes = header + comment;
    set.tableAt = set.bytes.size();
    // Only the low byte of the count is kept: 128 gives 80h and 360 gives 68h. B0h is the record
    // size, 176.
    set.bytes += std::string{0, 0, 0, char(uint8_t(frames)), char(0xB0), 0, 0, 0};
    set.framesAt = set.bytes.size();
    for (int i = 0; i < frames; ++i) {
        std::string frame(176, 0);
        for (int b = 0; b < 160; ++b) frame[b] = char(i + 1);
        frame[162] = 1;  // delay
        // The last of three frames steps by -2, and a single frame by 0, so it stays on itself.
        int16_t next = i == frames - 1 ? int16_t(-(frames - 1)) : int16_t(1);
        frame[168] = char(next & 0xFF);
        frame[169] = char((next >> 8) & 0xFF);
        set.bytes += frame;
    }
    return set;
}

}  // namespace nzmut_test
