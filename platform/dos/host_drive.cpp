#include "platform/dos/host_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/dos/dos_names.h"
#include "platform/dos/records.h"

namespace fs = std::filesystem;

namespace pc98::dos {

namespace {

bool ValidName(const std::string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        if (PairAt(name, i)) {
            ++i;
            continue;
        }
        unsigned char c = uint8_t(name[i]);
        if (c < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return false;
    }
    return true;
}

// The entry of `dir` named `name` without regard to case; an exact match
// wins, otherwise the first in name order.
bool FindEntry(const fs::path& dir, const std::string& name, std::string* found) {
    // The exact name is the usual case and needs no listing of the folder.
    struct stat st;
    if (::lstat((dir / name).c_str(), &st) == 0) {
        *found = name;
        return true;
    }
    std::error_code ec;
    std::vector<std::string> matches;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        std::string n = e.path().filename().string();
        if (n == name) {
            *found = n;
            return true;
        }
        if (SameName(n, name)) matches.push_back(n);
    }
    if (matches.empty()) return false;
    *found = *std::min_element(matches.begin(), matches.end());
    return true;
}

uint16_t ErrnoToDos(int e) {
    switch (e) {
        case ENOENT: return kErrFileNotFound;
        case ENOTDIR: return kErrPathNotFound;
        case EMFILE:
        case ENFILE: return kErrTooManyFiles;
        default: return kErrAccessDenied;
    }
}

// Opens a host file, refusing (EACCES) anything but a regular file: the
// name may have been swapped for a pipe since it was looked up, and a pipe
// must not be waited on, so it is opened without blocking and checked.
int OpenRegular(const std::string& host, int flags) {
    int fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return fd;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

}  // namespace

HostDrive::HostDrive(std::string folder) : folder_(std::move(folder)) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::absolute(folder_, ec), ec);
    canonicalFolder_ = canonical.string();
}

HostDrive::~HostDrive() {
    for (OpenFile& f : files_)
        if (f.fd >= 0) ::close(f.fd);
}

uint16_t HostDrive::resolve(const std::string& dosPath, bool forCreate, std::string* hostPath) const {
    Found found;
    if (uint16_t err = locate(dosPath, forCreate, &found)) return err;
    *hostPath = found.host;
    return kOk;
}

uint16_t HostDrive::locate(const std::string& dosPath, bool forCreate, Found* out) const {
    std::string path = fromRoot(dosPath);
    if (path.size() >= 2 && path[1] == ':') return kErrPathNotFound;  // another drive
    std::vector<std::string> parts;
    if (!PathParts(path, &parts)) return kErrPathNotFound;  // above the root: outside the folder
    if (parts.empty() || EndsInSeparator(path)) return kErrPathNotFound;
    for (const std::string& p : parts)
        if (!ValidName(p)) return kErrPathNotFound;

    fs::path dir = folder_;
    std::error_code ec;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string found;
        if (!FindEntry(dir, parts[i], &found) || !fs::is_directory(dir / found, ec)) return kErrPathNotFound;
        dir /= found;
    }
    std::string found;
    fs::path result;
    if (FindEntry(dir, parts.back(), &found)) {
        result = dir / found;
    } else if (forCreate) {
        // A file replaced by delete and rename (or create) keeps the spelling
        // its name had in the folder.
        fs::path removed(lastRemoved_);
        bool same = removed.parent_path() == dir && SameName(removed.filename().string(), parts.back());
        result = same ? removed : dir / parts.back();
    } else {
        return kErrFileNotFound;
    }
    // Whatever the names, the result must lie inside the folder (symbolic
    // links included).  A name that exists is resolved whole, so that a
    // dangling link cannot lead a create to a file outside.
    struct stat st;
    bool exists = ::lstat(result.c_str(), &st) == 0;
    // A link is what it leads to; one that leads nowhere is refused below,
    // where it has no canonical path.
    bool known = exists && (!S_ISLNK(st.st_mode) || ::stat(result.c_str(), &st) == 0);
    // Only regular files and folders are entries of the drive: opening a
    // pipe or a device would wait on, or read from, something that is not
    // a file.  Its name cannot be created over either.
    if (known && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return forCreate ? kErrAccessDenied : kErrFileNotFound;
    fs::path canonical = exists ? fs::canonical(result, ec) : fs::weakly_canonical(result, ec);
    bool dangling = false;
    if (ec && exists && !known) {
        // A link to a file that is not there (yet): creating its name
        // creates the file it leads to, which must lie inside the folder
        // too (checked below), as a file replaced through the link does;
        // otherwise the name is a file not found.
        fs::path to = fs::read_symlink(result, ec);
        if (!ec) {
            to = to.is_absolute() ? to : result.parent_path() / to;
            canonical = fs::weakly_canonical(to, ec);
            result = canonical;
            exists = false;
            dangling = true;
        }
    }
    if (ec) return kErrPathNotFound;
    std::string c = canonical.string();
    if (c.compare(0, canonicalFolder_.size(), canonicalFolder_) != 0 ||
        (c.size() > canonicalFolder_.size() && c[canonicalFolder_.size()] != '/'))
        return kErrPathNotFound;
    if (dangling && !forCreate) return kErrFileNotFound;
    out->host = result.string();
    out->canonical = std::move(c);
    out->regular = known && S_ISREG(st.st_mode);
    out->links = known ? uint64_t(st.st_nlink) : 0;
    out->device = known ? uint64_t(st.st_dev) : 0;
    out->inode = known ? uint64_t(st.st_ino) : 0;
    return kOk;
}

uint16_t HostDrive::install(int fd, uint16_t owner, uint16_t* handle) {
    for (size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].fd < 0) {
            files_[i] = {fd, owner};
            *handle = uint16_t(kFirstHandle + i);
            return kOk;
        }
    }
    if (files_.size() >= size_t(kMaxOpenFiles)) {
        ::close(fd);
        return kErrTooManyFiles;
    }
    files_.push_back({fd, owner});
    *handle = uint16_t(kFirstHandle + files_.size() - 1);
    return kOk;
}

uint16_t HostDrive::open(const std::string& dosPath, uint8_t mode, uint16_t owner, uint16_t* handle) {
    int flags;
    switch (mode & 7) {
        case 0: flags = O_RDONLY; break;
        case 1: flags = O_WRONLY; break;
        case 2: flags = O_RDWR; break;
        default: return kErrInvalidAccess;
    }
    std::string host;
    if (uint16_t err = resolve(dosPath, false, &host)) return err;
    int fd = OpenRegular(host, flags);
    if (fd < 0) return ErrnoToDos(errno);
    return install(fd, owner, handle);
}

uint16_t HostDrive::create(const std::string& dosPath, uint16_t owner, uint16_t* handle) {
    std::string host;
    if (uint16_t err = resolve(dosPath, true, &host)) return err;
    int fd = OpenRegular(host, O_RDWR | O_CREAT | O_TRUNC);
    if (fd < 0) return ErrnoToDos(errno);
    return install(fd, owner, handle);
}

HostDrive::OpenFile* HostDrive::file(uint16_t handle, uint16_t owner) {
    return const_cast<OpenFile*>(static_cast<const HostDrive*>(this)->file(handle, owner));
}

const HostDrive::OpenFile* HostDrive::file(uint16_t handle, uint16_t owner) const {
    if (handle < kFirstHandle || handle - kFirstHandle >= int(files_.size())) return nullptr;
    const OpenFile& f = files_[handle - kFirstHandle];
    return f.fd >= 0 && f.owner == owner ? &f : nullptr;
}

bool HostDrive::isFile(uint16_t handle, uint16_t owner) const { return file(handle, owner) != nullptr; }

uint16_t HostDrive::ownerOf(uint16_t handle) const {
    if (handle < kFirstHandle || handle - kFirstHandle >= int(files_.size())) return 0;
    const OpenFile& f = files_[handle - kFirstHandle];
    return f.fd >= 0 ? f.owner : 0;
}

uint16_t HostDrive::duplicate(uint16_t handle, uint16_t owner, uint16_t* copy) {
    OpenFile* f = file(handle, owner);
    if (!f) return kErrInvalidHandle;
    int fd = ::fcntl(f->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return kErrTooManyFiles;
    return install(fd, owner, copy);
}

uint16_t HostDrive::close(uint16_t handle, uint16_t owner) {
    OpenFile* f = file(handle, owner);
    if (!f) return kErrInvalidHandle;
    ::close(f->fd);
    f->fd = -1;
    return kOk;
}

uint16_t HostDrive::read(uint16_t handle, uint16_t owner, uint8_t* buffer, uint16_t n, uint16_t* done) {
    OpenFile* f = file(handle, owner);
    if (!f) return kErrInvalidHandle;
    size_t total = 0;
    while (total < n) {
        ssize_t got = ::read(f->fd, buffer + total, n - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ErrnoToDos(errno);
        if (got == 0) break;
        total += size_t(got);
    }
    *done = uint16_t(total);
    return kOk;
}

uint16_t HostDrive::write(uint16_t handle, uint16_t owner, const uint8_t* buffer, uint16_t n, uint16_t* done) {
    OpenFile* f = file(handle, owner);
    if (!f) return kErrInvalidHandle;
    if (n == 0) {  // a write of nothing cuts the file at the position
        off_t at = ::lseek(f->fd, 0, SEEK_CUR);
        if (at < 0 || ::ftruncate(f->fd, at) != 0) return ErrnoToDos(errno);
        *done = 0;
        return kOk;
    }
    size_t total = 0;
    while (total < n) {
        ssize_t put = ::write(f->fd, buffer + total, n - total);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return ErrnoToDos(errno);
        total += size_t(put);
    }
    *done = uint16_t(total);
    return kOk;
}

uint16_t HostDrive::seek(uint16_t handle, uint16_t owner, uint8_t whence, int32_t offset, uint32_t* position) {
    OpenFile* f = file(handle, owner);
    if (!f) return kErrInvalidHandle;
    if (whence > 2) return kErrInvalidFunction;
    off_t at = ::lseek(f->fd, offset, whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END);
    if (at < 0 || at > 0xFFFFFFFFll) return kErrInvalidFunction;
    *position = uint32_t(at);
    return kOk;
}

uint16_t HostDrive::remove(const std::string& dosPath) {
    Found found;
    if (uint16_t err = locate(dosPath, false, &found)) return err;
    std::error_code ec;
    if (fs::is_directory(found.host, ec)) return kErrAccessDenied;
    // The file a link leads to is the one removed; the link stays, so that a
    // file written in its place (delete, then rename) is written where the
    // link leads.
    if (::unlink(found.canonical.c_str()) != 0) return ErrnoToDos(errno);
    lastRemoved_ = found.host;
    return kOk;
}

uint16_t HostDrive::attributes(const std::string& dosPath, bool set, uint16_t* attr) {
    std::string host;
    if (uint16_t err = resolve(dosPath, false, &host)) return err;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return ErrnoToDos(errno);
    bool dir = S_ISDIR(st.st_mode);
    if (!set) {
        *attr = dir ? 0x10 : uint16_t(0x20 | ((st.st_mode & S_IWUSR) ? 0 : 0x01));
        return kOk;
    }
    if (dir) return kErrAccessDenied;
    mode_t mode = (*attr & 0x01) ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
    if (::chmod(host.c_str(), mode) != 0) return ErrnoToDos(errno);
    return kOk;
}

uint16_t HostDrive::rename(const std::string& oldPath, const std::string& newPath) {
    std::string from, to;
    if (uint16_t err = resolve(oldPath, false, &from)) return err;
    bool otherDrive = newPath.size() >= 2 && newPath[1] == ':' && newPath[0] != 'A' && newPath[0] != 'a';
    if (otherDrive) return kErrNotSameDevice;
    if (uint16_t err = resolve(newPath, true, &to)) return err;
    std::error_code ec;
    if (fs::is_directory(from, ec)) return kErrAccessDenied;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return kErrAccessDenied;  // DOS never renames onto a file
    if (::rename(from.c_str(), to.c_str()) != 0) return ErrnoToDos(errno);
    return kOk;
}

uint16_t HostDrive::createUnique(const std::string& dosDir, uint16_t owner, uint16_t* handle, std::string* name) {
    std::string dir = dosDir;
    if (dir.size() >= 2 && dir[1] == ':') {
        if (dir[0] != 'A' && dir[0] != 'a') return kErrPathNotFound;
        dir = dir.substr(2);
    }
    // Separators at the end mark the directory; the root has nothing else.
    std::string trimmed = TrimSeparators(dir);
    bool separated = dir.empty() || trimmed.size() < dir.size();
    dir = std::move(trimmed);
    std::string host = folder_;
    if (!dir.empty()) {
        if (uint16_t err = resolve(dir, false, &host)) return err == kErrFileNotFound ? uint16_t(kErrPathNotFound) : err;
        std::error_code ec;
        if (!fs::is_directory(host, ec)) return kErrPathNotFound;
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char candidate[9];
        std::snprintf(candidate, sizeof candidate, "%08X", unsigned(++uniqueCounter_));
        std::string found;
        if (FindEntry(host, candidate, &found)) continue;
        int fd = ::open((fs::path(host) / candidate).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return ErrnoToDos(errno);
        *name = separated ? candidate : "\\" + std::string(candidate);
        return install(fd, owner, handle);
    }
    return kErrAccessDenied;
}

namespace {

// A path inside the folder as DOS names it: "A:\\" and the parts in upper case.
std::string DosName(const std::string& canonical, size_t folderLength) {
    std::string result = "A:\\" + UpperCase(canonical.substr(std::min(canonical.size(), folderLength + 1)));
    std::replace(result.begin(), result.end(), '/', '\\');  // '/' is never a second byte
    return result;
}

constexpr int kMaxLinkSearch = 4096;  // entries looked at for the other names of a file

}  // namespace

uint16_t HostDrive::trueName(const std::string& dosPath, std::string* name) const {
    Found found;
    if (uint16_t err = locate(dosPath, true, &found)) return err;
    *name = DosName(found.canonical, canonicalFolder_.size());
    if (!found.regular || found.links < 2) return kOk;
    // A file of several hard links: the least of its names on the drive
    // stands for all of them (a large drive is searched only so far).
    std::error_code ec;
    int looked = 0;
    for (auto it = fs::recursive_directory_iterator(canonicalFolder_, ec);
         !ec && it != fs::recursive_directory_iterator() && ++looked <= kMaxLinkSearch; it.increment(ec)) {
        struct stat other;
        if (::lstat(it->path().c_str(), &other) != 0 || uint64_t(other.st_dev) != found.device ||
            uint64_t(other.st_ino) != found.inode)
            continue;
        std::string candidate = DosName(it->path().string(), canonicalFolder_.size());
        if (candidate < *name) *name = candidate;
    }
    return kOk;
}

void HostDrive::closeAllOf(uint16_t owner) {
    for (OpenFile& f : files_) {
        if (f.fd >= 0 && f.owner == owner) {
            ::close(f.fd);
            f.fd = -1;
        }
    }
}

}  // namespace pc98::dos
