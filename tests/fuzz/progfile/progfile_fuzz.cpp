// Arbitrary bytes as a program file on drive A:, loaded by DOS and run as
// real code for a short while.  The first byte picks the name (bit 0: an
// .EXE, else a .COM; the signature decides the format either way) and, with
// bit 1, a .COM whose code runs across the end of its segment: a stub puts
// all but the first 16 bytes at CS:0000 (over the program segment prefix)
// and jumps to the first 16, which lie at CS:FFF0.  The
// code may do anything a program can, wreck DOS's memory included; the
// host must not crash or hang, nothing may appear outside drive A:, and a
// second program must still start or be refused cleanly.
#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_rig.h"

namespace {

// MOV SI, tail; XOR DI, DI; MOV CX, n; CLD; REP MOVSB; JMP FFF0h.
std::string AcrossTheSegmentEnd(const std::string& code) {
    constexpr size_t kStub = 14, kHead = 16, kTailMax = 256;
    const std::string head = code.substr(0, std::min(code.size(), kHead));
    const std::string tail = code.size() > kHead ? code.substr(kHead, kTailMax) : "";
    const uint16_t from = uint16_t(0x100 + kStub), n = uint16_t(tail.size());
    const uint16_t jump = uint16_t(0xFFF0 - (0x100 + kStub));
    std::string file = {char(0xBE), char(from & 0xFF), char(from >> 8), char(0x31), char(0xFF),
                        char(0xB9), char(n & 0xFF), char(n >> 8), char(0xFC), char(0xF3), char(0xA4),
                        char(0xE9), char(jump & 0xFF), char(jump >> 8)};
    file += tail;
    file.resize(0xFFF0 - 0x100, '\0');
    return file + head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::Rig& rig = fuzz::Rig::Instance();
    pc98::System& system = rig.Boot();
    system.machine().setGuestCallLimit(20'000'000);
    system.setRunLimit(50'000'000);  // 50 ms: some 200,000 instructions
    const std::string name = (data[0] & 1) ? "FUZZ.EXE" : "FUZZ.COM";
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 3) == 2) bytes = AcrossTheSegmentEnd(bytes);
    rig.WriteFile(name, bytes);
    // A resident handler's fault met outside any program (a wait, DOS's
    // own output between programs) is the runner's to report, as it does,
    // and the machine goes on.
    auto outsidePrograms = [&system](auto&& step) {
        try {
            step();
        } catch (const pc98::GuestFault&) {
            system.machine().setInterruptFlagDeferred(true);
        }
    };
    outsidePrograms([&] { system.run("FUZZ"); });
    rig.ExpectConfined();
    // What the program left resident (vectors, handlers) meets the next one.
    outsidePrograms([&] { system.machine().runFor(20'000'000); });
    outsidePrograms([&] { system.run("Z:NZMDEC"); });
    rig.ExpectConfined();
    return 0;
}
