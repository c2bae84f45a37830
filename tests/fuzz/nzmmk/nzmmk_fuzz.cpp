// The set compiler on any script, pictures and comment.  The input is cut
// at kSeparator: the script (X.NZS), then the files P0.CUR, P1.CUR, ... and,
// when there are at least two further parts, the last one as X.CMT.  A set
// the compiler reports as made must come apart again with the decompiler.
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/fuzz/fuzz_rig.h"

namespace fs = std::filesystem;

namespace {

// A Shift-JIS lead byte right before the extension's dot: the programs read
// the two as one character, so such a name cannot be given back to them.
bool DotAfterLeadByte(const std::string& name) {
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        uint8_t c = uint8_t(name[i]);
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead && name[i + 1] == '.') return true;
        if (lead) ++i;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts = fuzz::SplitParts(data, size);
    fuzz::Rig& rig = fuzz::Rig::Instance();
    rig.Boot();
    rig.WriteFile("X.NZS", parts[0]);
    size_t pictures = parts.size() - 1;
    if (parts.size() >= 3) {
        rig.WriteFile("X.CMT", parts.back());
        --pictures;
    }
    for (size_t i = 0; i < pictures; ++i) rig.WriteFile("P" + std::to_string(i) + ".CUR", parts[1 + i]);
    if (rig.Run("NZMMK X.NZS") != 0) return 0;
    // The set's name comes from the script; take whichever .NZM appeared.
    for (const auto& e : fs::directory_iterator(rig.Drive())) {
        std::string name = e.path().filename().string();
        if (name.size() > 4 && name.substr(name.size() - 4) == ".NZM" && name.size() <= 12 &&
            name.find(' ') == std::string::npos && !DotAfterLeadByte(name)) {
            if (rig.Run("NZMDEC " + name) != 0)
                fuzz::Fail("a compiled set " + name + " does not decompile: " + rig.output());
            break;
        }
    }
    return 0;
}
