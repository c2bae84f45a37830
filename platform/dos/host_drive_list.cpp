// Directory listings of drive A: for the find-first/find-next searches.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "platform/dos/dos_names.h"
#include "platform/dos/host_drive.h"
#include "platform/dos/records.h"

namespace pc98::dos {

namespace fs = std::filesystem;

uint16_t HostDrive::list(const std::string& dosFolder, std::vector<DirEntry>* entries) const {
    entries->clear();
    std::string folder = fromRoot(dosFolder);
    if (folder.size() >= 2 && folder[1] == ':') return kErrPathNotFound;  // another drive
    folder = TrimSeparators(folder);
    std::string host = folder_;
    // The root skips resolve(), which refuses a path with no parts; host is then already folder_.
    if (!folder.empty()) {
        if (resolve(folder, false, &host) != kOk) return kErrPathNotFound;
    }
    std::error_code ec;
    if (!fs::is_directory(host, ec)) return kErrPathNotFound;
    for (const fs::directory_entry& e : fs::directory_iterator(host, ec)) {
        std::string name = ShortName(e.path().filename().string());
        struct stat st;
        // stat() follows links, so a link is listed with the size and date of its target, and a
        // dangling one is skipped.
        if (name.empty() || ::stat(e.path().c_str(), &st) != 0) continue;
        bool dir = S_ISDIR(st.st_mode);
        if (!dir && !S_ISREG(st.st_mode)) continue;
        std::tm t{};
        time_t when = st.st_mtime;
        localtime_r(&when, &t);
        // The packed year counts from 1980 in the top seven bits, so an earlier year would go
        // negative; month and day are kept.
        int year = t.tm_year + 1900 < 1980 ? 1980 : t.tm_year + 1900;
        DirEntry d;
        d.name = name;
        d.attributes = dir ? 0x10 : uint8_t(0x20 | ((st.st_mode & S_IWUSR) ? 0 : 0x01));
        // A file of 4 GiB or more shows FFFFFFFFh instead of its size wrapped to 32 bits.
        d.size = dir ? 0 : uint32_t(std::min<uint64_t>(uint64_t(st.st_size), 0xFFFFFFFFu));
        // Seconds are stored halved to fit five bits: 13:45:30 gives 6DAFh.
        d.time = uint16_t(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
        d.date = uint16_t((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
        entries->push_back(d);
    }
    // directory_iterator promises no order, so sorting makes repeated searches agree.
    std::sort(entries->begin(), entries->end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return kOk;
}

bool HostDrive::space(uint64_t* freeBytes, uint64_t* totalBytes) const {
    struct statvfs v;
    // On failure both outputs stay untouched; free space leaves out blocks reserved for privileged
    // users.
    if (::statvfs(folder_.c_str(), &v) != 0) return false;
    *freeBytes = uint64_t(v.f_bavail) * v.f_frsize;
    *totalBytes = uint64_t(v.f_blocks) * v.f_frsize;
    return true;
}

}  // namespace pc98::dos
