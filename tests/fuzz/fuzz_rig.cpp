#include "tests/fuzz/fuzz_rig.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/private_function.h"
#include "tests/support/suite_system.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {
// The vectors the driver takes over: keyboard, mouse, mouse functions.
constexpr uint8_t kDriverVectors[] = {0x09, 0x15, 0x33};
// Filled by InstallDriver and compared by RemoveDriver, so both must act on the same boot.
FarPtr g_saved[sizeof kDriverVectors];
}  // namespace

// Always gives at least one part, so callers may use parts[0] even for empty input. "a",
// separator, "b", separator gives "a", "b" and an empty last part.
std::vector<std::string> SplitParts(const uint8_t* data, size_t size) {
    std::string all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = all.find(kSeparator, start);
        if (at == std::string::npos) {
            parts.push_back(all.substr(start));
            return parts;
        }
        parts.push_back(all.substr(start, at - start));
        start = at + kSeparator.size();
    }
}

Rig& Rig::Instance() {
    static Rig rig;
    return rig;
}

Rig::Rig() {
    std::string pattern = (fs::temp_directory_path() / "nz_fuzz_XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fail("cannot make a temporary folder");
    root_ = pattern;
    drive_ = (fs::path(root_) / "A").string();
    fs::create_directories(drive_);
}

Rig::~Rig() {
    // The machine goes before the folder that serves as its drive.
    system_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void Rig::ClearDrive() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(drive_, ec)) fs::remove_all(e.path(), ec);
}

pc98::System& Rig::Boot() {
    ClearDrive();
    system_.reset();
    pc98::SystemSettings settings;
    settings.driveDir = drive_;
    system_ = nz_test::BootSuite(settings, [this](int, const char* bytes, size_t n) {
        if (output_.size() < 65536) output_.append(bytes, n);
    });
    return *system_;
}

void Rig::WriteFile(const std::string& name, const std::string& bytes) {
    // A new file rather than the old one cut short: the host's file system
    // would write the old one out at every close.
    std::error_code ec;
    fs::remove(fs::path(drive_) / name, ec);
    std::ofstream(fs::path(drive_) / name, std::ios::binary) << bytes;
}

int Rig::Run(const std::string& commandLine, std::initializer_list<int> allowed) {
    // Each run starts with empty output, so a search of it sees this command's text alone.
    output_.clear();
    int code = system_->run(commandLine);
    if (std::find(allowed.begin(), allowed.end(), code) == allowed.end())
        Fail("\"" + commandLine + "\" ended with exit code " + std::to_string(code));
    ExpectChainSound();
    ExpectConfined();
    return code;
}

void Rig::ExpectChainSound(pc98::System& s) {
    std::string why;
    if (!s.checkMemoryChain(&why)) Fail("memory chain broken: " + why);
}

void Rig::ExpectConfined() {
    for (const auto& e : fs::directory_iterator(root_))
        if (e.path().filename() != "A") Fail("a program wrote outside drive A: " + e.path().string());
}

FarPtr Rig::WorkArea() {
    Regs r;
    r.ax = kPrivateFunctionCode;
    r.bx = kPrivWorkArea;
    pc98::MachineScope scope(system_->machine());
    system_->machine().softInterrupt(0x33, r);
    if (r.ax != 0) Fail("the driver gives no WorkArea address");
    // DX holds the offset and BX the segment.
    return FarPtr{r.dx, r.bx};
}

std::string Rig::ReadFar(FarPtr p, size_t n) {
    return std::string(reinterpret_cast<const char*>(system_->machine().memory() + p.linear()), n);
}

void ClickLater(pc98::Machine& m, int count) {
    if (count <= 0) return;
    // Each click schedules the next with count - 1, so one is pending at a time; 20 clicks span
    // about two seconds of virtual time. The callback holds m by reference.
    m.schedule(m.now() + 100'000'000, [&m, count] {
        m.queueMouseMotion(5, 3);
        m.queueMouseButton(0, true);
        m.queueMouseButton(0, false);
        ClickLater(m, count - 1);
    });
}

void Rig::QueueClicks() { ClickLater(system_->machine(), 20); }

void Rig::InstallDriver() {
    pc98::Machine& m = system_->machine();
    // Must be read before the driver runs and replaces them.
    for (size_t i = 0; i < sizeof kDriverVectors; ++i) g_saved[i] = m.vector(kDriverVectors[i]);
    if (Run("NEZMO", {0}) != 0) Fail("the driver did not install");
}

namespace {

uint16_t DriverOwner(pc98::System& s) {
    uint16_t psp = 0;
    for (const pc98::McbInfo& b : s.memoryChain())
        if (b.name == "NEZMO04G") psp = b.owner;
    return psp;
}

}  // namespace

void Rig::RemoveDriver() {
    uint16_t psp = DriverOwner(*system_);
    if (!psp) Fail("no driver block to remove");
    // A STOP or Ctrl-C the input typed ahead breaks into the removal at its
    // next console output: before it asks the driver anything, and then the
    // break takes the keys with it and the second try is the one a user
    // would type; or after the driver has gone, while the outcome is shown.
    Run(kRemoveBuiltinDriver, {0});
    if (output_.find("^C") != std::string::npos && DriverOwner(*system_) == psp) Run(kRemoveBuiltinDriver, {0});
    pc98::Machine& m = system_->machine();
    for (size_t i = 0; i < sizeof kDriverVectors; ++i)
        if (!(m.vector(kDriverVectors[i]) == g_saved[i]))
            Fail("vector " + std::to_string(kDriverVectors[i]) + " not given back at removal");
    for (const pc98::McbInfo& b : system_->memoryChain())
        if (b.owner == psp) Fail("block " + b.name + " of the removed driver left behind");
}

}  // namespace fuzz
