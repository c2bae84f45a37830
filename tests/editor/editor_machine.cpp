/*
 * Boots a machine whose drive A: is a new temporary folder, and runs programs on it while
 * capturing what they print. Console bytes collect in raw_ in code page 932 and become UTF-8 when
 * read. Keys are only queued, and a program gets them as the machine runs. Tests exchange files
 * with programs through the folder, which lasts as long as the object.
 */
#include "tests/editor/editor_machine.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "host/text/console.h"
#include "host/text/keys.h"
#include "platform/machine/machine.h"
#include "rt/rt.h"
#include "util/editor/sync_editor.h"

extern const pc98::ProgramImage kPal98Program;
extern const pc98::ProgramImage kLineInputProgram;

namespace editor_test {
namespace {

EditorBreak& BreakRecord() { return sys::ProgramData<EditorBreak>(); }
// The handler and EditSyncFile share one record in the program's data, for which kEditProgram
// reserves the size.
void OnBreak(Regs& r) { EditorBroken(r, BreakRecord()); }
int EditMain(int argc, char** argv) { return EditSyncFile(argc > 1 ? argv[1] : "", BreakRecord(), OnBreak); }
void EditStart() { rt::Start(EditMain); }
const pc98::ProgramImage kEditProgram = {"EDIT", EditStart, sizeof(EditorBreak)};

std::filesystem::path FreshFolder() {
    static int serial = 0;
    // The process id keeps parallel test runs apart, the serial number the machines within one
    // run.
    auto dir = std::filesystem::temp_directory_path() /
               ("nz_editor_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

constexpr uint8_t kShift = 0x70, kKana = 0x72;

}  // namespace

EditorMachine::EditorMachine(pc98::SystemSettings settings) : dir_(FreshFolder()) {
    settings.driveDir = dir_.string();
    system_ = std::make_unique<pc98::System>(settings);
    system_->registerProgram(kEditProgram);
    system_->registerProgram(kPal98Program);
    system_->registerProgram(kLineInputProgram);
    system_->setConsoleSink([this](int, const char* bytes, size_t n) {
        raw_.append(bytes, n);
        // Each write is converted by itself, so a two-byte character split between writes is whole
        // only in console().
        if (onWrite) onWrite(host::Cp932ToUtf8(std::string_view(bytes, n)));
    });
}

EditorMachine::~EditorMachine() {
    // The system goes first, so that it no longer uses the folder being deleted. The error code
    // keeps a failed delete from throwing out of the destructor.
    system_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void EditorMachine::press(uint8_t scan, int times) {
    for (int i = 0; i < times; ++i) {
        machine().queueKey(scan, true);
        machine().queueKey(scan, false);
    }
}

void EditorMachine::pressShifted(uint8_t scan) {
    machine().queueKey(kShift, true);
    press(scan);
    machine().queueKey(kShift, false);
}

void EditorMachine::toggleKana() {
    kanaLocked_ = !kanaLocked_;
    machine().queueKey(kKana, kanaLocked_);
}

void EditorMachine::type(const std::string& text) {
    for (char c : text) {
        host::KeyStroke k;
        // Keys for the characters before the failing one are already queued.
        if (!host::AsciiKey(c, k)) throw std::runtime_error(std::string("no key gives ") + c);
        if (k.shift) pressShifted(k.scan);
        else press(k.scan);
    }
}

std::string EditorMachine::console() const { return host::Cp932ToUtf8(raw_); }

// A row outside the screen throws, a negative one too, since it turns into a huge index.
std::string EditorMachine::row(int r) const { return host::Cp932ToUtf8(system_->textScreenRows().at(size_t(r))); }

std::string EditorMachine::readFile(const std::string& name) const {
    // A file that can't be opened reads as an empty string; fileExists tells the two apart.
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void EditorMachine::writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

bool EditorMachine::fileExists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

Palette EditorMachine::palette() const {
    Palette p{};
    for (int i = 0; i < 16; ++i) system_->machine().paletteEntry(i, p.level[i][0], p.level[i][1], p.level[i][2]);
    return p;
}

std::vector<uint8_t> EditorMachine::planes() const {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 4; ++i) {
        const uint8_t* p = system_->machine().plane(i);
        // 409 * 80 is 32720 bytes a plane, so the last 48 of the 32768 that fillPlanes writes are
        // left out.
        bytes.insert(bytes.end(), p, p + 409 * 80);
    }
    return bytes;
}

void EditorMachine::fillPlanes(uint32_t seed) {
    // The same seed gives the same bytes on every run.
    std::mt19937 random(seed);
    constexpr uint32_t kSegments[4] = {0xA800, 0xB000, 0xB800, 0xE000};
    for (uint32_t seg : kSegments) {
        for (uint32_t i = 0; i < 0x8000; ++i) machine().write8(seg * 16 + i, uint8_t(random()));
    }
}

}  // namespace editor_test
