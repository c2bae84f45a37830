// Folders of drive A:: the current folder that relative paths start from,
// and making and removing folders.  Every path goes through locate(), so
// nothing outside the drive's host folder is reached.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/dos/host_drive.h"
#include "platform/dos/records.h"

namespace pc98::dos {

namespace fs = std::filesystem;

namespace {

// A path from the root with "." and ".." taken by name: "\\A\\B" or "" for
// the root itself; false when ".." would go above the root.
bool Normalise(const std::string& fromRoot, std::string* out) {
    std::vector<std::string> parts;
    if (!PathParts(fromRoot, &parts)) return false;
    out->clear();
    for (const std::string& p : parts) *out += "\\" + p;
    return true;
}

}  // namespace

std::string HostDrive::fromRoot(const std::string& dosPath) const {
    std::string path = dosPath;
    if (path.size() >= 2 && path[1] == ':') {
        if (path[0] != 'A' && path[0] != 'a') return dosPath;
        path = path.substr(2);
    }
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return path;
    if (current_.empty()) return "\\" + path;
    return "\\" + current_ + (path.empty() ? "" : "\\" + path);
}

uint16_t HostDrive::changeFolder(const std::string& dosPath) {
    const std::string whole = fromRoot(dosPath);
    std::string path;
    if ((whole.size() >= 2 && whole[1] == ':') || !Normalise(whole, &path)) return kErrPathNotFound;
    if (path.empty()) {
        current_.clear();
        return kOk;
    }
    Found found;
    uint16_t err = locate(path, false, &found);
    if (err == kErrFileNotFound) err = kErrPathNotFound;
    if (err) return err;
    std::error_code ec;
    if (!fs::is_directory(found.canonical, ec)) return kErrPathNotFound;
    std::string dos;
    for (char c : found.canonical.substr(canonicalFolder_.size())) dos += c == '/' ? '\\' : c;
    while (!dos.empty() && dos[0] == '\\') dos.erase(0, 1);
    current_ = UpperCase(dos);
    return kOk;
}

uint16_t HostDrive::makeFolder(const std::string& dosPath) {
    Found found;
    if (uint16_t err = locate(TrimSeparators(fromRoot(dosPath)), true, &found)) return err;
    struct stat st;
    if (::lstat(found.host.c_str(), &st) == 0) return kErrAccessDenied;  // the name is taken
    if (::mkdir(found.host.c_str(), 0755) != 0) return errno == ENOENT ? kErrPathNotFound : kErrAccessDenied;
    return kOk;
}

uint16_t HostDrive::removeFolder(const std::string& dosPath) {
    Found found;
    uint16_t err = locate(TrimSeparators(fromRoot(dosPath)), false, &found);
    if (err == kErrFileNotFound) return kErrPathNotFound;
    if (err) return err;
    std::error_code ec;
    if (!fs::is_directory(found.canonical, ec)) return kErrPathNotFound;
    // The current folder, or one that holds it, stays.
    Found here;
    std::string hereCanonical = canonicalFolder_;
    if (!current_.empty() && locate("\\" + current_, false, &here) == kOk) hereCanonical = here.canonical;
    if (hereCanonical == found.canonical ||
        hereCanonical.compare(0, found.canonical.size() + 1, found.canonical + "/") == 0)
        return kErrCurrentFolder;
    if (!fs::is_empty(found.canonical, ec)) return kErrAccessDenied;
    if (::rmdir(found.host.c_str()) != 0) return kErrAccessDenied;
    return kOk;
}

}  // namespace pc98::dos
