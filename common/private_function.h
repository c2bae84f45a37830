// The code that selects the driver's private INT 33h functions (in AX, with
// the sub-function in BX).  The driver's presence answer echoes it in BX.
// Every program that calls the private functions uses this one constant.
#pragma once

#include <cstdint>

constexpr uint16_t kPrivateFunctionCode = 0x4E5A;  // "NZ"

// Private sub-functions (BX).
enum PrivateSubFunction : uint16_t {
    kPrivPresence = 0,
    kPrivVersion = 1,
    kPrivVisibility = 2,
    kPrivLastKey = 3,
    kPrivWorkArea = 4,
    kPrivForgetBackground = 5,
    kPrivSpecialFunction = 6,
    kPrivSetFrame = 9,
    kPrivRemove = 255,
};

// Special functions of sub-function 6 (CX), numbered as the utility's options.
enum SpecialFunction : uint16_t {
    kSpecialReadSwitches = 0,
    kSpecialAcceleration = 1,
    kSpecialWrapAround = 2,
    kSpecialReturning = 3,
    kSpecialKeyboard = 4,
    kSpecialLine409 = 5,
    kSpecialLoupe = 6,
    kSpecialCapabilities = 255,
};

// functionFlags bits.
enum FunctionFlag : uint16_t {
    kFlagAcceleration = 0x01,
    kFlagWrapAround = 0x02,
    kFlagReturning = 0x04,
    kFlagKeyboard = 0x08,
    kFlagLine409 = 0x10,
    kFlagLoupe = 0x20,
    kFlagShowOnly6 = 0x40,
    kFlagDiFF = 0x80,
};
