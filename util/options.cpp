// Options 1, 2, D, G, I, S, V and Z: direct settings of the driver.
#include "common/console_screen.h"
#include "common/cursor_frame.h"
#include "common/private_function.h"
#include "common/dos_calls.h"
#include "common/gdc_sync.h"
#include "util/nzmut.h"

namespace {

// Handlers for the directly set options. Each takes the whole argument text, with the option
// character at arg[1] and its parameters from arg[2] on. Settings go into the driver's WorkArea,
// and where a handler also calls ResetDriver, the stores come first. S and Z report the current
// value when no usable parameter follows. OptionI undoes the others' work from fixed defaults and
// the copy in Nzmut().startup, then gives memory blocks back to DOS.
constexpr const char* kRateTexts[] = {"120", " 60", " 30", " 15"};

bool IsSign(char c) { return c == '+' || c == '-'; }

}  // namespace

// The cursor is off the screen while it is set up: a cursor shown on the
// screen as it was (8 colours, say) would later put back what it saved from
// that screen into the new one.  Hide, set up, then the two shows give the
// count one show would give, and the picture is drawn on the new screen.
int OptionShowHide(const char* arg) {
    const bool show = arg[1] == '1';
    ShowMouseCursor(false);
    InitGraphicScreen();
    SetGraphicDisplayEnable(true);
    if (show) {
        ShowMouseCursor(true);
        ShowMouseCursor(true);
    }
    return 0;
}

int OptionD(const char* arg) {
    // Without a sign nothing is stored and the driver is not reset.
    if (!IsSign(arg[2])) return 0;
    WorkSet8(WORK_FIELD(utilityBytes) + 0, arg[2] == '+' ? 1 : 0);
    // Each character is read only after the one before it matched, so a short argument ends at its
    // terminator. "D+2-" stores 1 in byte 0, 2 in byte 2 and 0 in byte 1.
    if (arg[3] >= '0' && arg[3] <= '2') {
        WorkSet8(WORK_FIELD(utilityBytes) + 2, uint8_t(arg[3] - '0'));
        if (IsSign(arg[4])) WorkSet8(WORK_FIELD(utilityBytes) + 1, arg[4] == '+' ? 1 : 0);
    }
    ResetDriver();
    return 0;
}

int OptionG(const char*) {
    rt::printf("登録カーソル形状の取得\n");
    FarPtr shape = WorkGetFar(WORK_FIELD(registeredShape));
    for (uint16_t i = 0; i < kStandardShapeBytes; ++i) {
        rt::printf("0x%x,", unsigned(sys::peek8(shape + i)));
        if (i % 8 == 7) rt::printf("\n");
    }
    // Two signed words follow directly after the shape bytes; the int16_t cast makes 0xFFFF print
    // as -1.
    for (uint16_t i = 0; i < 2; ++i)
        rt::printf("%d,\n", int(int16_t(sys::peek16(shape + uint16_t(kStandardShapeBytes + 2 * i)))));
    return 0;
}

// Back to start-up values.  The driver is switched away from the blocks
// (400-line display, built-in cursor after the reset) before they are
// freed, so it never draws from a freed block.
int OptionI(const char*) {
    const WorkArea& start = Nzmut().startup;
    // The flags and segments must be read now, because the stores below overwrite them and the
    // frees at the end still need them.
    bool line409Held = WorkGet8(WORK_FIELD(line409Blocks)) != 0;
    uint16_t fontSegment = WorkGetFar(WORK_FIELD(fontBuffer)).seg;
    uint16_t lineSegment = WorkGetFar(WORK_FIELD(lineBuffer)).seg;
    bool cursorHeld = WorkGet16(WORK_FIELD(cursorBlockOwned)) != 0;
    uint16_t cursorSegment = WorkGetFar(WORK_FIELD(userFrame)).seg;

    // Without its blocks mode key 5 must not switch the display.
    SetFunctionFlag(kFlagLine409, false);
    if (line409Held && WorkGet8(WORK_FIELD(line409Active)) != 0) DriverLeaveLine409();
    WorkSet8(WORK_FIELD(line409Blocks), 0);
    WorkSet16(WORK_FIELD(cursorBlockOwned), 0);
    WorkSetFar(WORK_FIELD(userFrame), WorkGetFar(WORK_FIELD(defaultFrame)));
    WorkSetFar(WORK_FIELD(fontBuffer), FarPtr{});
    WorkSetFar(WORK_FIELD(lineBuffer), FarPtr{});

    WorkSet8(WORK_FIELD(interruptRate), 1);
    WorkSet8(WORK_FIELD(reserved74), 0);
    WorkSet16(WORK_FIELD(frameTick), 0);
    WorkSet16(WORK_FIELD(mickeyRatioX), 8);
    WorkSet16(WORK_FIELD(mickeyRatioY), 8);
    // From here the values come from the start-up copy, not from constants.
    WorkSet16(WORK_FIELD(keyStep), start.keyStep);
    WorkSet16(WORK_FIELD(returnDelay), start.returnDelay);
    sys::copyToFar(WorkAt(WORK_FIELD(keyCodes)), start.keyCodes, sizeof start.keyCodes);
    WorkSet8(WORK_FIELD(shiftMask), start.shiftMask);
    sys::copyToFar(WorkAt(WORK_FIELD(modeKeys)), start.modeKeys, sizeof start.modeKeys);
    sys::copyToFar(WorkAt(WORK_FIELD(indicatorColours)), start.indicatorColours, sizeof start.indicatorColours);
    sys::copyToFar(WorkAt(WORK_FIELD(sync400)), start.sync400, sizeof start.sync400);
    sys::copyToFar(WorkAt(WORK_FIELD(sync409)), start.sync409, sizeof start.sync409);

    DriverLeaveLine409();
    ResetDriver();

    // Tests the saved flag, since the one in the WorkArea is already 0. One flag covers both
    // blocks.
    if (line409Held) {
        DosFreeBlock(fontSegment);
        DosFreeBlock(lineSegment);
    }
    if (cursorHeld) DosFreeBlock(cursorSegment);
    return 0;
}

int OptionS(const char* arg) {
    if (IsSign(arg[2])) {
        WorkSet8(WORK_FIELD(swapButtons), arg[2] == '+' ? 1 : 0);
        ResetDriver();
    } else if (WorkGet8(WORK_FIELD(swapButtons)) != 0) {
        rt::printf("左右のボタンが入替えられてます.\n");
    } else {
        rt::printf("左右のボタンが入替えられてません.\n");
    }
    return 0;
}

int OptionZ(const char* arg) {
    if (arg[2] >= '0' && arg[2] <= '3') {
        WorkSet8(WORK_FIELD(interruptRate), uint8_t(arg[2] - '0'));
        ResetDriver();
        return 0;
    }
    uint8_t rate = WorkGet8(WORK_FIELD(interruptRate));
    // The stored value is an index, so 2 prints " 30"; the bound keeps a value of 4 or more from
    // reading past the table.
    rt::printf("現在の割り込み周波数[%sHz].\n", rate < 4 ? kRateTexts[rate] : "  ?");
    return 0;
}

int OptionV(const char* arg) {
    switch (arg[2]) {
        case 'D':
        case 'd': return ReadSyncFile(WorkAt(WORK_FIELD(sync400)), arg + 3);
        case '4': return ReadSyncFile(WorkAt(WORK_FIELD(sync409)), arg + 3);
        case 'M':
        case 'm': RunSyncEditor(arg + 3); return 0;
        default: return 0;
    }
}
