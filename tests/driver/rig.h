// The driver installed on a bare machine: its data in segment 1000h, a small
// stand-in for the DOS calls installation makes (vectors, string output,
// freeing blocks), and helpers to feed the mouse and call INT 33h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/cursor_frame.h"
#include "common/private_function.h"
#include "common/workarea.h"
#include "driver/driver.h"
#include "driver/driver_data.h"
#include "platform/machine/machine.h"

namespace nezmo::test {

constexpr uint16_t kDriverSegment = 0x1000;
constexpr int kPlaneBytes = 0x8000;

struct Planes {
    std::vector<uint8_t> p[4];
    friend bool operator==(const Planes& a, const Planes& b) {
        for (int i = 0; i < 4; ++i)
            if (a.p[i] != b.p[i]) return false;
        return true;
    }
};

class DriverRig {
public:
    // `previousKeyboard` stands in for the handler INT 09h had before;
    // `tracePorts` logs port accesses from before the installation on.
    explicit DriverRig(pc98::Machine::HostHandler previousKeyboard = {}, bool tracePorts = false);
    ~DriverRig();

    pc98::Machine m;
    WorkArea& work() { return Data().work; }
    DriverData& data() { return Data(); }

    Regs call(Regs r);                       // INT 33h
    Regs callPrivate(uint16_t sub, uint16_t cx = 0, uint16_t dx = 0, uint16_t di = 0, uint16_t si = 0);
    void interrupt(int times = 1);           // the mouse interrupt, as INT 15h
    void move(int dx, int dy);               // counts into the bus mouse
    void button(int which, bool down);

    Planes planes() const;
    void fillPattern();                      // a pattern in all four planes
    // Places frames at 3000h:0000h and returns their address.
    FarPtr putFrames(const std::vector<CursorFrame>& frames);

    std::string printed;                     // DOS function 09h output
    std::vector<uint16_t> freed;             // segments given to DOS 49h
    struct DosCall {
        uint16_t ax;
        size_t portsBefore;                  // port log entries made before the call
    };
    std::vector<DosCall> dosCalls;           // every DOS call, in order

private:
    pc98::MachineScope scope_;
};

// What the screen must look like with `image` drawn at (left, top) over `under`:
// every opaque pixel on the screen (lines 0-399) takes the picture's colour.
Planes Reference(const Planes& under, const CursorImage& image, int left, int top);

CursorFrame ArrowFrame();
CursorFrame SolidFrame(uint8_t colour, int16_t delay = 0, int16_t next = 0);

}  // namespace nezmo::test
