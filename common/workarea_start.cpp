/*
 * Builds the driver's start state: FillWorkAreaStartValues clears the whole record, then writes
 * the start values over it from the constants here.
 */
#include "common/workarea.h"
#include "platform/startup_only.h"

namespace {

NZ_STARTUP_DATA constexpr uint16_t kSync400Start[kSyncParameterCount] = {0, 0, 1, 1, 38, 3, 4, 3, 8, 7, 25, 400, 40, 0, 0, 0, 400, 0, 0};
// Differs from the 400-line table only in VBP, LF and SL1. The nine extra lines come out of VBP,
// so VS + VFP + VBP + LF stays 440 in both.
NZ_STARTUP_DATA constexpr uint16_t kSync409Start[kSyncParameterCount] = {0, 0, 1, 1, 38, 3, 4, 3, 8, 7, 16, 409, 40, 0, 0, 0, 409, 0, 0};
NZ_STARTUP_DATA constexpr uint8_t kKeyCodesStart[kKeyCodeCount] = {0x3A, 0x3D, 0x3B, 0x3C, 0x29, 0x2A, 0x2B};
NZ_STARTUP_DATA constexpr uint16_t kModeKeysStart[kModeKeyCount] = {0x52, 0x53, 0x54, 0x55, 0x56};
NZ_STARTUP_DATA constexpr char kSignature[] = "NEZMO";
NZ_STARTUP_DATA constexpr char kCredit[] = "by T,K with Kobaru";

NZ_STARTUP_CODE void CopyText(char* dst, int size, const char* text) {
    // Text that fills the field gets no terminator; shorter text is padded, so "NEZMO" in 8 bytes
    // ends in three NULs.
    int i = 0;
    for (; text[i] != 0 && i < size; ++i) dst[i] = text[i];
    for (; i < size; ++i) dst[i] = 0;
}

}  // namespace

// Only the start of a program fills them.
NZ_STARTUP_CODE void FillWorkAreaStartValues(WorkArea& w) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&w);
    // Fields not set below, such as minX, minY, the far pointers and the flags, rely on this for
    // their zero.
    for (unsigned i = 0; i < sizeof(WorkArea); ++i) bytes[i] = 0;
    CopyText(w.signature, sizeof w.signature, kSignature);
    CopyText(w.credit, sizeof w.credit, kCredit);
    w.version = 4;
    w.versionLetter = 'G';
    w.pointerX = 320;
    w.pointerY = 200;
    w.maxX = 639;
    w.maxY = 399;
    w.drawnX = 320;
    w.drawnY = 200;
    w.homeX = 320;
    w.homeY = 200;
    w.mickeyRatioX = 8;
    w.mickeyRatioY = 8;
    w.keyStep = 2;
    // Bit 3 is kFlagKeyboard, the one function on at the start; the mask 3Fh covers
    // kFlagAcceleration to kFlagLoupe.
    w.functionFlags = 8;
    w.functionMask = 0x3F;
    w.returnDelay = 500;
    w.accelDivisor = 5;
    w.interruptRate = 1;
    for (int i = 0; i < kKeyCodeCount; ++i) w.keyCodes[i] = kKeyCodesStart[i];
    w.shiftMask = 0x09;
    for (int i = 0; i < kSyncParameterCount; ++i) {
        w.sync400[i] = kSync400Start[i];
        w.sync409[i] = kSync409Start[i];
    }
    for (int i = 0; i < kModeKeyCount; ++i) w.modeKeys[i] = kModeKeysStart[i];
    w.clockInterval = 6000;
    w.reservedF7 = 6000;
    w.indicatorColours[0] = 7;
    w.indicatorColours[1] = 0;
}
