// A program file run by the runner as a person's script would run it, then
// met by what comes after it: keys, the mouse interrupt, time passing and a
// second run of itself.  What it leaves resident (a handler that never
// returns, one that chains to itself, a stack it wrecks) and how deep it
// starts itself must end in a report, never in a host crash or a hang,
// and nothing may appear outside drive A: (the program may wreck DOS's
// memory, as a real one can).
// The first byte picks the name (bit 0: FUZZ.EXE, else FUZZ.COM); the
// rest is the file.
#include <cstdint>
#include <sstream>
#include <string>

#include "host/runner/runner.h"
#include "host/runner/script.h"
#include "host/runner/suite.h"
#include "tests/fuzz/fuzz_rig.h"

namespace {

// What follows the program: its interrupts are met with the run of the
// machine's own devices, then it runs again over what it left.
const char* const kScript[] = {
    "FUZZ", ".key 3A", ".out 7FDF 08", ".wait 3", "FUZZ", ".key 1E", ".wait 3", "Z:NZMDEC",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::Rig& rig = fuzz::Rig::Instance();
    rig.ClearDrive();
    rig.WriteFile((data[0] & 1) ? "FUZZ.EXE" : "FUZZ.COM",
                  std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    std::ostringstream out, err;
    host::RunnerOptions options;
    options.settings.driveDir = rig.Drive();
    options.registerPrograms = RegisterSuite;
    options.runLimitSeconds = 1;
    host::Runner runner(options, out, err);
    // Short bounds: some 200,000 instructions a program, 80,000 a handler.
    runner.system().setRunLimit(50'000'000);
    runner.machine().setGuestCallLimit(20'000'000);
    for (const char* line : kScript) {
        host::ParseResult p = host::ParseLine(line);
        if (!p.ok) fuzz::Fail(std::string("the harness's own line is malformed: ") + line);
        std::string why;
        if (runner.execute(p.directive, &why) == host::Outcome::Quit) break;
        rig.ExpectConfined();
    }
    return 0;
}
