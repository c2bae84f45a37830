// The PC-9801 hardware as one object: memory, the port bus with its devices,
// interrupt delivery and the virtual clock.  A Machine knows no program: a
// program is host code bound to far addresses in its own memory block.
//
// Guest work costs virtual time (port access 1 us, software interrupt or far
// call 2 us, taking a hardware interrupt 2 us, memory free); see board.h.
//
// Program code never sees this header; it uses platform/api.h, whose calls go
// to the Machine made current on this thread by a MachineScope.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/machine/guest_fault.h"

namespace pc98 {

// 1 MiB of real-mode address space plus the 64 KiB that FFFF:FFFF can reach,
// so that every segment:offset lands inside the array.
constexpr uint32_t kMemorySize = 0x110000;

// Virtual time in nanoseconds.
using Nanos = uint64_t;

struct PortAccess {
    Nanos time;
    uint16_t port;
    uint8_t value;
    bool write;
};

// What the graphic display controller was last told, for tests and `.gdc`.
struct GdcCommandRecord {
    uint8_t command;               // 0Eh SYNC, 47h PITCH, 46h ZOOM, 4Bh CSRFORM, 70h SCROLL, ...
    std::vector<uint8_t> params;   // the last parameter bytes sent with it
};

// A port access the model does not carry out.  Counted always; the first
// hit of each port and direction is also told to the note sink.
struct UnmodelledAccess {
    uint16_t port;
    bool write;
    uint8_t lastValue;     // written, or returned for a read
    uint64_t count;
    std::string what;
};

// Thrown when handlers nest deeper than any program could (a handler that
// chains to itself, say): the dispatch is abandoned.  Every level it unwinds
// restores its program context and interrupt flag, and a hardware interrupt
// it leaves is ended at its controller, so the machine stays usable.
struct DispatchOverflow {
    FarPtr address;   // the handler that would have nested once more
    int depth;
    std::string describe() const;  // "interrupt handlers nested 256 deep at SSSS:OOOO ..."
};

// What became of queued input: what reached the devices and what the
// programs took from them.
struct InputCounts {
    uint64_t motions = 0, buttons = 0, keys = 0;  // events delivered
    uint64_t refused = 0;          // queued past kInputQueueLimit
    uint64_t keysRead = 0;         // bytes read from the keyboard while fresh
    uint64_t keysOverwritten = 0;  // delivered over a byte nobody had read
    uint64_t countsMoved = 0;      // |dx| + |dy| of the motion delivered
    uint64_t countsLatched = 0;    // |x| + |y| taken from it by latches
    Nanos lastDelivery = 0;        // virtual time of the last event delivered
};

// The context a piece of guest code runs in: its own segment (PSP) and
// whether it may touch near data.  Pushed by DOS at program start and by the
// machine around every bound handler.
struct ProgramContext {
    uint16_t segment = 0;
};

// The processor that runs program files: a 386 or 486 in real mode at a
// clock.  Each instruction takes the kind's average cycles per instruction
// of real-mode code (386: 4.0, 486: 2.0), so a 16 MHz 386 runs 4 million
// instructions a virtual second.
struct CpuModel {
    int kind = 386;
    uint32_t mhz = 16;
    uint32_t cyclesPerInstructionTenths() const { return kind == 486 ? 20 : 40; }
};

// A GuestFault (platform/machine/guest_fault.h) is thrown out of the run of
// guest code that cannot go on; whoever started the code reports it.

// Registers for a program's first instruction.
struct GuestStart {
    uint16_t cs = 0, ip = 0, ss = 0, sp = 0;
    Regs regs;               // ax..bp, ds, es; flags as given
    uint16_t stackFloor = 0; // SS:SP below this offset (while SS is unchanged) is a runaway stack
};

class Machine {
public:
    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // ---- memory --------------------------------------------------------
    uint8_t* memory();                       // kMemorySize bytes, raw (no charger)
    uint8_t read8(uint32_t linear);          // through the graphic charger for plane addresses
    void write8(uint32_t linear, uint8_t v); // likewise
    // The four planes (A800h, B000h, B800h, E000h) of the page shown, 32 KiB
    // each; plane 3 also where the CPU does not reach it (8-colour mode).
    const uint8_t* plane(int index) const;

    // ---- ports -----------------------------------------------------------
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);
    // Tracing: when enabled every access is appended to the log.
    void setPortTrace(bool on);
    std::vector<PortAccess>& portLog();
    // Counters that benchmarks and tests read: plane writes and charger tile writes.
    uint64_t planeWriteCount() const;
    uint64_t tileWriteCount() const;
    // Accesses the model does not carry out, by port and direction.
    std::vector<UnmodelledAccess> unmodelledAccesses() const;
    // Where the first hit of each unmodelled access is told (default: a
    // line on standard error); an empty function silences it.
    void setNoteSink(std::function<void(const std::string&)> sink);

    // ---- interrupts --------------------------------------------------------
    using HostHandler = std::function<void(Regs&)>;
    // Binds host code to a far address; `owner` is the segment made current
    // while it runs.  A later bind to the same address replaces it.
    void bind(FarPtr address, HostHandler handler, uint16_t owner);
    // Drops every binding whose address lies in [firstLinear, endLinear).
    void unbindRange(uint32_t firstLinear, uint32_t endLinear);
    bool isBound(FarPtr address) const;
    FarPtr vector(uint8_t n) const;
    void setVector(uint8_t n, FarPtr value);
    void softInterrupt(uint8_t n, Regs& r);  // INT n
    // INT n calls made so far, by host code and real code alike (the host
    // watches programs that poll).
    uint64_t softInterruptCount(uint8_t n) const;
    void callFar(FarPtr target, Regs& r);    // far call with flags pushed
    // Told of every hardware interrupt taken, before its handler runs
    // (`returned` false) and after it has returned (true): for long runs that
    // measure what the handlers did.  Not told of one that guest code takes
    // into a handler of guest code (its IRET is the guest's own affair).  An
    // empty function (the start) tells no one.
    using InterruptObserver = std::function<void(uint8_t vector, bool returned)>;
    void setInterruptObserver(InterruptObserver observer);
    // Nested dispatches (interrupts and far calls into handlers) beyond
    // which the next one throws DispatchOverflow.
    static constexpr int kMaxDispatchDepth = 256;
    bool interruptFlag() const;
    void setInterruptFlag(bool on);          // sti delivers anything pending
    // Sets the flag and leaves what is pending for the next instruction
    // boundary or event (after a fault, where a handler that faulted must
    // not be entered again from the code that handles the fault).
    void setInterruptFlagDeferred(bool on);
    // Raises or lowers a request line (IRQ 0-15, 8-15 on the slave) as a
    // device the board does not model would: for stand-ins in tests.
    void setInterruptRequest(int irq, bool high);

    // ---- time ----------------------------------------------------------
    Nanos now() const;
    // Work done by guest code: advances the clock and delivers due events
    // (and hardware interrupts where the flag is set).
    void charge(Nanos cost);
    // Runs virtual time forward to `until`, skipping idle stretches straight
    // to the next event; hardware interrupts are taken where the flag is set.
    void runUntil(Nanos until);
    void runFor(Nanos span) { runUntil(now() + span); }
    // Schedules host work at a virtual time (devices, event queues).
    void schedule(Nanos when, std::function<void()> action);
    // Period of the mouse interrupt at the rate currently set (BFDBh).
    Nanos mouseInterruptPeriod() const;
    // When the mouse timer ticks next (later ticks follow at the period);
    // 0 while its interrupt is off.  For hosts that time input to the ticks.
    Nanos nextMouseInterrupt() const;

    // ---- input events (queued, delivered kEventSpacing apart) ----------------
    // Keys and the mouse wait in lanes of their own, so that an event one
    // device holds back never holds back the other's.  A key goes to the
    // keyboard at its time whatever the BIOS buffer holds (the BIOS drops a
    // stroke that finds it full); it waits only while the previous byte is
    // unread and the keyboard interrupt unmasked.  A button change waits
    // until the previous one has been read from the mouse (a sample at the
    // slowest rate comes within 67 ms).  Motion lands at its time, also
    // while the mouse interrupt reads the counts; of a move larger than the
    // mouse's 8-bit counts hold, the rest follows each latch in pieces they
    // hold.  Nothing is held more than kHoldLimit.
    static constexpr Nanos kEventSpacing = 10'000'000;  // 10 ms
    static constexpr Nanos kHoldLimit = 200'000'000;
    // Events that may wait at once for each of the two devices.  Beyond
    // that, motion is added to the last motion queued and anything else is
    // refused (the call returns false, and the refusal is counted).
    static constexpr size_t kInputQueueLimit = 4096;
    // Pacing of the events queued from now on: the spacing before each
    // (kEventSpacing at first), and whether each waits until the program
    // asks its device, however long that takes: a key press until the BIOS
    // finds its key buffer empty when read or sensed, motion or a button
    // press until the mouse driver is called (INT 33h); releases and the
    // shift keys do not wait.  An event waits only once it is the first of
    // its lane, so a program that reads one key at a time gets one at a time.
    void setInputPacing(Nanos spacing, bool whenAsked);
    // The BIOS found its key buffer empty when a program read or sensed it.
    void noteKeyAsked();
    bool queueMouseMotion(int dx, int dy);
    bool queueMouseButton(int button, bool down);        // 0 left, 1 right, 2 middle
    bool queueKey(uint8_t scanCode, bool down);          // PC-98 make code, release = down false
    bool inputPending() const;
    InputCounts inputCounts() const;

    // ---- display state for the host ------------------------------------------
    int displayLines() const;                 // 400, 409, ... from the last SYNC
    bool graphicDisplayOn() const;
    // The text controller: the text screen shown, and its cursor as last
    // set (CSRFORM, CSRW): shown or not, the cell it stands on (its word
    // address) and its top and bottom lines within the cell.
    bool textDisplayOn() const;
    struct TextCursorState {
        bool shown;
        uint32_t cell;
        int top, bottom;
    };
    TextCursorState textCursor() const;
    const std::vector<GdcCommandRecord>& gdcCommands() const;  // last bytes of each command seen
    // 16-colour palette entry i as 4-bit green, red, blue.
    void paletteEntry(int i, uint8_t& g, uint8_t& r, uint8_t& b) const;
    // 8-colour palette: colour 0-7's 3-bit value (bit 2 green, bit 1 red, bit 0 blue).
    uint8_t digitalColour(int colour) const;
    bool sixteenColourMode() const;
    int shownPage() const;
    int writtenPage() const;

    // ---- the processor (program files) ------------------------------------------
    void setCpuModel(const CpuModel& m);
    const CpuModel& cpuModel() const;
    uint64_t guestInstructions() const;     // executed so far
    // Logs the next `count` guest instructions, INTs and port accesses as
    // lines to the sink (an empty sink stops it).
    void setGuestTrace(std::function<void(const std::string&)> sink, uint64_t count);
    // Where host code's calls into guest code push their frame while no
    // guest code is running.
    void setHostCallStack(FarPtr top);
    // Virtual time guest code called from host code (an interrupt handler)
    // may run before it is stopped as one that never returns; default 5 s.
    void setGuestCallLimit(Nanos limit);
    // Runs a program file's code from its first instruction; it ends only
    // by an exception (DOS's program end, or a GuestFault).
    void runProgram(const GuestStart& start);

    // ---- program contexts ------------------------------------------------------
    void pushContext(ProgramContext c);
    void popContext();
    const ProgramContext& context() const;
    // The context of the code that called the handler now running (the
    // program that made a DOS call, say); the current one when none.
    const ProgramContext& callerContext() const;

    // Devices and the board live behind this (platform/machine/board.*).
    struct Impl;
    Impl& impl();

private:
    std::unique_ptr<Impl> impl_;
};

// Makes a machine the one that platform/api.h calls reach on this thread,
// for the lifetime of the scope (scopes nest and restore the previous one).
class MachineScope {
public:
    explicit MachineScope(Machine& m);
    ~MachineScope();
    MachineScope(const MachineScope&) = delete;
    MachineScope& operator=(const MachineScope&) = delete;

private:
    Machine* previous_;
    Machine::Impl* previousBoard_;  // kept as it was: the previous machine may be gone by then
};

Machine* CurrentMachine();

}  // namespace pc98

// Host-side views of the current machine's memory, for tests and tools on the
// host (program code reaches far memory through the accessors only).
namespace sys {
// Host pointer to n bytes at a far address (null when they would leave memory).
void* hostPointer(FarPtr p, size_t n);
// The far address (normalised: offset below 16) of a host pointer into the
// machine's memory; null when p does not point there.
FarPtr farFromHost(const void* p);
}  // namespace sys
