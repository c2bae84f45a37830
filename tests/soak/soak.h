// A long, seeded run of the whole suite on one machine: mouse motion and
// buttons at every interrupt rate, keys with and without the shift keys,
// INT 33h calls with random registers, cursor-set loads and resets, the
// loupe and the 409-line display, utility options between.  Invariants are
// checked as it runs; the driver must come out cleanly at the end.  The
// programs are the host-compiled ones unless program files are put on the
// drive, where they win over them and run as real code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/system.h"
#include "tests/support/suite_system.h"

namespace soak {

struct Figures {
    uint64_t virtualMs = 0;
    uint64_t events = 0;        // motions, buttons, keys, INT 33h calls, waits, utility runs
    uint64_t int33Calls = 0;
    uint64_t utilityRuns = 0;
    uint64_t checks = 0;        // invariant checks made (each compares a whole screen or record)
    uint64_t checkpoints = 0;
    uint64_t cursorSeen = 0;    // checkpoints where the cursor was on the screen
    uint64_t pointerMoved = 0;  // checkpoints where the pointer had moved since the last one
    uint64_t loupeOn = 0;       // checkpoints with the loupe switched on
    uint64_t line409On = 0;     // checkpoints in the 409-line display
    // What reached the machine and what the driver made of it, counted as
    // it happened rather than sampled.
    pc98::InputCounts input;    // delivered to the devices and taken from them
    uint64_t mouseInterrupts = 0;
    uint64_t motionInterrupts = 0;  // mouse interrupts that moved the pointer
    uint64_t redraws = 0;           // mouse interrupts that drew on the planes
    uint64_t animationSteps = 0;    // mouse interrupts that moved on to another frame
    uint64_t loupeMs = 0;           // virtual time with the cursor on show and the loupe on
    uint64_t line409Ms = 0;         // virtual time in the 409-line display
    uint64_t longestQuietMs = 0;    // the longest stretch in which no input was delivered
    uint64_t guestInstructions = 0; // run by the processor core (real code only)
};

class Soak {
public:
    // `programFiles` are copied onto drive A: (NEZMO.COM, NZMUT.COM, say).
    explicit Soak(uint32_t seed, const std::vector<std::filesystem::path>& programFiles = {});
    ~Soak();

    // Runs until `virtualSeconds` of machine time have passed.  Every broken
    // invariant is a test failure; returns false after the first one.
    bool Run(uint64_t virtualSeconds);
    const Figures& figures() const { return figures_; }

private:
    void Step();
    void Motion();
    void Button();
    void Key();
    void Int33();
    void Utility();
    bool Checkpoint();
    bool CheckScreen(bool cursorMayShow);
    bool Finish();
    void ShowAgain();
    // Measures each mouse interrupt: what it drew, stepped and showed.
    void ObserveInterrupt(uint8_t vector, bool returned);
    bool CheckInputFlows();
    // Puts the painted background back on the planes.
    void Repaint();

    pc98::Machine& machine() { return system_->machine(); }
    uint32_t Below(uint32_t n) { return n ? uint32_t(random_() % n) : 0; }
    int Between(int lo, int hi) { return lo + int(Below(uint32_t(hi - lo + 1))); }
    Regs Call33(Regs r);
    FarPtr Work();
    int16_t WorkWord(size_t offset);

    std::mt19937 random_;
    nz_test::ScratchFolder dir_;  // drive A:, outliving the system
    std::unique_ptr<pc98::System> system_;
    std::unique_ptr<pc98::MachineScope> scope_;  // the driver's handlers reach the machine
    std::vector<uint8_t> background_;     // the four planes as painted, 400 lines
    std::vector<FarPtr> savedVectors_;
    uint8_t savedSlaveMask_ = 0;
    bool positionSet_ = false;            // fn 4 placed the pointer since the last motion
    int16_t setX_ = 0, setY_ = 0;
    int16_t lastX_ = 0, lastY_ = 0;
    Figures figures_;
    bool failed_ = false;
    // The driver's work area as the last checkpoint found it (the observer
    // runs inside interrupts and may not call the driver).
    uint32_t workLinear_ = 0;
    struct Before {
        uint64_t planeWrites;
        uint32_t frame;
        int16_t x, y;
    } before_{};
    pc98::Nanos lastMouseInterrupt_ = 0;
};

}  // namespace soak
