// File functions of INT 21h on drive A: and the standard device handles
// 0-4 (0 input, 1 output, 2 error output, 3 auxiliary, 4 printer).
// Reading handle 0 gives end of file: programs read keys with 07h/08h.
#include "platform/dos/kernel.h"
#include "platform/dos/records.h"

namespace pc98::dos {

namespace {

// The split between devices and files: a handle below this is answered here without the drive, one
// from here up is passed to drive_ together with the PSP of the running program.
constexpr uint16_t kStandardHandles = HostDrive::kFirstHandle;
constexpr uint16_t kDeviceInfoConsole = 0x80D3;  // character device, console in and out
constexpr uint16_t kDeviceInfoDevice = 0x80C0;   // character device
// Bit 7 tells a device from a file: it is set in both device words above and clear here, where the
// low bits hold the drive number, 0 for A:.
constexpr uint16_t kDeviceInfoFile = 0x0000;     // a file on drive A:

}  // namespace

// Each function of the group on its own, reached through the table below.
struct FileFunctions {
    // 3Ch create, 3Dh open: AX the handle.
    static void create(Kernel& k, Regs& r) {
        std::string name;
        uint16_t handle = 0, err = nameToMake(k, r, DosFault::Create, &name);
        if (!err) err = k.drive_.create(name, k.currentPsp_, &handle);
        answerHandle(r, err, handle);
    }

    static void open(Kernel& k, Regs& r) {
        std::string name;
        uint16_t handle = 0, err = nameToMake(k, r, DosFault::Open, &name);
        if (!err) err = k.drive_.open(name, r.al(), k.currentPsp_, &handle);
        answerHandle(r, err, handle);
    }

    // The name at DS:DX of a file to create or open, unless a fault injected
    // as `kind` refuses it first.
    static uint16_t nameToMake(Kernel& k, const Regs& r, DosFault kind, std::string* name) {
        if (k.fault(kind)) return kErrAccessDenied;
        return k.readName(r.ds, r.dx, name) ? kOk : kErrPathNotFound;
    }

    static void answerHandle(Regs& r, uint16_t err, uint16_t handle) {
        if (err) Kernel::fail(r, err);
        else r.ax = handle;
    }

    // 3Eh: a standard handle closes back to its device.
    static void close(Kernel& k, Regs& r) {
        if (r.bx < kStandardHandles) {
            if (k.redirectedTo(r.bx)) k.closeStandard(r.bx);
            return;
        }
        if (uint16_t err = k.drive_.close(r.bx, k.currentPsp_)) Kernel::fail(r, err);
    }

    // 3Fh: CX bytes to DS:DX, AX how many were read.
    static void read(Kernel& k, Regs& r) {
        uint16_t handle = r.bx, owner = k.currentPsp_, done = 0;
        if (uint16_t file = k.redirectedTo(r.bx)) handle = file, owner = k.drive_.ownerOf(file);
        else if (r.bx < kStandardHandles) {
            if (r.bx == 0) r.ax = 0;
            else Kernel::fail(r, kErrAccessDenied);
            return;
        }
        if (!k.drive_.isFile(handle, owner)) return Kernel::fail(r, kErrInvalidHandle);
        const bool failRead = k.fault(DosFault::Read);
        const bool shortRead = k.fault(DosFault::ShortRead);
        if (failRead) return Kernel::fail(r, kErrAccessDenied);
        const uint16_t want = shortRead ? uint16_t(r.cx / 2) : r.cx;
        std::vector<uint8_t> buffer(want);
        if (uint16_t err = k.drive_.read(handle, owner, buffer.data(), want, &done)) return Kernel::fail(r, err);
        for (uint16_t i = 0; i < done; ++i) k.m_.write8(Linear(r.ds, uint16_t(r.dx + i)), buffer[i]);
        r.ax = done;
    }

    // 40h: CX bytes from DS:DX, AX how many were written.
    static void write(Kernel& k, Regs& r) {
        std::vector<uint8_t> buffer(r.cx);
        for (uint16_t i = 0; i < r.cx; ++i) buffer[i] = k.m_.read8(Linear(r.ds, uint16_t(r.dx + i)));
        if (r.bx < kStandardHandles) {
            if (r.bx <= 2 || k.redirectedTo(r.bx)) k.writeStandard(r.bx, buffer.data(), buffer.size());
            r.ax = r.cx;
            return;
        }
        if (!k.drive_.isFile(r.bx, k.currentPsp_)) return Kernel::fail(r, kErrInvalidHandle);
        const bool failWrite = k.fault(DosFault::Write);
        const bool shortWrite = k.fault(DosFault::ShortWrite);
        if (failWrite) return Kernel::fail(r, kErrAccessDenied);
        const uint16_t n = shortWrite ? uint16_t(r.cx / 2) : r.cx;
        if (shortWrite && n == 0 && r.cx != 0) {  // nothing written, but no truncation either
            r.ax = 0;
            return;
        }
        uint16_t done = 0;
        if (uint16_t err = k.drive_.write(r.bx, k.currentPsp_, buffer.data(), n, &done)) Kernel::fail(r, err);
        else r.ax = done;
    }

    // 41h: delete the file at DS:DX.
    static void remove(Kernel& k, Regs& r) {
        std::string name;
        if (!k.readName(r.ds, r.dx, &name)) return Kernel::fail(r, kErrPathNotFound);
        if (uint16_t err = k.drive_.remove(name)) Kernel::fail(r, err);
    }

    // 42h: move to CX:DX from AL's origin, DX:AX the new position; the
    // devices stay at 0.
    static void seek(Kernel& k, Regs& r) {
        if (r.bx < kStandardHandles) {
            r.ax = 0;
            r.dx = 0;
            return;
        }
        uint32_t position = 0;
        const int32_t offset = int32_t(uint32_t(r.cx) << 16 | r.dx);
        if (uint16_t err = k.drive_.seek(r.bx, k.currentPsp_, r.al(), offset, &position))
            return Kernel::fail(r, err);
        r.ax = uint16_t(position);
        r.dx = uint16_t(position >> 16);
    }

    // 43h: AL 0 gets the attributes of DS:DX into CX, AL 1 sets them.
    static void attributes(Kernel& k, Regs& r) {
        if (r.al() > 1) return Kernel::fail(r, kErrInvalidFunction);
        std::string name;
        uint16_t attr = r.cx;
        if (!k.readName(r.ds, r.dx, &name)) return Kernel::fail(r, kErrPathNotFound);
        if (uint16_t err = k.drive_.attributes(name, r.al() == 1, &attr)) Kernel::fail(r, err);
        else if (r.al() == 0) r.cx = attr;
    }

    // 44h AL 0 and 1: a handle's device information in DX (set: accepted).
    static void deviceInfo(Kernel& k, Regs& r) {
        if (r.al() > 1) return Kernel::fail(r, kErrInvalidFunction);
        if (r.bx < kStandardHandles) {
            if (r.al() == 0)
                r.dx = k.redirectedTo(r.bx) ? kDeviceInfoFile : r.bx <= 2 ? kDeviceInfoConsole : kDeviceInfoDevice;
            return;
        }
        if (!k.drive_.isFile(r.bx, k.currentPsp_)) return Kernel::fail(r, kErrInvalidHandle);
        if (r.al() == 0) r.dx = kDeviceInfoFile;
    }

    // 56h: rename DS:DX to ES:DI.
    static void rename(Kernel& k, Regs& r) {
        std::string from, to;
        if (!k.readName(r.ds, r.dx, &from) || !k.readName(r.es, r.di, &to)) return Kernel::fail(r, kErrPathNotFound);
        if (uint16_t err = k.drive_.rename(from, to)) Kernel::fail(r, err);
    }

    // 5Ah: create a file of a new name in the directory at DS:DX, whose
    // name gets the file's after it.
    static void createUnique(Kernel& k, Regs& r) {
        std::string name, unique;
        uint16_t handle = 0, err = nameToMake(k, r, DosFault::Create, &name);
        if (!err) err = k.drive_.createUnique(name, k.currentPsp_, &handle, &unique);
        if (err) return Kernel::fail(r, err);
        k.g_.write(r.ds, uint16_t(r.dx + name.size()), unique.c_str(), unique.size() + 1);
        r.ax = handle;
    }

    // 60h: the true name of DS:SI into the 128 bytes at ES:DI.
    static void trueName(Kernel& k, Regs& r) {
        std::string name, full;
        uint16_t err = kOk;
        if (!k.readName(r.ds, r.si, &name)) err = kErrPathNotFound;
        else err = k.drive_.trueName(name, &full);
        if (!err && full.size() >= kMaxPathBytes) err = kErrPathNotFound;
        if (err) Kernel::fail(r, err);
        else k.g_.write(r.es, r.di, full.c_str(), full.size() + 1);
    }
};

bool Kernel::fileService(Regs& r) {
    struct Function {
        uint8_t ah;
        void (*serve)(Kernel& k, Regs& r);
    };
    static constexpr Function kFunctions[] = {
        {0x3C, FileFunctions::create},
        {0x3D, FileFunctions::open},
        {0x3E, FileFunctions::close},
        {0x3F, FileFunctions::read},
        {0x40, FileFunctions::write},
        {0x41, FileFunctions::remove},
        {0x42, FileFunctions::seek},
        {0x43, FileFunctions::attributes},
        {0x44, FileFunctions::deviceInfo},
        {0x56, FileFunctions::rename},
        {0x5A, FileFunctions::createUnique},
        {0x60, FileFunctions::trueName},
    };
    for (const Function& f : kFunctions)
        if (f.ah == r.ah()) {
            f.serve(*this, r);
            return true;
        }
    return false;
}

}  // namespace pc98::dos
