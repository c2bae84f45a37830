// Arbitrary bytes as a program file on drive A:, loaded by DOS and run as
// real code for a short while.  The first byte picks the name (bit 0: an
// .EXE, else a .COM; the signature decides the format either way).  The
// code may do anything a program can, wreck DOS's memory included; the
// host must not crash or hang, nothing may appear outside drive A:, and a
// second program must still start or be refused cleanly.
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::Rig& rig = fuzz::Rig::Instance();
    pc98::System& system = rig.Boot();
    system.machine().setGuestCallLimit(20'000'000);
    system.setRunLimit(50'000'000);  // 50 ms: some 200,000 instructions
    const std::string name = (data[0] & 1) ? "FUZZ.EXE" : "FUZZ.COM";
    rig.WriteFile(name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    system.run("FUZZ");
    rig.ExpectConfined();
    // What the program left resident (vectors, handlers) meets the next one.
    system.machine().runFor(20'000'000);
    system.run("Z:NZMDEC");
    rig.ExpectConfined();
    return 0;
}
