// Options M1-M6 (special functions) and MK4/MK5 (mode keys).  Every check
// comes before any store, so a refused option leaves the driver as it was.
#include "common/line409_start.h"
#include "common/private_function.h"
#include "common/dos_calls.h"
#include "util/nzmut.h"

namespace {

// Switches, adjusts or reports the special functions, and assigns the mode keys. OptionM picks the
// handler from arg[2] and prints the function's name; the handler then reads arg[3], where '+'
// turns on, '-' turns off and other characters only report. State lives in the driver, reached
// through WorkArea fields, function flags and private calls. A result of 1 means the request was
// refused. The 409-line mode also owns two DOS blocks, which can outlast switching it off.
constexpr const char* kFunctionNames[] = {
    "加速装置", "上下左右ループ移動", "帰ってくるカーソル", "キーボードで移動", "４０９ＬＩＮＥモードォ！", "目が(MEGA)ルーペ",
};
constexpr char kOn[] = " >ON\n";
constexpr char kOff[] = " >OFF\n";

void Report(bool on) { rt::printf("%s", on ? kOn : kOff); }

// Both ends are included. A string terminator lies outside the digit ranges used here, so a
// missing digit simply fails the test.
bool DigitIn(char c, char low, char high) { return c >= low && c <= high; }

long Held(long v, long low, long high) { return v < low ? low : v > high ? high : v; }

void PrintSpeed() { rt::printf("speed>%d\n", int(WorkGet16(WORK_FIELD(accelDivisor)))); }

int Acceleration(const char* arg) {
    if (arg[3] == '+') {
        // Only 1 to 9 is taken, so a divisor of 0 cannot be stored here; without such a digit the
        // old speed stays.
        if (DigitIn(arg[4], '1', '9')) WorkSet16(WORK_FIELD(accelDivisor), uint16_t(arg[4] - '0'));
        SetFunctionFlag(kFlagAcceleration, true);
        Report(true);
        PrintSpeed();
    } else if (arg[3] == '-') {
        SetFunctionFlag(kFlagAcceleration, false);
        Report(false);
    } else {
        Report(FunctionFlag(kFlagAcceleration));
        PrintSpeed();
    }
    return 0;
}

// M2 and M4 share the on / off / report pattern; M4+ also takes a step.
int SimpleSwitch(const char* arg, uint16_t bit) {
    if (arg[3] == '+') {
        // The digit counts for the keyboard function only: "M4+5" stores step 5, "M2+5" just turns
        // wrap-around on.
        if (bit == kFlagKeyboard && DigitIn(arg[4], '1', '9'))
            WorkSet16(WORK_FIELD(keyStep), uint16_t(arg[4] - '0'));
        SetFunctionFlag(bit, true);
        Report(true);
    } else if (arg[3] == '-') {
        SetFunctionFlag(bit, false);
        Report(false);
    } else {
        Report(FunctionFlag(bit));
    }
    return 0;
}

int Returning(const char* arg) {
    if (arg[3] == '+') {
        // With no digit after the '+', the function is turned on and the point and time already
        // set are kept.
        if (DigitIn(arg[4], '0', '9')) {
            // Read wide and held to what the fields hold, so that a number
            // past 16 bits does not wrap round to an unrelated value; the
            // driver brings the point into the pointer range.
            long x = 0, y = 0, t = 0;
            // All three numbers are required: "M3+100,50" converts two and returns before the
            // driver is touched.
            if (rt::sscanf(arg + 4, "%ld,%ld,%ld", &x, &y, &t) != 3) {
                rt::printf("オプションが足りません\n");
                return 1;
            }
            // Coordinates travel as 16-bit patterns: y = -5 is passed as 65531, and x = 40000 is
            // first held to 32767.
            CallPrivate(kPrivSpecialFunction, kSpecialReturning, 2, uint16_t(Held(x, -32768, 32767)),
                        uint16_t(Held(y, -32768, 32767)));
            CallPrivate(kPrivSpecialFunction, kSpecialReturning, 4, uint16_t(Held(t, 0, 65535)));
        }
        SetFunctionFlag(kFlagReturning, true);
        Report(true);
    } else if (arg[3] == '-') {
        SetFunctionFlag(kFlagReturning, false);
        Report(false);
    } else {
        Report(FunctionFlag(kFlagReturning));
    }
    return 0;
}

// Both 409-line blocks, or neither: the pointers and the flag are stored
// only when both are filled.
int AllocLine409Blocks() {
    uint16_t line = AllocNamedBlock(kLineBufferBytes, kStatusLineStart, "NEZMO409");
    if (line == 0) {
        rt::printf("%s", kDosMemoryFailed);
        return 1;
    }
    uint16_t font = AllocNamedBlock(kFontBufferBytes, kDigitFontStart, "RARUVARO");
    if (font == 0) {
        // The first block is not yet recorded anywhere, so it has to be given back here or its
        // segment would be lost.
        DosFreeBlock(line);
        rt::printf("%s", kDosMemoryFailed);
        return 1;
    }
    WorkSetFar(WORK_FIELD(lineBuffer), MakeFar(line, 0));
    WorkSetFar(WORK_FIELD(fontBuffer), MakeFar(font, 0));
    WorkSet8(WORK_FIELD(line409Blocks), 1);
    return 0;
}

// The driver leaves the 409-line display before the blocks go, and the
// WorkArea forgets them before DOS gets them back.
void FreeLine409Blocks() {
    // Makes a second call do nothing, so the blocks are not freed twice.
    if (WorkGet8(WORK_FIELD(line409Blocks)) == 0) return;
    uint16_t font = WorkGetFar(WORK_FIELD(fontBuffer)).seg;
    uint16_t line = WorkGetFar(WORK_FIELD(lineBuffer)).seg;
    WorkSet8(WORK_FIELD(line409Blocks), 0);
    WorkSetFar(WORK_FIELD(fontBuffer), FarPtr{});
    WorkSetFar(WORK_FIELD(lineBuffer), FarPtr{});
    DosFreeBlock(font);
    DosFreeBlock(line);
}

int Line409(const char* arg) {
    if (arg[3] == '+') {
        // Blocks kept from an earlier use are taken again; allocation runs only when none are
        // held, and its failure leaves the flag unchanged.
        if (WorkGet8(WORK_FIELD(line409Blocks)) == 0 && AllocLine409Blocks() != 0) return 1;
        if (WorkGet8(WORK_FIELD(line409Active)) == 1) WorkSet8(WORK_FIELD(line409Active), 0);
        SetFunctionFlag(kFlagLine409, true);
        DriverLeaveLine409();
        // "M5+" only makes the mode available, while "M5++" also enters the display at once.
        if (arg[4] == '+') DriverEnterLine409();
        Report(true);
    } else if (arg[3] == '-') {
        SetFunctionFlag(kFlagLine409, false);
        DriverLeaveLine409();
        // "M5-" keeps the blocks for the next "M5+"; "M5--" frees them, which must follow the
        // leave call above.
        if (arg[4] == '-') FreeLine409Blocks();
        Report(false);
    } else if (WorkGet8(WORK_FIELD(line409Active)) != 0) {
        Report(true);
        if (FunctionFlag(kFlagLine409)) rt::printf("表示状態\n");
    } else {
        Report(false);
    }
    return 0;
}

int Loupe(const char* arg) {
    if (arg[3] == '+') {
        // This is the same rate field that option Z sets; other characters leave it alone.
        if (DigitIn(arg[4], '0', '3')) WorkSet8(WORK_FIELD(interruptRate), uint8_t(arg[4] - '0'));
        CallPrivate(kPrivSpecialFunction, kSpecialLoupe, 1);
        Report(true);
    } else if (arg[3] == '-') {
        CallPrivate(kPrivSpecialFunction, kSpecialLoupe, 0);
        Report(false);
    } else {
        Report(FunctionFlag(kFlagLoupe));
    }
    return 0;
}

int ModeKey(const char* arg) {
    char mode = arg[3];
    if (mode != '4' && mode != '5') return 0;
    unsigned code = 0;
    // The comma is mandatory and at most two hex digits are read, so the code cannot exceed 255.
    // "MK4,1b" gives 27.
    if (rt::sscanf(LowerCopy(arg + 4), ",%2x", &code) != 1) {
        rt::printf("パラメーター ERROR\n");
        return 1;
    }
    if (!IsValidKeyCode(code)) {
        rt::printf("パラメーター範囲 ERROR\n");
        return 1;
    }
    rt::printf("MODE %1c KEY <%xh>\n", mode, code);
    // Entries are words indexed from mode 1, so mode 4 lands at byte offset 6 and mode 5 at 8.
    WorkSet16(WORK_FIELD(modeKeys) + 2u * unsigned(mode - '1'), uint16_t(code));
    return 0;
}

}  // namespace

int OptionM(const char* arg) {
    char which = arg[2];
    if (which == 'K' || which == 'k') return ModeKey(arg);
    // This check keeps the name index within 0 to 5 and leaves '6' as the only character that
    // reaches the default case.
    if (!DigitIn(which, '1', '6')) {
        rt::printf("unknown opsion <%s>.", arg);
        return 0;
    }
    // No newline here, because the handler's Report finishes the line with " >ON" or " >OFF".
    rt::printf("%s", kFunctionNames[which - '1']);
    switch (which) {
        case '1': return Acceleration(arg);
        case '2': return SimpleSwitch(arg, kFlagWrapAround);
        case '3': return Returning(arg);
        case '4': return SimpleSwitch(arg, kFlagKeyboard);
        case '5': return Line409(arg);
        default: return Loupe(arg);
    }
}
