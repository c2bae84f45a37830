// The driver's command line, its installation as a resident program and its
// removal on request of a later start.
#include "common/dos_calls.h"
#include "driver/driver.h"
#include "driver/driver_data.h"
#include "driver/pc98_io.h"
#include "platform/dos_abi/mcb.h"
#include "platform/dos_abi/psp.h"
#include "platform/startup_only.h"
#include "rt/rt.h"

namespace nezmo {

namespace {

// DOS function 09h prints up to a '$', and PrintMessage stops copying there too, so every text
// must end in one.
NZ_STARTUP_DATA constexpr char kBanner[] = "NEZMO version 0.04G by T,K with Kobaru\r\n$";
NZ_STARTUP_DATA constexpr char kAlreadyInstalled[] = "既に組み込まれています.\r\n$";
NZ_STARTUP_DATA constexpr char kNotInstalled[] = "組み込まれていません.\r\n$";
NZ_STARTUP_DATA constexpr char kRemoval[] = "常駐解除に$";
NZ_STARTUP_DATA constexpr char kSucceeded[] = "成功しました.\r\n$";
NZ_STARTUP_DATA constexpr char kFailed[] = "失敗しました.\r\n$";
NZ_STARTUP_DATA constexpr char kInstalled[] = "常駐しました.\r\n$";
NZ_STARTUP_DATA constexpr char kUsage1[] = "Usage :nezmo [(/or-)opsion]\r\n$";
NZ_STARTUP_DATA constexpr char kUsage2[] = "\tR,r :Remove.(T_T)\r\n$";

NZ_STARTUP_DATA constexpr char kBlockName[] = "NEZMO04G";
NZ_STARTUP_DATA constexpr char kProgramName[] = "NEZMO";
// The index here is also the index of the pair in ownVectors: InstallHooks fills it and
// RemovalCheck compares it in this order.
constexpr uint8_t kVectorsInCheckOrder[3] = {kKeyboardVector, kMouseVector, kMouseFunctionVector};

// Both registers must match: RemoveDriver answers a refusal with AX = 1 and BX = 00FFh, which
// reads as false here.
NZ_STARTUP_CODE bool AskResident(uint16_t subFunction) {
    Regs r;
    r.ax = kPrivateFunctionCode;
    r.bx = subFunction;
    sys::intr(kMouseFunctionVector, r);
    return r.ax == 0 && r.bx == kPrivateFunctionCode;
}

NZ_STARTUP_CODE void Install() {
    // The runtime takes over no vector at start-up, so none needs giving back.
    NameOwnBlock(kBlockName, 8);
    InstallHooks();
    PrintMessage(kInstalled);
    uint16_t psp = sys::ownSegment();
    uint16_t environment = sys::peek16(MakeFar(psp, dos::kPspEnvironment));
    // The PSP word is cleared after the block is freed, so that the resident program's PSP doesn't
    // point at memory DOS may give away.
    if (environment != 0) {
        DosFreeBlock(environment);
        sys::poke16(MakeFar(psp, dos::kPspEnvironment), 0);
    }
    rt::KeepResident(0, sys::residentParagraphs());
}

}  // namespace

// Must run before the first PrintMessage, whose buffer lies in this data. The zero fill comes
// first because it would wipe the start values.
NZ_STARTUP_CODE void LoadDriverData() {
    DriverData& d = Data();
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&d);
    for (unsigned i = 0; i < sizeof d; ++i) bytes[i] = 0;
    FillWorkAreaStartValues(d.work);
    InitArrowFrame(d.arrowFrame);
    InitShapes();
}

// The text goes through the driver's own buffer, whose far address DOS takes in DS:DX. Longer
// texts are cut to kMessageBytes - 1 characters, and the closing '$' always fits.
NZ_STARTUP_CODE void PrintMessage(const char* text) {
    DriverData& d = Data();
    int n = 0;
    while (n < kMessageBytes - 1 && text[n] != '$') {
        d.message[n] = text[n];
        ++n;
    }
    d.message[n] = '$';
    Regs r;
    r.ax = 0x0900;
    FarPtr p = sys::farOf(d.message);
    r.ds = p.seg;
    r.dx = p.off;
    rt::dos(r);
}

NZ_STARTUP_CODE bool ResidentPresent() { return AskResident(kPrivPresence); }
NZ_STARTUP_CODE bool RequestRemoval() { return AskResident(kPrivRemove); }

// The memory control block lies one paragraph below the program's segment. Returns 1 and writes
// nothing if no such block is found there; a short name is padded with zeros, a long one cut.
NZ_STARTUP_CODE int NameOwnBlock(const char* name, int length) {
    FarPtr mcb = MakeFar(uint16_t(sys::ownSegment() - 1), 0);
    uint8_t kind = sys::peek8(mcb);
    if (!dos::IsMcbKind(kind)) return 1;
    for (int i = 0; i < dos::kMcbNameLength; ++i) sys::poke8(mcb + uint16_t(dos::kMcbName + i), i < length ? uint8_t(name[i]) : 0);
    for (uint16_t i = dos::kMcbReserved; i < dos::kMcbName; ++i) sys::poke8(mcb + i, 0);
    return 0;
}

NZ_STARTUP_CODE void InstallHooks() {
    DriverData& d = Data();
    WorkArea& w = d.work;
    sys::outp(kMouseRatePort, w.interruptRate);
    sys::outp(kMousePortC, kMouseLatch);
    sys::outp(kMousePortC, kMouseRun);

    // Interrupts go off before the mouse line is unmasked, since its vector doesn't lead to the
    // driver yet.
    sys::cli();
    sys::outp(kPicMasterMask, uint8_t(sys::inp(kPicMasterMask) & ~kMasterCascadeBit));
    sys::outp(kPicSlaveMask, uint8_t(sys::inp(kPicSlaveMask) & ~kSlaveMouseBit));
    // The two hardware-interrupt handlers are shallow and land on any
    // program's stack, so they take the driver's own; INT 33h goes deeper and
    // runs on the caller's.
    const sys::HandlerStack own = sys::PrivateStack(d.privateStack, sizeof d.privateStack);
    // Each old vector is read before it is replaced: RemovalCheck puts all three back, and
    // KeyboardHook passes keys on to the keyboard's.
    d.previousMouse = DosGetVector(kMouseVector);
    DosSetVector(kMouseVector, sys::bindHandler(kMouseEntryOffset, MouseInterruptEntry, own));
    d.previousKeyboard = DosGetVector(kKeyboardVector);
    DosSetVector(kKeyboardVector, sys::bindHandler(kKeyboardHookOffset, KeyboardHook, own));
    d.previousFunctions = DosGetVector(kMouseFunctionVector);
    DosSetVector(kMouseFunctionVector, sys::bindHandler(kFunctionHandlerOffset, MouseFunctionHandler, sys::kCallerStack));
    for (int i = 0; i < 3; ++i) {
        // Vector n lies at 0000h:4n, so INT 33h is read from 00CCh. The pair is kept segment
        // first, as RemovalCheck expects it.
        FarPtr v = sys::peekFar(MakeFar(0, uint16_t(kVectorsInCheckOrder[i] * 4)));
        d.ownVectors[2 * i] = v.seg;
        d.ownVectors[2 * i + 1] = v.off;
    }
    sys::sti();

    FarPtr arrow = ArrowFrameAddress();
    w.currentFrame = arrow;
    w.userFrame = arrow;
    w.defaultFrame = arrow;
    w.driverPsp = sys::ownSegment();
    // userFrame points at the built-in arrow here, not at a block of its own, so RemoveDriver must
    // not free it.
    w.cursorBlockOwned = 0;
    w.residentFlag = 1;
    w.registeredShape = sys::farOf(&d.registeredShape);

    sys::cli();
    SetCursorVisible(0);
    sys::sti();
    Regs r;
    // Function 0 of INT 33h, the mouse reset, already goes through the handler just installed.
    r.ax = 0;
    sys::intr(kMouseFunctionVector, r);
}

// Returns 1 with nothing changed if a vector no longer holds what InstallHooks recorded: a program
// that hooked it later may still call into the driver. Otherwise the display, vectors and
// interrupt masks are put back and it returns 0.
int RemovalCheck() {
    DriverData& d = Data();
    for (int i = 0; i < 3; ++i) {
        FarPtr v = sys::peekFar(MakeFar(0, uint16_t(kVectorsInCheckOrder[i] * 4)));
        if (v.seg != d.ownVectors[2 * i] || v.off != d.ownVectors[2 * i + 1]) return 1;
    }
    SwitchLine409(false);

    sys::cli();
    SetCursorVisible(0);
    DosSetVector(kKeyboardVector, d.previousKeyboard);
    DosSetVector(kMouseVector, d.previousMouse);
    DosSetVector(kMouseFunctionVector, d.previousFunctions);
    sys::outp(kPicSlaveMask, uint8_t(sys::inp(kPicSlaveMask) | kSlaveMouseBit));
    // The cascade carries all the slave's lines, so it is masked only if the mouse's was the last
    // one open; with any other bit still 0, the master mask stays as it is.
    if (sys::inp(kPicSlaveMask) == 0xFF) sys::outp(kPicMasterMask, uint8_t(sys::inp(kPicMasterMask) | kMasterCascadeBit));
    sys::sti();
    return 0;
}

// Runs in the resident copy, while AskResident in the later start reads the answer from AX and BX.
void RemoveDriver(Regs& r) {
    if (RemovalCheck() != 0) {
        r.ax = 1;
        r.bx = 0x00FF;
        return;
    }
    WorkArea& w = Work();
    uint16_t own = sys::ownSegment();
    // Blocks the utility gave the driver; never the driver's own block, which
    // goes last.
    uint16_t cursorBlock = w.cursorBlockOwned ? w.userFrame.get().seg : 0;
    uint16_t lineBlock = w.line409Blocks ? w.lineBuffer.get().seg : 0;
    uint16_t fontBlock = w.line409Blocks ? w.fontBuffer.get().seg : 0;
    const uint16_t held[3] = {cursorBlock, lineBlock, fontBlock};
    // A segment of 0 stands for a block the driver doesn't hold.
    for (uint16_t segment : held)
        if (segment != 0 && segment != own) DosFreeBlock(segment);
    // Freeing only marks the memory as available, so the code can still finish from it; nothing
    // may allocate memory between here and the return.
    DosFreeBlock(own);
    r.ax = 0;
    r.bx = kPrivateFunctionCode;
}

// Only the first argument counts. The exit code is 1 if the driver is already installed or the
// removal fails; the usage text ends with 0.
NZ_STARTUP_CODE int DriverMain(int argc, char** argv) {
    LoadDriverData();
    PrintMessage(kBanner);
    bool present = ResidentPresent();
    if (argc < 2) {
        if (present) {
            PrintMessage(kAlreadyInstalled);
            return 1;
        }
        Install();
        return 0;
    }
    const char* arg = argv[1];
    // One prefix character is optional and only the letter after it is compared: "r", "/R" and
    // "-remove" all ask for removal, "//r" shows the usage.
    if (*arg == '/' || *arg == '-') ++arg;
    if (*arg == 'R' || *arg == 'r') {
        if (!present) PrintMessage(kNotInstalled);
        // This text has no line end, so the result printed next completes the sentence.
        PrintMessage(kRemoval);
        if (RequestRemoval()) {
            PrintMessage(kSucceeded);
            return 0;
        }
        PrintMessage(kFailed);
        return 1;
    }
    PrintMessage(kUsage1);
    PrintMessage(kUsage2);
    return 0;
}

}  // namespace nezmo

namespace {
NZ_STARTUP_CODE void StartNezmo() { rt::Start(nezmo::DriverMain); }
}  // namespace

// The data size is taken from DriverData itself, the same size LoadDriverData clears, so it
// follows when fields are added.
NZ_STARTUP_DATA const pc98::ProgramImage kNezmoProgram = {nezmo::kProgramName, StartNezmo, sizeof(nezmo::DriverData)};
