// The PC-98 BIOS of the simulated machine: it sets up the machine at boot
// (vectors, data bytes, interrupt masks, display controller) and serves
// INT 18h (display and keyboard), INT 1Ch (calendar clock) and the default
// keyboard interrupt handler on INT 09h, which keeps the shift-state byte
// and the key buffer.
//
// Waiting for a key never hangs a deterministic run: while input is queued
// the wait runs virtual time forward until a stroke arrives; when nothing
// is queued it asks the idle hook (the host may queue keys and go on) and
// otherwise ends after a virtual second with ESC (scan 00h, char 1Bh).
// Programs that only poll (INT 18h 01h/05h, DOS 0Bh) get the same ESC once
// they have polled an empty buffer for a virtual second with no input
// queued, see notePollEmpty().  Queued input that brings no stroke for a
// virtual minute (the keyboard interrupt masked) counts as none.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/bios/calendar.h"
#include "platform/machine/machine.h"

namespace pc98 {

// How a BIOS keeps the shift byte 053Ah (real BIOSes differ): rebuilt from
// the key-state bitmap (0538h, and 0539h for the right SHIFT) at every
// shift key, or apart, each shift key's make setting its bit and its
// release clearing it.
enum class ShiftByteForm : uint8_t { Bitmap, Separate };

class Bios {
public:
    explicit Bios(Machine& machine);
    Bios(const Bios&) = delete;
    Bios& operator=(const Bios&) = delete;

    // Power-on work: every vector to the IRET stub, the BIOS's own vectors,
    // data bytes, interrupt masks, the 400-line SYNC, 8-colour mode with its
    // palette, the graphic display blanked, the text screen cleared and shown
    // with its cursor at the top left.
    void boot(const bios::CalendarTime& clock);

    // ---- keyboard, for DOS's console -----------------------------------------
    bool keyReady();                 // a stroke is in the buffer
    bool peekKey(uint16_t* stroke);  // without removing it
    bool takeKey(uint16_t* stroke);  // removes it
    uint16_t waitKey();              // waits as described above, then removes it
    // A poller found the buffer empty; may put the idle ESC in the buffer.
    void notePollEmpty();
    void answerPoll(Regs& r, bool got, uint16_t stroke);
    using IdleHook = std::function<bool()>;
    void setIdleHook(IdleHook hook);
    // Called as INT 18h services other than the key reads begin and while
    // a key is waited for, so that DOS may break into a program that only
    // calls the BIOS or waits.
    void setBreakHook(std::function<void()> hook) { breakHook_ = std::move(hook); }
    // The STOP key was pressed since the last call.
    bool takeStop() {
        bool was = stopPressed_;
        stopPressed_ = false;
        return was;
    }

    void setShiftByteForm(ShiftByteForm form) { shiftForm_ = form; }

    // ---- calendar and text screen state ----------------------------------------------
    bios::Calendar& calendar() { return calendar_; }
    // Puts the text controller's cursor on the cell at `offset`, a byte
    // offset into text VRAM (INT 18h AH=13h; DOS's console moves it so).
    void setTextCursor(uint16_t offset);
    // Shows or hides the text controller's cursor, keeping its lines
    // (INT 18h AH=11h / 12h).
    void showTextCursor(bool shown);

    // The INT 18h / 1Ch / 09h services, also callable directly.
    void displayService(Regs& r);
    void calendarService(Regs& r);
    void keyboardInterrupt(Regs& r);

private:
    void runWithInterrupts(Nanos span);
    void idleEscape();
    void gdcCommand(uint8_t command, const uint8_t* params, int n);
    void setGraphicArea(uint8_t ch);
    void setGraphicShown(bool on);
    void startTextScreen();
    void notModelled(int service, uint8_t function);

    Machine& m_;
    bios::Calendar calendar_;
    IdleHook idleHook_;
    std::function<void()> breakHook_;
    bool stopPressed_ = false;
    ShiftByteForm shiftForm_ = ShiftByteForm::Bitmap;
    uint32_t emptyPolls_ = 0;
    Nanos firstEmptyPoll_ = 0;
    bool noted_[2][256] = {};
};

}  // namespace pc98
