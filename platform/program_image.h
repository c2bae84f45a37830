// What a program on drive A: is to DOS: a name, an entry and the size of its
// own near data.  Each program library defines one of these; host/ puts them
// on the drive.  Kept free of machine headers so programs may include it.
#pragma once

#include <cstdint>

namespace pc98 {

struct ProgramImage {
    const char* name;          // file name without extension, e.g. "NEZMO"; matched without case
    void (*start)();           // the program's entry; it runs with the program current
    uint32_t nearDataSize;     // bytes of the program's own near data (sys::ProgramData)
};

}  // namespace pc98
