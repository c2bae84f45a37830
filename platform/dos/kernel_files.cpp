// File functions of INT 21h on drive A: and the standard device handles
// 0-4 (0 input, 1 output, 2 error output, 3 auxiliary, 4 printer).
// Reading handle 0 gives end of file: programs read keys with 07h/08h.
#include "platform/dos/kernel.h"
#include "platform/dos/records.h"

namespace pc98::dos {

namespace {

constexpr uint16_t kStandardHandles = HostDrive::kFirstHandle;
constexpr uint16_t kDeviceInfoConsole = 0x80D3;  // character device, console in and out
constexpr uint16_t kDeviceInfoDevice = 0x80C0;   // character device
constexpr uint16_t kDeviceInfoFile = 0x0000;     // a file on drive A:

}  // namespace

bool Kernel::fileService(Regs& r) {
    uint16_t err = kOk, handle = 0, done = 0;
    std::string name;
    switch (r.ah()) {
        case 0x3C:
            if (fault(DosFault::Create)) err = kErrAccessDenied;
            else if (!readName(r.ds, r.dx, &name)) err = kErrPathNotFound;
            else err = drive_.create(name, currentPsp_, &handle);
            if (err) fail(r, err);
            else r.ax = handle;
            return true;
        case 0x3D:
            if (fault(DosFault::Open)) err = kErrAccessDenied;
            else if (!readName(r.ds, r.dx, &name)) err = kErrPathNotFound;
            else err = drive_.open(name, r.al(), currentPsp_, &handle);
            if (err) fail(r, err);
            else r.ax = handle;
            return true;
        case 0x3E:
            if (r.bx < kStandardHandles) {
                if (redirectedTo(r.bx)) closeStandard(r.bx);  // back to the device
                return true;
            }
            if ((err = drive_.close(r.bx, currentPsp_))) fail(r, err);
            return true;
        case 0x3F: {
            uint16_t handle = r.bx, owner = currentPsp_;
            if (uint16_t file = redirectedTo(r.bx)) handle = file, owner = drive_.ownerOf(file);
            else if (r.bx < kStandardHandles) {
                if (r.bx == 0) r.ax = 0;
                else fail(r, kErrAccessDenied);
                return true;
            }
            if (!drive_.isFile(handle, owner)) {
                fail(r, kErrInvalidHandle);
                return true;
            }
            bool failRead = fault(DosFault::Read);
            bool shortRead = fault(DosFault::ShortRead);
            if (failRead) {
                fail(r, kErrAccessDenied);
                return true;
            }
            uint16_t want = shortRead ? uint16_t(r.cx / 2) : r.cx;
            std::vector<uint8_t> buffer(want);
            if ((err = drive_.read(handle, owner, buffer.data(), want, &done))) {
                fail(r, err);
                return true;
            }
            for (uint16_t i = 0; i < done; ++i) m_.write8(Linear(r.ds, uint16_t(r.dx + i)), buffer[i]);
            r.ax = done;
            return true;
        }
        case 0x40: {
            std::vector<uint8_t> buffer(r.cx);
            for (uint16_t i = 0; i < r.cx; ++i) buffer[i] = m_.read8(Linear(r.ds, uint16_t(r.dx + i)));
            if (r.bx < kStandardHandles) {
                if (r.bx <= 2 || redirectedTo(r.bx)) writeStandard(r.bx, buffer.data(), buffer.size());
                r.ax = r.cx;
                return true;
            }
            if (!drive_.isFile(r.bx, currentPsp_)) {
                fail(r, kErrInvalidHandle);
                return true;
            }
            bool failWrite = fault(DosFault::Write);
            bool shortWrite = fault(DosFault::ShortWrite);
            if (failWrite) {
                fail(r, kErrAccessDenied);
                return true;
            }
            uint16_t n = shortWrite ? uint16_t(r.cx / 2) : r.cx;
            if (shortWrite && n == 0 && r.cx != 0) {  // nothing written, but no truncation either
                r.ax = 0;
                return true;
            }
            if ((err = drive_.write(r.bx, currentPsp_, buffer.data(), n, &done))) fail(r, err);
            else r.ax = done;
            return true;
        }
        case 0x41:
            if (!readName(r.ds, r.dx, &name)) fail(r, kErrPathNotFound);
            else if ((err = drive_.remove(name))) fail(r, err);
            return true;
        case 0x42: {
            uint32_t position = 0;
            int32_t offset = int32_t(uint32_t(r.cx) << 16 | r.dx);
            if (r.bx < kStandardHandles) {
                r.ax = 0;
                r.dx = 0;
                return true;
            }
            if ((err = drive_.seek(r.bx, currentPsp_, r.al(), offset, &position))) {
                fail(r, err);
                return true;
            }
            r.ax = uint16_t(position);
            r.dx = uint16_t(position >> 16);
            return true;
        }
        case 0x43: {
            if (r.al() > 1) {
                fail(r, kErrInvalidFunction);
                return true;
            }
            uint16_t attr = r.cx;
            if (!readName(r.ds, r.dx, &name)) fail(r, kErrPathNotFound);
            else if ((err = drive_.attributes(name, r.al() == 1, &attr))) fail(r, err);
            else if (r.al() == 0) r.cx = attr;
            return true;
        }
        case 0x44:
            if (r.al() > 1) {
                fail(r, kErrInvalidFunction);
            } else if (r.bx < kStandardHandles) {
                if (r.al() == 0) r.dx = redirectedTo(r.bx) ? kDeviceInfoFile
                                       : r.bx <= 2         ? kDeviceInfoConsole
                                                           : kDeviceInfoDevice;
            } else if (!drive_.isFile(r.bx, currentPsp_)) {
                fail(r, kErrInvalidHandle);
            } else if (r.al() == 0) {
                r.dx = kDeviceInfoFile;
            }
            return true;
        case 0x56: {  // rename: DS:DX the old name, ES:DI the new one
            std::string to;
            if (!readName(r.ds, r.dx, &name) || !readName(r.es, r.di, &to)) fail(r, kErrPathNotFound);
            else if ((err = drive_.rename(name, to))) fail(r, err);
            return true;
        }
        case 0x5A: {  // create a file of a new name in the directory at DS:DX, which gets the name
            std::string unique;
            if (fault(DosFault::Create)) err = kErrAccessDenied;
            else if (!readName(r.ds, r.dx, &name)) err = kErrPathNotFound;
            else err = drive_.createUnique(name, currentPsp_, &handle, &unique);
            if (err) {
                fail(r, err);
                return true;
            }
            g_.write(r.ds, uint16_t(r.dx + name.size()), unique.c_str(), unique.size() + 1);
            r.ax = handle;
            return true;
        }
        case 0x60: {  // the true name of DS:SI into the 128 bytes at ES:DI
            std::string full;
            if (!readName(r.ds, r.si, &name)) err = kErrPathNotFound;
            else err = drive_.trueName(name, &full);
            if (!err && full.size() >= kMaxPathBytes) err = kErrPathNotFound;
            if (err) fail(r, err);
            else g_.write(r.es, r.di, full.c_str(), full.size() + 1);
            return true;
        }
        default: return false;
    }
}

}  // namespace pc98::dos
