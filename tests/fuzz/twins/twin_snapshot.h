// What one run of a command line leaves behind, in a form that two builds
// of the same program must agree on: the console bytes, the exit code, the
// files on the drive, the memory chain, the screen, the BIOS bytes programs
// keep and (with the driver resident) its WorkArea.  Addresses are written as the block they point into, because
// the two builds' program blocks differ in size and so everything after
// them moves.
#pragma once

#include <map>
#include <string>

#include "platform/dos/system.h"

namespace fuzz {

struct TwinSnapshot {
    std::string console;
    int exitCode = 0;
    std::map<std::string, std::string> files;  // drive A:, name -> bytes
    std::string chain;                         // one line per block
    std::string workArea;                      // one line per field; "" without the driver
    std::string planes;                        // the four graphic planes as shown, raw
    std::string display;                       // text screen and attributes, palette, page, odd port accesses
    std::string bios;                          // display-mode, shift and key-state bytes
};

// The name the driver's resident block carries.
inline const std::string kDriverBlockName = "NEZMO04G";

// `polled` says the command polled the driver for as
// long as it waited: the driver reads the calendar every so many calls, and
// a real program makes fewer calls in the same virtual time, so the reading
// is left out.
TwinSnapshot TakeSnapshot(pc98::System& s, const std::string& driveDir, const std::string& console,
                          int exitCode, bool polled);

// "" when the two agree; else what differs first, both sides shown.
std::string CompareSnapshots(const TwinSnapshot& real, const TwinSnapshot& host);

}  // namespace fuzz
