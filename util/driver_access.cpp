// Reaching the resident driver: its WorkArea by offset and its private
// INT 33h functions; DOS block release and file-name completion.
#include "common/console_screen.h"
#include "common/private_function.h"
#include "util/nzmut.h"

NzmutData& Nzmut() { return sys::ProgramData<NzmutData>(); }

// Adds a 16-bit offset to the driver's far address, which is fetched again on each access, so work
// has to be set before any WorkGet or WorkSet call.
FarPtr WorkAt(size_t offset) { return Nzmut().work.get() + uint16_t(offset); }
uint8_t WorkGet8(size_t offset) { return sys::peek8(WorkAt(offset)); }
void WorkSet8(size_t offset, uint8_t v) { sys::poke8(WorkAt(offset), v); }
uint16_t WorkGet16(size_t offset) { return sys::peek16(WorkAt(offset)); }
void WorkSet16(size_t offset, uint16_t v) { sys::poke16(WorkAt(offset), v); }
FarPtr WorkGetFar(size_t offset) { return sys::peekFar(WorkAt(offset)); }
void WorkSetFar(size_t offset, FarPtr v) { sys::pokeFar(WorkAt(offset), v); }

// Interrupts are off between the read and the write, because a handler changing another bit of
// this word in between would have its change overwritten. They come back on only if they were on
// at entry, so a caller that already holds them off keeps that state.
void SetFunctionFlag(uint16_t bit, bool on) {
    bool wasEnabled = sys::interruptsEnabled();
    sys::cli();
    uint16_t flags = WorkGet16(WORK_FIELD(functionFlags));
    WorkSet16(WORK_FIELD(functionFlags), on ? uint16_t(flags | bit) : uint16_t(flags & ~bit));
    if (wasEnabled) sys::sti();
}

bool FunctionFlag(uint16_t bit) { return (WorkGet16(WORK_FIELD(functionFlags)) & bit) != 0; }

Regs CallPrivate(uint16_t sub, uint16_t cx, uint16_t dx, uint16_t di, uint16_t si) {
    Regs r;
    r.ax = kPrivateFunctionCode;
    r.bx = sub;
    r.cx = cx;
    r.dx = dx;
    r.di = di;
    r.si = si;
    sys::intr(0x33, r);
    return r;
}

// Loads its registers itself because the frame's segment travels in ES, which CallPrivate has no
// parameter for.
void DriverSetFrame(FarPtr frame) {
    Regs r;
    r.ax = kPrivateFunctionCode;
    r.bx = kPrivSetFrame;
    r.es = frame.seg;
    r.dx = frame.off;
    sys::intr(0x33, r);
}

void DriverLeaveLine409() { CallPrivate(kPrivSpecialFunction, kSpecialLine409, 3); }
void DriverEnterLine409() { CallPrivate(kPrivSpecialFunction, kSpecialLine409, 2); }

// The reset is the presence test's first call; its answer is not needed here.
void ResetDriver() { MouseDriverPresent(); }


// Leaves its result in the shared path buffer, where the next call overwrites it. With ".NZM" as
// default, "SET" becomes "SET.NZM" while "SET.DAT" keeps its own extension. Both failures print
// their message here, so callers just return.
bool CompleteFileName(const char* name, const char* defaultExt) {
    char* path = Nzmut().path;
    if (rt::strlen(name) >= size_t(rt::kMaxPath)) {
        rt::printf("ファイル名%sが長すぎます.\n", name);
        return false;
    }
    char drive[rt::kMaxDrive], dir[rt::kMaxDir], file[rt::kMaxFile], ext[rt::kMaxExt];
    int parts = rt::fnsplit(name, drive, dir, file, ext);
    const char* useExt = (parts & rt::kHasExtension) ? ext : defaultExt;
    if (!rt::fnmerge(path, drive, dir, file, useExt)) {
        rt::printf("ファイル名%sが長すぎます.\n", name);
        return false;
    }
    return true;
}

// The result sits in one shared buffer and holds until the next call; longer text is cut to leave
// room for the NUL.
const char* LowerCopy(const char* s) {
    char* out = Nzmut().text;
    size_t n = 0;
    while (s[n] != 0 && n + 1 < sizeof Nzmut().text) {
        out[n] = char(rt::tolower(uint8_t(s[n])));
        ++n;
    }
    out[n] = 0;
    return out;
}

bool IsValidKeyCode(unsigned code) { return code <= 0x56 || (code >= 0x60 && code <= 0x6B); }
