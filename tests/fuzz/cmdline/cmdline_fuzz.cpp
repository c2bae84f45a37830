// The command lines of the five programs.  The first byte picks the
// program and whether the driver is resident first; the rest, cut to what
// a DOS command tail holds, is the tail.  A few files are on the drive for
// the tails that name them.
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_rig.h"

namespace {

const char* const kPrograms[] = {"NEZMO", "NZMUT", "NCG", "NZMMK", "NZMDEC"};

std::string Picture() {
    std::string p(256, '\0');
    for (int i = 0; i < 256; ++i) p[i] = char(i % 17 == 16 ? 0xFF : i % 16);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t pick = data[0];
    std::string tail(reinterpret_cast<const char*>(data + 1), size - 1);
    if (tail.size() > 126) tail.resize(126);
    for (char& c : tail)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';

    fuzz::Rig& rig = fuzz::Rig::Instance();
    rig.Boot();
    rig.WriteFile("A.NZS", "VER=01\r\nN=2\r\nCUR(0)=A.CUR\r\nCUR(1)=A.CUR\r\nNEXT(1)=-1\r\n");
    rig.WriteFile("A.CUR", Picture());
    rig.WriteFile("A.SNC", "0,0,1,1,38,3,4,3,8,7,16,409,40,0,0,0,409,0,0\r\n");
    int program = (pick & 0x7F) % 5;
    bool resident = (pick & 0x80) != 0;
    if (resident) rig.InstallDriver();
    std::string line = std::string(kPrograms[program]) + (tail.empty() ? "" : " " + tail);
    if (program == 2) {
        rig.QueueClicks();
        rig.Run(line, {0, 1, 255});
    }
    else if (program == 0)
        rig.Run(line, {0, 1});
    else
        rig.Run(line);
    // Whatever the line did, the driver (if it is still there) must leave cleanly.
    for (const pc98::McbInfo& b : rig.system().memoryChain())
        if (b.name == "NEZMO04G") {
            if (resident) rig.RemoveDriver();
            else rig.Run(fuzz::kRemoveBuiltinDriver, {0});
            break;
        }
    return 0;
}
