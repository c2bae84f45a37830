// The PC-9801 board: the chips, the memory and the wiring between them.
// Interrupt lines and plane addresses are named here once (ports in ports.h).
//
// Virtual-time costs of guest work (the only way time passes besides
// explicit waits):
//   port access (in/out)               1 us
//   software interrupt or far call     2 us
//   taking a hardware interrupt        2 us
//   memory access                      free
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/machine/bus_mouse.h"
#include "platform/machine/grcg.h"
#include "platform/machine/machine.h"
#include "platform/machine/pic8259.h"
#include "platform/machine/ports.h"
#include "platform/machine/ppi8255.h"
#include "platform/machine/upd7220.h"
#include "platform/machine/usart8251.h"
#include "platform/machine/video_registers.h"

namespace pc98 {

// The processor that runs program files' code on this board (cpu/cpu.h).
class Cpu;


namespace irq {
constexpr int kKeyboard = 1;     // master
constexpr int kVsync = 2;        // master
constexpr int kCascade = 7;      // master line the slave drives
constexpr int kMouse = 5;        // slave
}  // namespace irq

namespace plane {
constexpr uint32_t kBase[4] = {0xA8000, 0xB0000, 0xB8000, 0xE0000};
constexpr uint32_t kSize = 0x8000;
constexpr uint32_t kLowWindow = 0xA8000;    // A800h..BFFFh: planes 0-2
constexpr uint32_t kLowWindowEnd = 0xC0000;
}  // namespace plane

// Mouse interface at reset: mode word and port C (interrupt off).
constexpr uint8_t kMousePpiMode = 0x93;
constexpr uint8_t kMousePortCAtReset = 0xF0;
constexpr uint8_t kMouseInterruptOff = 0x10;

constexpr Nanos kNever = ~Nanos(0);
constexpr Nanos kPortCost = 1'000;
constexpr Nanos kSoftInterruptCost = 2'000;
constexpr Nanos kHardInterruptCost = 2'000;

struct Binding {
    Machine::HostHandler handler;
    uint16_t owner;
};

struct InputEvent {
    enum Kind : uint8_t { Motion, Button, Key } kind;
    int a;           // dx, button, scan code
    int b;           // dy, down
    uint64_t order;  // place among all events queued
    Nanos spacing;   // after the event before it
    bool whenAsked;  // held until the program asks its device (InputPacing)
    uint64_t askedMark;  // the device's asks when the event came first in its lane
};

// The events waiting for one device, in order, and since when the first of
// them has been held back (kNever: it is not).
struct InputLane {
    std::deque<InputEvent> events;
    Nanos heldSince = kNever;
};

// Motion delivered but not yet given to the mouse: the part of a move that
// its 8-bit counts cannot hold until the next latch takes them.
struct MotionCarry {
    static constexpr int kLimit = 65535;  // each way; more is dropped
    int x = 0, y = 0;
};

struct Machine::Impl {
    Impl();

    Machine* self = nullptr;   // the Machine this is the board of

    // ---- memory --------------------------------------------------------
    // Inline: ordinary memory below the plane windows, reads while the
    // charger is off, and writes to the window of planes 0-2, where pictures
    // are drawn; the rest out of line.  The block calls do for a run of
    // linear addresses exactly what a byte call per address would, counters
    // included, with memcpy wherever the charger is off.
    //
    // The array holds the page the CPU reaches (A6h); the other page waits
    // in `otherPage` and the two are exchanged when A6h changes, so that no
    // access pays for pages.  Plane 3 is there only in 16-colour mode: in 8
    // colours the charger leaves it alone and the inline paths send E000h's
    // addresses out of line (reads FFh, writes lost); it keeps its bytes.
    std::vector<uint8_t> mem;
    // Reads (writes) of addresses below these are plain bytes of the array,
    // as the charger's mode and the plane 3 window leave them.
    uint32_t directReadEnd = plane::kBase[3];
    uint32_t directWriteEnd = plane::kBase[3];
    uint8_t* planes[4];
    std::vector<uint8_t> otherPage;    // 4 planes of plane::kSize, plane 0 first
    uint8_t reachedPage = 0;
    uint32_t plane3Window = 0;                // bytes of the E000h window that the CPU reaches
    bool plane3Mapped() const { return plane3Window != 0; }
    void mapPlane3(bool on) {
        plane3Window = on ? plane::kSize : 0;
        grcg.setFourthPlane(on);
        directEndsChanged();
    }
    void directEndsChanged() {
        const uint32_t plainEnd = plane3Mapped() ? kMemorySize : plane::kBase[3];
        directReadEnd = !grcg.on() || grcg.readModifyWrite() ? plainEnd : plane::kLowWindow;
        directWriteEnd = !grcg.on() ? plainEnd : plane::kLowWindow;
    }
    void writeChargerMode(uint8_t v) {
        grcg.writeMode(v);
        directEndsChanged();
    }
    void reachPage(uint8_t page);
    // Plane i of the page shown (A4h).
    const uint8_t* shownPlane(int i) const;
    uint64_t planeWrites = 0;
    uint64_t tileWrites = 0;
    uint8_t read8(uint32_t linear) {
        if (linear < directReadEnd) return mem[linear];
        return readHigh(linear);
    }
    void write8(uint32_t linear, uint8_t v) {
        if (linear < plane::kLowWindow) {
            mem[linear] = v;
            return;
        }
        // A plane window (the offset within a plane comes out the same way
        // for both: the plane 3 window starts a whole number of planes up).
        if (linear < plane::kLowWindowEnd || linear - plane::kBase[3] < plane3Window) {
            ++planeWrites;
            if (grcg.on())
                chargedWrite((linear - plane::kLowWindow) & (plane::kSize - 1), v);
            else
                mem[linear] = v;
            return;
        }
        planeWrite(linear, v);
    }
    // A byte through the charger at `offset` of every plane.  The planes lie
    // at fixed places in the array, so one base reaches all four; all four
    // are read before any is written (they lie a multiple of 4 KiB apart,
    // and a read behind a write to the same low address bits waits for it).
    void chargedWrite(uint32_t offset, uint8_t v) { ChargedWrite(mem.data(), grcg, offset, v); }
    // The same with the array's start and the charger given: a loop over
    // many bytes passes copies of them, which the plane bytes cannot alias.
    static void ChargedWrite(uint8_t* base, const Grcg& g, uint32_t offset, uint8_t v) {
        uint8_t* const b = base + offset;
        using plane::kBase;
        const uint32_t w = g.replacesAll(v) ? g.tileWord()
                                            : g.written(grcg_word::Of(b[kBase[0]], b[kBase[1]], b[kBase[2]], b[kBase[3]]), v);
        b[kBase[0]] = uint8_t(w);
        b[kBase[1]] = uint8_t(w >> 8);
        b[kBase[2]] = uint8_t(w >> 16);
        b[kBase[3]] = uint8_t(w >> 24);
    }
    uint8_t readHigh(uint32_t linear);
    uint8_t planeRead(uint32_t linear);
    void planeWrite(uint32_t linear, uint8_t v);
    void readBlock(uint32_t linear, uint8_t* dst, size_t n);
    void writeBlock(uint32_t linear, const uint8_t* src, size_t n);
    void fillBlock(uint32_t linear, uint8_t v, size_t n);
    // Copies n bytes from one run of linear addresses to another as a
    // forward byte loop does; false (nothing done) where that needs the
    // charger or differs from memmove, and the caller goes byte by byte.
    bool moveBlock(uint32_t dst, uint32_t src, size_t n);

    // ---- chips -----------------------------------------------------------
    Pic8259 master, slave;
    Ppi8255 mousePpi;
    BusMouse mouse;
    Usart8251 keyboard;
    Grcg grcg;
    Upd7220 gdc, textGdc;
    VideoRegisters video;
    std::vector<GdcCommandRecord> gdcRecords;
    size_t gdcCurrentRecord = SIZE_MAX;

    // ---- ports -----------------------------------------------------------
    bool trace = false;
    // The charger's ports as portWrite answers them inline; while tracing,
    // a number no port has, so that every access goes through out().
    uint32_t inlineTilePort = port::kGrcgTile;
    uint32_t inlineModePort = port::kGrcgMode;
    void setTrace(bool on) {
        trace = on;
        inlineTilePort = on ? 0x10000 : port::kGrcgTile;
        inlineModePort = on ? 0x10000 : port::kGrcgMode;
    }
    std::vector<PortAccess> log;
    std::map<std::pair<uint16_t, bool>, UnmodelledAccess> unmodelled;
    std::function<void(const std::string&)> noteSink;
    uint8_t in(uint16_t p);
    // A port access with its cost, as programs make them.  The charger's two
    // ports, written for every byte of a picture, are answered inline; every
    // other port (and any traced access) goes through in() and out().
    void portWrite(uint16_t p, uint8_t v) {
        if (p == inlineTilePort) {
            grcg.writeTile(v);
            ++tileWrites;
            return charge(kPortCost);
        }
        if (p == inlineModePort) {
            writeChargerMode(v);
            return charge(kPortCost);
        }
        outAndCharge(p, v);
    }
    uint8_t portRead(uint16_t p) { return inAndCharge(p); }
    void outAndCharge(uint16_t p, uint8_t v);
    uint8_t inAndCharge(uint16_t p);
    void out(uint16_t p, uint8_t v);
    void note(uint16_t p, bool write, uint8_t value, const char* what);
    void gdcCommand(uint8_t v);
    void gdcParam(uint8_t v);

    // ---- interrupts --------------------------------------------------------
    std::unordered_map<uint32_t, std::shared_ptr<Binding>> bindings;
    std::vector<ProgramContext> contexts;
    uint64_t softCounts[256] = {};
    bool interruptFlag = true;
    int dispatchDepth = 0;     // handlers running, outermost first
    Machine::InterruptObserver interruptObserver;
    void syncCascade() { master.setLevel(irq::kCascade, slave.pendingLine() >= 0); }
    // Ends an interrupt left without its IRET at its controllers (a
    // slaveLine of -1: the master's line only), so that its line and every
    // lower one are not blocked behind it.
    void endInService(int masterLine, int slaveLine) {
        master.writeCommand(uint8_t(0x60 | masterLine));
        if (slaveLine >= 0) slave.writeCommand(uint8_t(0x60 | slaveLine));
        syncCascade();
    }
    // Acknowledges the request the controllers pass on and says which lines
    // went into service (-1: none); returns its vector, -1 when none.
    int acknowledge(int& masterLine, int& slaveLine);
    void deliverPending();
    // Runs the handler of an acknowledged hardware interrupt with a frame of
    // its own, from host code, told to the observer before and after; one
    // that leaves without its IRET is ended at the controllers.
    void serveInterrupt(uint8_t v, int masterLine, int slaveLine);
    // Runs what is at `target`: the bound host handler, guest code, or
    // nothing where neither is (a bare IRET).
    void runAt(FarPtr target, Regs& r);
    std::unique_ptr<Cpu> cpu;
    FarPtr vector(uint8_t n) const;

    // ---- time and events ---------------------------------------------------
    Nanos now = 0;
    Nanos nextEvent = kNever;
    uint8_t mouseRate = 0;        // BFDBh: 120 Hz >> rate
    Nanos mouseEpoch = 0;         // tick k of the current rate falls at epoch + k * period
    uint64_t mouseTickIndex = 1;
    Nanos nextMouseTick = 0;
    Nanos nextVsyncIrq = kNever;  // armed by a write to the vsync-clear port
    InputLane keyInput, mouseInput;
    MotionCarry motionCarry;
    uint64_t inputOrder = 0;
    Nanos nextInput = kNever;
    Nanos lastInput = 0;
    bool anyInputYet = false;
    Nanos inputSpacing = 10'000'000;  // of events queued from now on
    bool inputWhenAsked = false;
    uint64_t keyAsks = 0;             // the BIOS found its key buffer empty
    InputCounts inputCounts;
    std::map<std::pair<Nanos, uint64_t>, std::function<void()>> scheduled;
    uint64_t scheduleSeq = 0;

    bool mouseTimerEnabled() const { return !(mousePpi.portCLatch() & kMouseInterruptOff); }
    Nanos mouseTickTime(uint64_t k) const;
    void setMouseRate(uint8_t rate);
    void catchUpMouseTimer();
    void recomputeNext();
    // Nothing is delivered unless the master passes a request on, and it
    // passes none while no unmasked line is requested.
    void charge(Nanos cost) {
        now += cost;
        if (now >= nextEvent || (interruptFlag && requestWaiting())) settle();
    }
    // What charge() does once something is due or waiting: out of line, so
    // that the common case stays a few instructions.
    void settle();
    bool requestWaiting() const {
        const Pic8259::State& s = master.state();
        return (s.irr & ~s.imr) != 0;
    }
    void processDue();
    // platform/machine/input.cpp
    void processInput();
    bool heldBack(const InputEvent& e) const;
    uint64_t asksOf(const InputEvent& e) const;  // how often its device was asked
    bool deliverFrom(InputLane& lane);
    bool queueInput(InputLane& lane, InputEvent e);
    // Gives the mouse as much of the carried motion as its counts take.
    void handOverMotion();
    size_t inputWaiting() const { return keyInput.events.size() + mouseInput.events.size(); }
};

// The board of the machine current on this thread (MachineScope), or null.
// Kept here, not behind a call, so that every program-facing call reads it
// once and goes straight to the board.
extern thread_local constinit Machine::Impl* tCurrentBoard;

}  // namespace pc98
