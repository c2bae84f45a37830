// Folder functions of INT 21h (39h make, 3Ah remove, 3Bh change, 47h the
// current folder) and the standard handles' redirection: 45h duplicates a
// file handle, 46h makes a standard handle (0-4) stand for an open file.
//
// A program's standard handles are the first entries of its job file table
// in the PSP: 00h (the console), 01h (AUX), 02h (PRN) as DOS sets them, or
// the number of an open file of drive A: when redirected (46h, or a shell
// writing the table itself).  A program inherits its parent's entries, so a
// shell redirects a program's output by redirecting its own handle 1 around
// the start.
#include "platform/dos/kernel.h"
#include "platform/dos/records.h"

namespace pc98::dos {

namespace {

constexpr uint16_t kErrInvalidDrive = 0x0F;
constexpr uint16_t kStandardHandles = HostDrive::kFirstHandle;
constexpr uint8_t kStandardEntries[kStandardHandles] = {0, 0, 0, 1, 2};  // CON CON CON AUX PRN

}  // namespace

uint16_t Kernel::redirectedTo(uint16_t handle) const {
    if (handle >= kStandardHandles) return 0;
    const uint8_t entry = g_.r8(currentPsp_, uint16_t(kPspHandles + handle));
    return entry >= kStandardHandles && entry != 0xFF && drive_.ownerOf(entry) != 0 ? entry : 0;
}

void Kernel::writeStandard(int handle, const uint8_t* bytes, size_t n) {
    if (uint16_t file = redirectedTo(uint16_t(handle))) {
        uint16_t done = 0;
        drive_.write(file, drive_.ownerOf(file), bytes, uint16_t(n), &done);
        return;
    }
    output(handle == 2 ? 2 : 1, bytes, n);
}

bool Kernel::readRedirected(uint8_t* byte, bool* atEnd) {
    uint16_t file = redirectedTo(0);
    if (!file) return false;
    uint16_t done = 0;
    drive_.read(file, drive_.ownerOf(file), byte, 1, &done);
    *atEnd = done == 0;
    if (*atEnd) *byte = 0x1A;
    return true;
}

bool Kernel::folderService(Regs& r) {
    std::string name;
    uint16_t err = kOk;
    switch (r.ah()) {
        case 0x39:
        case 0x3A:
        case 0x3B:
            if (!readName(r.ds, r.dx, &name)) err = kErrPathNotFound;
            else if (r.ah() == 0x39) err = drive_.makeFolder(name);
            else if (r.ah() == 0x3A) err = drive_.removeFolder(name);
            else err = drive_.changeFolder(name);
            if (err) fail(r, err);
            return true;
        case 0x47:  // the current folder of drive DL (0 the current, 1 A:) into DS:SI, no leading '\'
            if (r.dl() > 1) {
                fail(r, kErrInvalidDrive);
                return true;
            }
            g_.write(r.ds, r.si, drive_.currentFolder().c_str(), drive_.currentFolder().size() + 1);
            r.ax = 0x0100;
            return true;
        case 0x45: {
            uint16_t copy = 0;
            if (r.bx < kStandardHandles) err = kErrTooManyFiles;  // devices are not duplicated here
            else err = drive_.duplicate(r.bx, currentPsp_, &copy);
            if (err) fail(r, err);
            else r.ax = copy;
            return true;
        }
        case 0x46: {  // CX becomes what BX is: a standard handle's entry, or an open file
            if (r.cx >= kStandardHandles) {
                fail(r, kErrInvalidHandle);
                return true;
            }
            uint8_t entry = 0;
            if (r.bx < kStandardHandles) entry = g_.r8(currentPsp_, uint16_t(kPspHandles + r.bx));
            else if (drive_.isFile(r.bx, currentPsp_)) entry = uint8_t(r.bx);
            else {
                fail(r, kErrInvalidHandle);
                return true;
            }
            g_.w8(currentPsp_, uint16_t(kPspHandles + r.cx), entry);
            return true;
        }
        default: return false;
    }
}

void Kernel::closeStandard(uint16_t handle) {
    g_.w8(currentPsp_, uint16_t(kPspHandles + handle), kStandardEntries[handle]);
}

void Kernel::inheritStandard(uint16_t child, uint16_t parent) {
    for (uint16_t h = 0; h < kStandardHandles; ++h)
        g_.w8(child, uint16_t(kPspHandles + h), g_.r8(parent, uint16_t(kPspHandles + h)));
}

}  // namespace pc98::dos
