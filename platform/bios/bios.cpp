#include "platform/bios/bios.h"

#include <cstdio>

#include "platform/bios/bios_data.h"
#include "platform/bios/key_buffer.h"
#include "platform/bios/keyboard_layout.h"
#include "platform/machine/ports.h"
#include "platform/machine/power_on.h"
#include "platform/machine/text_vram.h"
#include "platform/machine/upd7220.h"
#include "platform/machine/video_registers.h"

namespace pc98 {

using namespace bios;

namespace {

constexpr Nanos kMillisecond = 1'000'000;
constexpr Nanos kSecond = 1'000'000'000;
constexpr uint32_t kIdlePolls = 1000;  // empty polls in a row before the idle ESC
constexpr uint16_t kIdleEscape = 0x001B;
constexpr uint8_t kScanStop = 0x60;

// The interrupt controllers' initialisation words: ICW1 (edge-triggered,
// cascaded, ICW4 follows) to the command port, ICW2-4 to the data port.
constexpr uint8_t kIcw1 = 0x11;
constexpr uint8_t kMasterInit[4] = {kIcw1, power_on::kMasterVectorBase, power_on::kMasterCascadeLines,
                                    power_on::kMasterIcw4};
constexpr uint8_t kSlaveInit[4] = {kIcw1, power_on::kSlaveVectorBase, power_on::kSlaveCascadeId,
                                   power_on::kSlaveIcw4};

// The text cursor the BIOS starts with: shown, 16 lines per row, a bar over
// the bottom two lines (14-15).
constexpr uint8_t kTextCursorShown = 0x80;
constexpr uint8_t kTextLinesPerRow = 0x0F;
constexpr uint8_t kTextCursorAtBoot[3] = {kTextCursorShown | kTextLinesPerRow, 14, 15 << 3};

// 8-colour mode: the palette ports are the packed registers.
constexpr uint16_t kPalettePorts[4] = {port::kPaletteIndex, port::kPaletteGreen, port::kPaletteRed, port::kPaletteBlue};

uint32_t Linear(uint16_t seg, uint16_t off) { return uint32_t(seg) * 16u + off; }

}  // namespace

Bios::Bios(Machine& machine) : m_(machine) {}

void Bios::boot(const CalendarTime& clock) {
    const FarPtr stub = MakeFar(kSegment, kIretStub);
    for (int v = 0; v < 256; ++v) m_.setVector(uint8_t(v), stub);
    m_.bind(stub, [](Regs&) {}, kSegment);  // the IRET that every vector starts at
    const FarPtr keyboard = MakeFar(kSegment, kKeyboardEntry);
    const FarPtr display = MakeFar(kSegment, kDisplayEntry);
    const FarPtr calendar = MakeFar(kSegment, kCalendarEntry);
    m_.bind(keyboard, [this](Regs& r) { keyboardInterrupt(r); }, kSegment);
    m_.bind(display, [this](Regs& r) { displayService(r); }, kSegment);
    m_.bind(calendar, [this](Regs& r) { calendarService(r); }, kSegment);
    m_.setVector(0x09, keyboard);
    m_.setVector(0x18, display);
    m_.setVector(0x1C, calendar);

    uint8_t* mem = m_.memory();
    mem[kShiftState] = 0;
    mem[kGrcgMode] = 0;
    for (int i = 0; i < 4; ++i) mem[kGrcgTiles + i] = 0;
    for (int i = 0; i < 16; ++i) mem[kKeyStateMap + i] = 0;
    ResetKeyBuffer(mem);

    m_.out(port::kMasterCommand, kMasterInit[0]);
    for (int i = 1; i < 4; ++i) m_.out(port::kMasterData, kMasterInit[i]);
    m_.out(port::kSlaveCommand, kSlaveInit[0]);
    for (int i = 1; i < 4; ++i) m_.out(port::kSlaveData, kSlaveInit[i]);
    m_.out(port::kMasterData, power_on::kMasterMask);
    m_.out(port::kSlaveData, power_on::kSlaveMask);
    // 8 colours, as the machine powers on (a program that wants 16 switches
    // itself); both controllers at 2.5 MHz, so bit 2 of 054Dh stays clear.
    m_.out(port::kModeRegister2, VideoRegisters::kSixteenColours);
    for (int i = 0; i < 4; ++i) m_.out(kPalettePorts[i], power_on::kDigitalPalette[i]);
    m_.out(port::kModeRegister2, VideoRegisters::kTextFastClock);
    m_.out(port::kModeRegister2, VideoRegisters::kGraphicFiveMHz);
    mem[kDisplayMode2] = uint8_t(mem[kDisplayMode2] & ~kGraphicAtFiveMHz);
    mem[kDisplayMode1] = 0;  // the graphic display starts blanked
    gdcCommand(Upd7220::kSync, power_on::kSync400, 8);  // the display left off
    setGraphicArea(0xC0);

    calendar_.set(clock, m_.now());
    startTextScreen();
    emptyPolls_ = 0;
    stopPressed_ = false;
}

// ---- keyboard -------------------------------------------------------------------

bool Bios::keyReady() { return KeyCount(m_.memory()) > 0; }

bool Bios::peekKey(uint16_t* stroke) {
    if (!PeekKey(m_.memory(), stroke)) return false;
    emptyPolls_ = 0;
    return true;
}

bool Bios::takeKey(uint16_t* stroke) {
    if (!PopKey(m_.memory(), stroke)) return false;
    emptyPolls_ = 0;
    return true;
}

void Bios::runWithInterrupts(Nanos span) {
    bool flag = m_.interruptFlag();
    m_.setInterruptFlag(true);
    m_.runFor(span);
    m_.setInterruptFlag(flag);
}

void Bios::idleEscape() { PushKey(m_.memory(), kIdleEscape); }

// Queued input that brings no stroke for this long (the keyboard masked,
// say) counts as no input, so that a wait or a polling loop still ends.
constexpr Nanos kStuckInput = 60 * kSecond;

uint16_t Bios::waitKey() {
    uint16_t stroke = 0;
    const Nanos start = m_.now();
    for (;;) {
        if (breakHook_) breakHook_();  // STOP breaks into a program that waits
        if (takeKey(&stroke)) break;
        m_.noteKeyAsked();  // a program waits for a key
        if (m_.inputPending() && m_.now() - start < kStuckInput) {
            runWithInterrupts(kMillisecond);
        } else if (idleHook_ && idleHook_()) {
            runWithInterrupts(kMillisecond);
        } else {
            runWithInterrupts(kSecond);
            if (!keyReady()) idleEscape();
        }
    }
    return stroke;
}

void Bios::notePollEmpty() {
    m_.noteKeyAsked();
    if (emptyPolls_++ == 0) firstEmptyPoll_ = m_.now();
    Nanos patience = m_.inputPending() ? kStuckInput : kSecond;
    if (emptyPolls_ < kIdlePolls || m_.now() - firstEmptyPoll_ < patience) return;
    emptyPolls_ = 0;
    if (idleHook_ && idleHook_()) return;
    idleEscape();
}

void Bios::setIdleHook(IdleHook hook) { idleHook_ = std::move(hook); }

// As the BIOS's handler does: the code is read, the interrupt acknowledged
// and interrupts enabled before the work, so another interrupt (the mouse's)
// can land inside it, on the stack of whoever called it.
void Bios::keyboardInterrupt(Regs&) {
    uint8_t code = m_.in(port::kKeyboardData);
    m_.out(port::kMasterCommand, 0x20);
    m_.setInterruptFlag(true);
    m_.charge(kCallCost);
    uint8_t* mem = m_.memory();
    uint8_t make = code & 0x7F;
    bool release = (code & 0x80) != 0;
    uint8_t bit = uint8_t(1u << (make & 7));
    uint8_t& held = mem[kKeyStateMap + make / 8];
    held = release ? uint8_t(held & ~bit) : uint8_t(held | bit);
    if (IsShiftKey(make)) {
        // CAPS and KANA lock mechanically: the keyboard sends their make code
        // when the key locks down and the release when it comes up again, so
        // every shift key simply follows its make and release codes.
        uint8_t& state = mem[kShiftState];
        if (shiftForm_ == ShiftByteForm::Bitmap) {
            state = uint8_t((state & ~kShiftKeyBits) | ShiftStateOfKeyMap(mem + kKeyStateMap));
        } else {
            uint8_t shift = ShiftBit(make);
            state = release ? uint8_t(state & ~shift) : uint8_t(state | shift);
        }
    } else if (!release) {
        if (make == kScanStop) stopPressed_ = true;
        PushKey(mem, TranslateKey(make, mem[kShiftState]));
    }
    m_.setInterruptFlag(false);
}

// Says once per function that a call reached a path the model leaves out.
void Bios::notModelled(int service, uint8_t function) {
    if (noted_[service][function]) return;
    noted_[service][function] = true;
    std::fprintf(stderr, "bios: INT %s function %02Xh is not modelled\n", service == 0 ? "18h" : "1Ch", function);
}

// ---- INT 18h ------------------------------------------------------------------------

void Bios::gdcCommand(uint8_t command, const uint8_t* params, int n) {
    for (int i = 0; i < 64 && !(m_.in(port::kGdcStatus) & 0x04); ++i) {
    }
    m_.out(port::kGdcCommand, command);
    for (int i = 0; i < n; ++i) m_.out(port::kGdcStatus, params[i]);
}

// CH bits 7-6: 11 the whole 400 lines; at 200 lines 01 starts the screen
// at line 200 and 10 at line 0 (only the scroll area is set for those;
// line doubling is not modelled).  Bit 4: the page shown.  Bit 5
// (monochrome) is not modelled.  The planes are left as they are.  The display follows
// bit 7 of 054Ch, as one form of the BIOS does: shown after AH=40h, blank
// after AH=41h (a program that switches it through the controller keeps
// the byte in step).
void Bios::setGraphicArea(uint8_t ch) {
    uint16_t start = 0, lines = 400;
    switch (ch >> 6) {
        case 3: break;
        case 1: start = 200 * 40, lines = 200; break;
        default: lines = 200; break;
    }
    const uint8_t pitch = 40;
    gdcCommand(Upd7220::kPitch, &pitch, 1);
    const uint8_t scroll[4] = {uint8_t(start), uint8_t(start >> 8), uint8_t(lines << 4), uint8_t(lines >> 4)};
    gdcCommand(Upd7220::kParamRam, scroll, 4);
    m_.out(port::kShownPage, uint8_t(ch >> 4 & 1));
    gdcCommand(m_.memory()[kDisplayMode1] & kGraphicShown ? Upd7220::kDisplayOn : Upd7220::kBlank, nullptr, 0);
}

void Bios::setGraphicShown(bool on) {
    uint8_t& mode = m_.memory()[kDisplayMode1];
    mode = on ? uint8_t(mode | kGraphicShown) : uint8_t(mode & ~kGraphicShown);
    gdcCommand(on ? Upd7220::kDisplayOn : Upd7220::kBlank, nullptr, 0);
}

// The answer of the key tests that do not wait: BH = 1 and AX = the stroke,
// or BH = 0 (an empty poll, counted for the idle ESC).
void Bios::answerPoll(Regs& r, bool got, uint16_t stroke) {
    if (got) {
        r.ax = stroke;
        r.setBh(1);
    } else {
        r.setBh(0);
        notePollEmpty();
    }
}

void Bios::displayService(Regs& r) {
    m_.charge(kCallCost);
    uint8_t* mem = m_.memory();
    uint16_t stroke = 0;
    if (breakHook_ && r.ah() != 0x00 && r.ah() != 0x01 && r.ah() != 0x05) breakHook_();
    switch (r.ah()) {
        case 0x00: r.ax = waitKey(); break;
        case 0x01: {
            bool got = peekKey(&stroke);
            answerPoll(r, got, stroke);
            break;
        }
        case 0x02: r.setAl(mem[kShiftState]); break;
        case 0x03: ResetKeyBuffer(mem); break;
        case 0x04: r.setAh(mem[kKeyStateMap + (r.al() & 0x0F)]); break;
        case 0x05: {
            bool got = takeKey(&stroke);
            answerPoll(r, got, stroke);
            break;
        }
        case 0x0C: m_.out(port::kTextGdcCommand, Upd7220::kDisplayOn); break;
        case 0x0D: m_.out(port::kTextGdcCommand, Upd7220::kBlank); break;
        case 0x11: showTextCursor(true); break;
        case 0x12: showTextCursor(false); break;
        case 0x13: setTextCursor(r.dx); break;
        case 0x40: setGraphicShown(true); break;
        case 0x41: setGraphicShown(false); break;
        case 0x42: setGraphicArea(r.ch()); break;
        default: notModelled(0, r.ah()); break;
    }
}

// ---- text screen -----------------------------------------------------------------------

void Bios::startTextScreen() {
    uint8_t* mem = m_.memory();
    for (int i = 0; i < text_vram::kCells; ++i) {
        mem[text_vram::CodeAddress(i)] = uint8_t(text_vram::kBlank);
        mem[text_vram::CodeAddress(i) + 1] = uint8_t(text_vram::kBlank >> 8);
        mem[text_vram::AttributeAddress(i)] = text_vram::kWhite;
    }
    m_.out(port::kTextGdcCommand, Upd7220::kDisplayOn);
    m_.out(port::kTextGdcCommand, Upd7220::kCsrForm);
    for (uint8_t p : kTextCursorAtBoot) m_.out(port::kTextGdcStatus, p);
    setTextCursor(0);
}

// Only the first parameter of CSRFORM: the cursor's lines stay as set.
void Bios::showTextCursor(bool shown) {
    m_.out(port::kTextGdcCommand, Upd7220::kCsrForm);
    m_.out(port::kTextGdcStatus, uint8_t((shown ? kTextCursorShown : 0) | kTextLinesPerRow));
}

void Bios::setTextCursor(uint16_t offset) {
    const uint16_t word = uint16_t(offset >> 1);
    m_.out(port::kTextGdcCommand, Upd7220::kCsrWrite);
    m_.out(port::kTextGdcStatus, uint8_t(word));
    m_.out(port::kTextGdcStatus, uint8_t(word >> 8));
    m_.out(port::kTextGdcStatus, 0);
}

// ---- INT 1Ch -----------------------------------------------------------------------------

void Bios::calendarService(Regs& r) {
    m_.charge(kCallCost);
    uint8_t* mem = m_.memory();
    uint8_t bytes[6];
    switch (r.ah()) {
        case 0x00:
            calendar_.readBcd(m_.now(), bytes);
            for (int i = 0; i < 6; ++i) mem[Linear(r.es, uint16_t(r.bx + i))] = bytes[i];
            break;
        case 0x01:
            for (int i = 0; i < 6; ++i) bytes[i] = mem[Linear(r.es, uint16_t(r.bx + i))];
            calendar_.setBcd(bytes, m_.now());
            break;
        default: notModelled(1, r.ah()); break;
    }
}

}  // namespace pc98
