/*
 * Puts a resident mouse driver through a long random run on the virtual machine and checks that it
 * never damages the screen, memory or registers. The constructor notes the interrupt vectors and
 * the mouse mask, loads the driver and paints a known background; Run then alternates batches of
 * random steps with checkpoints, and Finish removes the driver and compares the machine with what
 * was noted. The seed fixes the random choices. An observer on the mouse interrupt gathers figures
 * meanwhile. A failed check sets failed_, which ends the run and skips the removal.
 */
#include "tests/soak/soak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>

#include "common/private_function.h"
#include "common/workarea.h"

namespace fs = std::filesystem;

namespace soak {
namespace {

constexpr uint32_t kPlaneBase[4] = {0xA8000, 0xB0000, 0xB8000, 0xE0000};
constexpr size_t kShownBytes = 80 * 400;       // 400 lines; the status line lies below
// The constructor saves these vectors in this order and Finish compares them by index. Finish also
// uses sizeof as their count, which holds only while the elements are single bytes.
constexpr uint8_t kDriverVectors[] = {0x09, 0x15, 0x33};
constexpr uint16_t kSlaveMaskPort = 0x0A;
constexpr uint16_t kFlagLoupe = 0x20;
constexpr int kStepsPerCheckpoint = 25;
constexpr uint8_t kMouseVector = 0x15;
// Input is queued at every step and every checkpoint: a longer stretch in
// which none reaches the machine means the queue has stalled.
constexpr pc98::Nanos kQuietLimit = 5'000'000'000;
// The loupe's corners (left, top); it is 56 pixels square.
constexpr int kLoupeCorners[4][2] = {{576, 336}, {8, 336}, {576, 8}, {8, 8}};
// With this side each corner keeps 8 pixels from the screen edges: 576 + 56 = 632 of 640 across,
// and 336 + 56 = 392 of 400 down.
constexpr int kLoupeSide = 56;

const char* const kOptions[] = {"/M1+", "/M1-", "/M1+5", "/M2+", "/M2-", "/M3+", "/M3-", "/M4+", "/M4-",
                                "/M4+3", "/M5+", "/M5-", "/M5--", "/M6+", "/M6-", "/Z0", "/Z1", "/Z2", "/Z3",
                                "/S+", "/S-", "/S", "/CA.NZM", "/CB.NZM", "/I", "/V4S.SNC", "/VDS.SNC",
                                "/U", "/L", "/MK5,56", "/K3a,3d,3b,3c,29,2a,2b,09"};
const uint8_t kKeys[] = {0x3A, 0x3D, 0x3B, 0x3C, 0x29, 0x2A, 0x2B, 0x52, 0x53, 0x54, 0x55, 0x56};
const uint8_t kShiftKeys[] = {0x70, 0x73, 0x74};  // SHIFT, GRPH, CTRL
const uint16_t kStandardFunctions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0B, 0x0F, 0x21};
const uint16_t kPrivateSubFunctions[] = {0, 1, 2, 3, 4, 5, 6, 9};

// Builds a set file: a 32-byte header padded with blanks, a text ended by 1A, eight bytes that
// hold the frame count and the record size 176, then the records. The count is stored in one byte,
// so frames must stay below 256.
std::string SetFile(int frames, int seed) {
    std::string h(32, ' ');
    h.replace(0, 8, "NZMC01  ");
    // The braces build the string from a list of characters, so its zero bytes are kept; a literal
    // would end at the first of them.
    std::string s = h + "soak\x1A" + std::string{0, 0, 0, char(frames), char(176), 0, 0, 0};
    for (int i = 0; i < frames; ++i) {
        std::string f(176, '\0');
        for (int b = 0; b < 160; ++b) f[b] = char((b * 7 + i * 13 + seed) * (b < 32 ? 3 : 1));
        // Added to the frame's own index, this gives 1 step forward, and from the last frame back
        // to 0: three frames hold 1, 1 and -2.
        int next = i + 1 < frames ? 1 : -i;
        int fields[] = {0, 1 + i % 4, (i * 5 + seed) % 16, (i * 3) % 16, next};
        // Five words follow the 160 pattern bytes, low byte first, so -2 is stored as FE FF. The
        // last six bytes of the record stay zero.
        for (int k = 0; k < 5; ++k) {
            f[160 + 2 * k] = char(fields[k] & 0xFF);
            f[161 + 2 * k] = char((fields[k] >> 8) & 0xFF);
        }
        s += f;
    }
    return s;
}

}  // namespace

Soak::Soak(uint32_t seed, const std::vector<fs::path>& programFiles) : random_(seed), dir_("nz_soak") {
    const fs::path& drive = dir_.path();
    // These names are the ones the /C and /V options in kOptions end with, so the utility finds
    // the files on the drive.
    std::ofstream(drive / "A.NZM", std::ios::binary) << SetFile(3, 1);
    std::ofstream(drive / "B.NZM", std::ios::binary) << SetFile(40, 7);
    std::ofstream(drive / "S.SNC") << "0,0,1,1,38,3,4,3,8,7,16,409,40,0,0,0,409,0,0\r\n";
    for (const fs::path& file : programFiles) fs::copy_file(file, drive / file.filename());
    pc98::SystemSettings settings;
    settings.driveDir = drive.string();
    system_ = nz_test::BootSuite(settings);
    scope_ = std::make_unique<pc98::MachineScope>(machine());
    {
        pc98::MachineScope scope(machine());
        // Must come before NEZMO is loaded, as Finish takes these values for the state without the
        // driver.
        for (uint8_t v : kDriverVectors) savedVectors_.push_back(machine().vector(v));
        savedSlaveMask_ = machine().in(kSlaveMaskPort);
    }
    EXPECT_EQ(system_->run("NEZMO"), 0);
    Call33(Regs{});
    // The observer reads the work area through this stored address and makes no driver call of its
    // own, so it has to be set before the observer is installed.
    workLinear_ = Work().linear();
    lastMouseInterrupt_ = machine().now();
    machine().setInterruptObserver([this](uint8_t vector, bool returned) { ObserveInterrupt(vector, returned); });
    // A screen whose every byte is known, so that any stray write shows.
    background_.resize(4 * kShownBytes);
    for (uint8_t& v : background_) v = uint8_t(random_());
    // Painted before the first show, so that what the cursor covers is already the known
    // background.
    Repaint();
    Regs show;
    show.ax = 1;
    Call33(show);
}

Soak::~Soak() {
    // The observer holds a pointer to this object, so it goes before any member does.
    machine().setInterruptObserver({});
    scope_.reset();
}

// Works on a copy, so the caller's registers stay as they were sent and Int33 can compare them
// with the result. The calls made by Work and WorkWord are counted in the figures too.
Regs Soak::Call33(Regs r) {
    pc98::MachineScope scope(machine());
    machine().softInterrupt(0x33, r);
    ++figures_.int33Calls;
    return r;
}

FarPtr Soak::Work() {
    Regs r;
    r.ax = kPrivateFunctionCode;
    r.bx = kPrivWorkArea;
    r = Call33(r);
    // FarPtr takes the offset first: the driver answers with the segment in BX and the offset in
    // DX.
    return FarPtr{r.dx, r.bx};
}

// Asks the driver for the address each time and joins two bytes, low one first, into a signed
// word: FF FF gives -1.
int16_t Soak::WorkWord(size_t offset) {
    const uint8_t* m = machine().memory() + Work().linear() + offset;
    return int16_t(m[0] | m[1] << 8);
}

bool Soak::Run(uint64_t virtualSeconds) {
    pc98::Nanos end = machine().now() + virtualSeconds * 1'000'000'000ull;
    pc98::Nanos start = machine().now();
    const uint64_t instructionsBefore = machine().guestInstructions();
    // The time is looked at only between rounds, so a run goes past its end by up to one batch and
    // its checkpoint.
    while (!failed_ && machine().now() < end) {
        for (int i = 0; i < kStepsPerCheckpoint && !failed_; ++i) Step();
        if (!failed_) Checkpoint();
    }
    figures_.virtualMs = (machine().now() - start) / 1'000'000;
    figures_.input = machine().inputCounts();
    figures_.guestInstructions = machine().guestInstructions() - instructionsBefore;
    // Until here both sums are in nanoseconds, whatever their names say. With the driver removed
    // in Finish as well, a Soak is good for one Run.
    figures_.loupeMs /= 1'000'000;
    figures_.line409Ms /= 1'000'000;
    return !failed_ && Finish();
}

void Soak::Step() {
    ++figures_.events;
    // Out of 100 steps about 35 are motion, 12 buttons, 13 keys, 25 driver calls, 2 utility runs
    // and 13 plain waiting. The short wait after each lets queued input arrive between steps.
    uint32_t pick = Below(100);
    if (pick < 35) Motion();
    else if (pick < 47) Button();
    else if (pick < 60) Key();
    else if (pick < 85) Int33();
    else if (pick < 87) Utility();
    else machine().runFor(pc98::Nanos(Between(1, 120)) * 1'000'000);
    machine().runFor(pc98::Nanos(Below(15)) * 1'000'000);
}

void Soak::Motion() {
    bool fast = Below(10) == 0;
    int dx = fast ? Between(-1500, 1500) : Between(-30, 30);
    int dy = fast ? Between(-1500, 1500) : Between(-30, 30);
    machine().queueMouseMotion(dx, dy);
}

// Press or release is drawn without regard to the button's state, so the driver also sees a press
// of a button already down.
void Soak::Button() { machine().queueMouseButton(int(Below(3)), Below(2) == 0); }

void Soak::Key() {
    uint8_t code = Below(4) ? kKeys[Below(sizeof kKeys)] : uint8_t(Below(0x80));
    std::vector<uint8_t> shifts;
    for (uint8_t s : kShiftKeys)
        if (Below(3) == 0) shifts.push_back(s);
    for (uint8_t s : shifts) machine().queueKey(s, true);
    machine().queueKey(code, true);
    if (Below(4)) machine().queueKey(code, false);  // now and then a key stays held a while
    // Shift keys are always let go, unlike the key itself, so none stays down to colour later
    // strokes.
    for (uint8_t s : shifts) machine().queueKey(s, false);
}

// Fills the registers with random values, then narrows them for some functions so that useful
// arguments are common and wild ones still occur. Of 20 calls about 14 are standard functions, 5
// private ones and 1 is a number the driver does not serve.
void Soak::Int33() {
    Regs in;
    in.bx = uint16_t(random_());
    in.cx = uint16_t(random_());
    in.dx = uint16_t(random_());
    in.si = uint16_t(random_());
    in.di = uint16_t(random_());
    in.bp = uint16_t(random_());
    in.es = uint16_t(random_());
    in.ds = uint16_t(random_());
    uint32_t pick = Below(20);
    bool silent = false;  // a function that changes no register
    if (pick < 14) {
        in.ax = kStandardFunctions[Below(sizeof kStandardFunctions / sizeof kStandardFunctions[0])];
        if (in.ax == 4 && Below(5)) {
            in.cx = uint16_t(Between(-20, 660));
            in.dx = uint16_t(Between(-20, 420));
        }
        // The two limits may come out reversed, such as 300 and 200; Checkpoint leaves out its
        // bounds check while the work area holds such a pair.
        if ((in.ax == 7 || in.ax == 8) && Below(10)) {
            in.cx = uint16_t(Between(-10, 300));
            in.dx = uint16_t(Between(200, 700));
        }
        if (in.ax == 0x0F && Below(4)) {
            in.cx = uint16_t(Between(1, 32));
            in.dx = uint16_t(Between(1, 32));
        }
        silent = in.ax == 1 || in.ax == 2 || in.ax == 4 || in.ax == 7 || in.ax == 8 || in.ax == 0x0F;
    } else if (pick < 19) {
        in.ax = kPrivateFunctionCode;
        in.bx = kPrivateSubFunctions[Below(sizeof kPrivateSubFunctions / sizeof kPrivateSubFunctions[0])];
        if (in.bx == kPrivSpecialFunction) {
            static const uint16_t kControls[] = {0, 1, 2, 3, 4, 5, 6, 255};
            in.cx = kControls[Below(8)];
            in.dx = uint16_t(Below(6));
        }
        // Half the time ES gets the second word of userFrame, a segment the driver already holds,
        // in place of a random one.
        if (in.bx == kPrivSetFrame && Below(2)) in.es = WorkWord(offsetof(WorkArea, userFrame) + 2);
        if (in.bx == kPrivForgetBackground) Repaint();  // what an application does before it says so
    } else {
        // Not served: must come back untouched.
        do in.ax = uint16_t(random_()); while (in.ax <= 0x21 || in.ax == kPrivateFunctionCode);
        silent = true;
    }
    Regs out = Call33(in);
    if ((in.ax == 0 || in.ax == 0x21) && Below(4)) ShowAgain();
    // These calls may leave the pointer outside its range. The place is read back from the work
    // area, since 7 and 8 carry no position, and Checkpoint accepts it until the pointer moves.
    if (in.ax == 4 || in.ax == 7 || in.ax == 8) {
        positionSet_ = true;
        setX_ = WorkWord(offsetof(WorkArea, pointerX));
        setY_ = WorkWord(offsetof(WorkArea, pointerY));
    }
    if (silent) {
        ++figures_.checks;
        Regs a = in, b = out;
        // The flags are left out of the comparison; every other register must match.
        a.flags = b.flags = 0;
        if (std::memcmp(&a, &b, sizeof a) != 0) {
            ADD_FAILURE() << "INT 33h AX=" << std::hex << in.ax << " changed a register";
            failed_ = true;
        }
    }
}

void Soak::Utility() {
    ++figures_.utilityRuns;
    std::string line = "NZMUT";
    for (int i = 0, n = Between(1, 3); i < n; ++i) line += std::string(" ") + kOptions[Below(sizeof kOptions / sizeof kOptions[0])];
    int exit = system_->run(line);
    if (Below(4)) ShowAgain();
    ++figures_.checks;
    if (exit != 0 && exit != 1) {
        ADD_FAILURE() << line << " ended with " << exit;
        failed_ = true;
    }
}

// Called on entry to the interrupt and again on its return. The entry stores a snapshot in
// before_, and the return counts what differs from it: plane writes, frame and position. There is
// one snapshot, so the two calls must come in pairs.
void Soak::ObserveInterrupt(uint8_t vector, bool returned) {
    if (vector != kMouseVector) return;
    const uint8_t* w = machine().memory() + workLinear_;
    auto word = [w](size_t offset) { return uint16_t(w[offset] | w[offset + 1] << 8); };
    const uint32_t frame = word(offsetof(WorkArea, currentFrame)) | uint32_t(word(offsetof(WorkArea, currentFrame) + 2)) << 16;
    const int16_t x = int16_t(word(offsetof(WorkArea, pointerX))), y = int16_t(word(offsetof(WorkArea, pointerY)));
    if (!returned) {
        before_ = {machine().planeWriteCount(), frame, x, y};
        return;
    }
    ++figures_.mouseInterrupts;
    figures_.redraws += machine().planeWriteCount() != before_.planeWrites;
    figures_.animationSteps += frame != before_.frame;
    figures_.motionInterrupts += x != before_.x || y != before_.y;
    // Until the next one, the screen shows what this interrupt left.
    const pc98::Nanos span = machine().now() - lastMouseInterrupt_;
    lastMouseInterrupt_ = machine().now();
    if (int8_t(w[offsetof(WorkArea, showCount)]) == 1 && (word(offsetof(WorkArea, functionFlags)) & kFlagLoupe))
        figures_.loupeMs += span;
    if (w[offsetof(WorkArea, line409Active)] == 1) figures_.line409Ms += span;
}

bool Soak::CheckInputFlows() {
    ++figures_.checks;
    const pc98::InputCounts c = machine().inputCounts();
    const pc98::Nanos quiet = machine().now() - c.lastDelivery;
    figures_.longestQuietMs = std::max<uint64_t>(figures_.longestQuietMs, quiet / 1'000'000);
    if (quiet > kQuietLimit) {
        ADD_FAILURE() << "no input delivered for " << quiet / 1'000'000 << " ms of virtual time";
        // Sets failed_ and returns false in one expression; the other checks end the same way.
        return !(failed_ = true);
    }
    if (c.refused != 0) {
        ADD_FAILURE() << c.refused << " input events refused: the queue is full";
        return !(failed_ = true);
    }
    return true;
}

bool Soak::Checkpoint() {
    ++figures_.checkpoints;
    workLinear_ = Work().linear();
    std::string why;
    ++figures_.checks;
    if (!system_->checkMemoryChain(&why)) {
        ADD_FAILURE() << "memory chain: " << why;
        return !(failed_ = true);
    }
    // A little motion, with time for an interrupt at the slowest rate.
    machine().queueMouseMotion(Below(2) ? 1 : -1, Below(2) ? 1 : -1);
    machine().runFor(150'000'000);
    if (!CheckInputFlows()) return false;
    int16_t x = WorkWord(offsetof(WorkArea, pointerX)), y = WorkWord(offsetof(WorkArea, pointerY));
    int16_t minX = WorkWord(offsetof(WorkArea, minX)), maxX = WorkWord(offsetof(WorkArea, maxX));
    int16_t minY = WorkWord(offsetof(WorkArea, minY)), maxY = WorkWord(offsetof(WorkArea, maxY));
    if (x != lastX_ || y != lastY_) ++figures_.pointerMoved;
    lastX_ = x;
    lastY_ = y;
    // A pointer still exactly where a call put it may lie outside the limits. Once it has moved,
    // the limits hold for it again.
    bool parked = positionSet_ && x == setX_ && y == setY_;
    if (!parked) positionSet_ = false;
    ++figures_.checks;
    if (!parked && minX <= maxX && minY <= maxY && (x < minX || x > maxX || y < minY || y > maxY)) {
        ADD_FAILURE() << "pointer (" << x << ", " << y << ") outside (" << minX << ", " << minY << ")-(" << maxX
                      << ", " << maxY << ")";
        return !(failed_ = true);
    }
    if (!CheckScreen(true)) return false;
    Regs hide;
    hide.ax = 2;
    Call33(hide);
    // The result is kept, not returned at once, so that the show below balances the hide even
    // after a failure.
    bool ok = CheckScreen(false);
    Regs show;
    show.ax = 1;
    Call33(show);
    // Most applications keep the cursor on show within the screen; bring it
    // back there now and then.
    if (Below(3) == 0) {
        Regs range;
        range.ax = 7;
        range.cx = 0;
        range.dx = 639;
        Call33(range);
        // CX is still 0 from the call before, because Call33 changes only its copy.
        range.ax = 8;
        range.dx = 399;
        Call33(range);
        positionSet_ = false;
    }
    if (ok && Below(4)) ShowAgain();
    return ok;
}

// An application showing its cursor again after a reset: as many shows as
// the hides before need.
void Soak::ShowAgain() {
    Regs show;
    show.ax = 1;
    // The count is a signed byte, so from its lowest value, -128, it takes 129 shows to reach 1.
    // The limit of 130 covers that and ends the loop if the count does not rise.
    for (int i = 0; i < 130 && int8_t(WorkWord(offsetof(WorkArea, showCount))) < 1; ++i) Call33(show);
}

void Soak::Repaint() {
    for (int p = 0; p < 4; ++p)
        std::memcpy(machine().memory() + kPlaneBase[p], background_.data() + p * kShownBytes, kShownBytes);
}

// The screen against the painted background.  With the cursor possibly
// shown, the changed pixels must fit one 16x16 picture, besides the loupe
// when it is on; hidden, nothing may differ.
bool Soak::CheckScreen(bool cursorMayShow) {
    ++figures_.checks;
    bool loupe = (WorkWord(offsetof(WorkArea, functionFlags)) & kFlagLoupe) != 0;
    if (cursorMayShow) {
        figures_.loupeOn += loupe;
        figures_.line409On += machine().memory()[Work().linear() + offsetof(WorkArea, line409Active)] != 0;
    }
    // An empty box: right stays -1 until a changed pixel is found, and the tests after the loop
    // rely on that. All four planes share the box.
    int left = 640, right = -1, top = 400, bottom = -1;
    for (int p = 0; p < 4; ++p) {
        const uint8_t* now = machine().plane(p);
        const uint8_t* was = background_.data() + p * kShownBytes;
        for (size_t i = 0; i < kShownBytes; ++i) {
            uint8_t diff = uint8_t(now[i] ^ was[i]);
            if (!diff) continue;
            int y = int(i / 80);
            for (int b = 0; b < 8; ++b) {
                if (!(diff & (0x80 >> b))) continue;
                // Bit 7 is the leftmost pixel. Byte 1283 lies in row 16, column 3, so a difference
                // of 0x20, found at b = 2, is pixel (26, 16).
                int x = int(i % 80) * 8 + b;
                bool inLoupe = false;
                // While the loupe is on, all four corners are left out, whichever it occupies, and
                // so is any part of the cursor inside them.
                for (const auto& c : kLoupeCorners)
                    inLoupe |= loupe && cursorMayShow && x >= c[0] && x < c[0] + kLoupeSide && y >= c[1] &&
                               y < c[1] + kLoupeSide;
                if (inLoupe) continue;
                if (!cursorMayShow) {
                    ADD_FAILURE() << "hidden cursor: plane " << p << " pixel (" << x << ", " << y << ") differs";
                    return !(failed_ = true);
                }
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right >= 0) ++figures_.cursorSeen;
    // The edges are both inside the box, so 16 pixels give a difference of 15: columns 100 to 115
    // pass, 100 to 116 fail.
    if (right >= 0 && (right - left >= 16 || bottom - top >= 16)) {
        ADD_FAILURE() << "the screen changed outside the cursor: (" << left << ", " << top << ")-(" << right << ", "
                      << bottom << ")";
        return !(failed_ = true);
    }
    return true;
}

bool Soak::Finish() {
    // The random use may leave strokes queued or in the key buffer, and a
    // STOP latched: a Ctrl-C or the STOP would break into the removal.  They
    // arrive and are dropped first, the STOP by a program that only prints.
    {
        pc98::MachineScope scope(machine());
        // The count bounds the wait, so it ends even if input stays pending.
        for (int i = 0; i < 1000 && machine().inputPending(); ++i) machine().runFor(pc98::Machine::kEventSpacing);
        Regs flush;
        // DOS function 0Ch empties the key buffer; AL of 0 asks for no input function after it.
        flush.ax = 0x0C00;
        machine().softInterrupt(0x21, flush);
    }
    system_->run("Z:NEZMO /?");
    int exit = system_->run("NEZMO R");
    EXPECT_EQ(exit, 0) << "removal";
    pc98::MachineScope scope(machine());
    for (size_t i = 0; i < sizeof kDriverVectors; ++i) {
        ++figures_.checks;
        EXPECT_EQ(machine().vector(kDriverVectors[i]), savedVectors_[i]) << "vector " << int(kDriverVectors[i]);
    }
    ++figures_.checks;
    // Only the bit for the mouse is compared; the others may have changed.
    EXPECT_EQ(machine().in(kSlaveMaskPort) & 0x20, savedSlaveMask_ & 0x20) << "mouse interrupt mask";
    for (const pc98::McbInfo& b : system_->memoryChain()) {
        ++figures_.checks;
        // This name counts only in a block whose owner is neither 0, a free block, nor 8, DOS
        // itself. The three names below fail in any block.
        EXPECT_TRUE(b.owner == 0 || b.owner == 8 || b.name != "NEZMO04G") << "driver block left";
        EXPECT_TRUE(b.name != "DIVADARO" && b.name != "NEZMO409" && b.name != "RARUVARO") << b.name << " left";
    }
    std::string why;
    EXPECT_TRUE(system_->checkMemoryChain(&why)) << why;
    // The EXPECT checks here and in the constructor do not set failed_, so the verdict comes from
    // the test framework and covers the whole test so far.
    return !::testing::Test::HasFailure();
}

}  // namespace soak
