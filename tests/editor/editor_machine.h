// A booted machine for the editor tests: drive A: on a fresh folder, the
// editor, the line input and the palette keeper as programs, the console
// captured, and keys typed through the keyboard.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/system.h"

namespace editor_test {

struct Palette {
    uint8_t level[16][3];   // green, red, blue
    bool operator==(const Palette&) const = default;
};

class EditorMachine {
public:
    explicit EditorMachine(pc98::SystemSettings settings = {});
    ~EditorMachine();

    pc98::System& system() { return *system_; }
    pc98::Machine& machine() { return system_->machine(); }

    // Queues key strokes: a make code pressed and released.
    void press(uint8_t scan, int times = 1);
    void pressShifted(uint8_t scan);
    // Types ASCII text through the keys that give it.
    void type(const std::string& text);
    // KANA locks down (its make code) and comes up again (its release).
    void toggleKana();

    int run(const std::string& commandLine) { return system_->run(commandLine); }

    // Everything written to the console, as UTF-8.
    std::string console() const;
    const std::string& rawConsole() const { return raw_; }
    // A text screen row as UTF-8.
    std::string row(int r) const;

    std::string readFile(const std::string& name) const;
    void writeFile(const std::string& name, const std::string& bytes) const;
    bool fileExists(const std::string& name) const;

    Palette palette() const;
    // The first 409 lines of the four planes.
    std::vector<uint8_t> planes() const;
    void fillPlanes(uint32_t seed);

    // Called for every console write; tests use it to look at the machine
    // while a program waits.
    std::function<void(const std::string& utf8)> onWrite;

private:
    std::filesystem::path dir_;
    std::unique_ptr<pc98::System> system_;
    bool kanaLocked_ = false;
    std::string raw_;
};

// Scan codes.
constexpr uint8_t kEsc = 0x00, kBackspace = 0x0E, kReturn = 0x1C, kSpace = 0x34;
constexpr uint8_t kRollUp = 0x36, kRollDown = 0x37, kIns = 0x38, kDel = 0x39;
constexpr uint8_t kUp = 0x3A, kLeft = 0x3B, kRight = 0x3C, kDown = 0x3D, kF1 = 0x62;
constexpr uint8_t kScanU = 0x16, kScanX = 0x2A, kScanF = 0x20, kScanL = 0x25, kScanS = 0x1E, kScanN = 0x2E;

}  // namespace editor_test
