// The installed driver under any sequence of INT 33h calls with any
// registers, mixed with mouse motion, buttons, keys and time at any rate.
// A function that gives no result must hand back every register as it came;
// at the end the driver must leave with every vector and no block behind.
#include <cstdint>
#include <cstring>

#include "common/private_function.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/fuzz/fuzz_rig.h"

namespace {

// Functions with no result registers.
bool Silent(const Regs& r) {
    switch (r.ax) {
    case 1: case 2: case 4: case 7: case 8: case 0x0F: return true;
    case 0: case 3: case 5: case 6: case 9: case 0x0B: case 0x21: case kPrivateFunctionCode: return false;
    default: return true;  // not served
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Rig& rig = fuzz::Rig::Instance();
    pc98::System& sys = rig.Boot();
    rig.InstallDriver();
    pc98::Machine& m = sys.machine();
    pc98::MachineScope scope(m);
    fuzz::ByteReader in(data, size);
    for (int steps = 0; !in.done() && steps < 400; ++steps) {
        switch (in.u8() % 8) {
        case 0: case 1: case 2: {
            Regs r;
            r.ax = in.u16();
            // Mostly the functions that are served, so that their paths are reached.
            static const uint16_t kServed[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0B, 0x0F, 0x21, kPrivateFunctionCode};
            if (r.ax & 0x8000) r.ax = kServed[r.ax % (sizeof kServed / sizeof kServed[0])];
            r.bx = in.u16();
            static const uint16_t kSub[] = {kPrivPresence, kPrivVersion, kPrivVisibility, kPrivLastKey,
                                            kPrivWorkArea, kPrivForgetBackground, kPrivSpecialFunction, kPrivSetFrame};
            if (r.ax == kPrivateFunctionCode && (r.bx & 0x8000)) r.bx = kSub[r.bx % (sizeof kSub / sizeof kSub[0])];
            if (r.ax == kPrivateFunctionCode && r.bx == kPrivRemove) r.bx = kPrivPresence;
            r.cx = in.u16();
            r.dx = in.u16();
            r.si = in.u16();
            r.di = in.u16();
            r.bp = in.u16();
            r.es = in.u16();
            r.ds = in.u16();
            Regs out = r;
            m.softInterrupt(0x33, out);
            out.flags = r.flags;
            if (Silent(r) && std::memcmp(&out, &r, sizeof r) != 0)
                fuzz::Fail("INT 33h function " + std::to_string(r.ax) + " changed a register");
            break;
        }
        // Each operand read on its own line: the order of a call's
        // arguments differs between compilers, and a found input must
        // replay the same in every build.
        case 3: {
            int dx = int8_t(in.u8());
            dx *= in.u8() & 15;
            int dy = int8_t(in.u8());
            m.queueMouseMotion(dx, dy);
            break;
        }
        case 4: {
            int button = in.u8() % 3;
            m.queueMouseButton(button, in.u8() & 1);
            break;
        }
        case 5: {
            uint8_t code = in.u8();
            m.queueKey(code, in.u8() & 1);
            break;
        }
        case 6: m.out(0xBFDB, in.u8() & 3); break;  // the interrupt rate
        default: m.runFor(pc98::Nanos(in.u8()) * 1'000'000); break;
        }
    }
    m.runFor(200'000'000);
    rig.ExpectChainSound();
    rig.RemoveDriver();
    return 0;
}
