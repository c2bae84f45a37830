// DOS error codes, as INT 21h returns them in AX with the carry set.
#pragma once

#include <cstdint>

namespace dos {

enum DosError : uint16_t {
    kOk = 0,
    kErrInvalidFunction = 1,
    kErrFileNotFound = 2,
    kErrPathNotFound = 3,
    kErrTooManyFiles = 4,
    kErrAccessDenied = 5,
    kErrInvalidHandle = 6,
    kErrArenaTrashed = 7,
    kErrNoMemory = 8,
    kErrInvalidBlock = 9,
    kErrInvalidAccess = 12,
    kErrCurrentFolder = 0x10,  // attempt to remove the current directory
    kErrNotSameDevice = 0x11,
    kErrNoMoreFiles = 0x12,
};

}  // namespace dos
