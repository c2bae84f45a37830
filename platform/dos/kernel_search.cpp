// Directory searches: the disk transfer area (1Ah set, 2Fh get), find
// first (4Eh: DS:DX a name that may hold * and ?, CX the attributes that
// may match beside plain files: 02h hidden, 04h system, 10h folders) and
// find next (4Fh), and the free space of the drive (36h).
//
// What a search found, and its state for the next one, go into the DTA
// (platform/dos_abi/dta.h).
#include <algorithm>

#include "platform/dos/dos_names.h"
#include "platform/dos/kernel.h"
#include "platform/dos/records.h"

namespace pc98::dos {

namespace {

constexpr size_t kMaxSearchFolders = 32;
constexpr uint32_t kClusterBytes = 32768;  // what 36h counts in: 64 sectors of 512 bytes

bool Matches(const char pattern[11], const std::string& name) {
    char form[11];
    FcbForm(name, form);
    for (int i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != form[i]) return false;
    return true;
}

bool IsBuiltInDrive(const std::string& folder) {
    return OnBuiltInDrive(folder) && (folder.size() == 2 || (folder.size() == 3 && EndsInSeparator(folder)));
}

}  // namespace

bool Kernel::searchService(Regs& r) {
    switch (r.ah()) {
        case 0x1A: dta_ = MakeFar(r.ds, r.dx); return true;
        case 0x2F:
            r.es = dta_.seg;
            r.bx = dta_.off;
            return true;
        case 0x36: {
            uint64_t freeBytes = 0, totalBytes = 0;
            if (r.dl() > 1 || !drive_.space(&freeBytes, &totalBytes)) {
                r.ax = 0xFFFF;
                return true;
            }
            r.ax = kClusterBytes / 512;
            r.cx = 512;
            r.bx = uint16_t(std::min<uint64_t>(freeBytes / kClusterBytes, 0xFFFF));
            r.dx = uint16_t(std::min<uint64_t>(totalBytes / kClusterBytes, 0xFFFF));
            return true;
        }
        case 0x4E:
        case 0x4F: break;
        default: return false;
    }

    const uint16_t seg = dta_.seg, off = dta_.off;
    char pattern[11];
    uint8_t attributes = 0;
    uint16_t index = 0, folderId = 0;
    if (r.ah() == 0x4E) {
        std::string spec;
        if (!readName(r.ds, r.dx, &spec)) {
            fail(r, kErrPathNotFound);
            return true;
        }
        const size_t cut = NameStart(spec);
        std::string folder = spec.substr(0, cut);
        std::string name = spec.substr(cut);
        // From the root (a leading "A:" goes there too), so that find-next
        // goes on in this folder wherever the current one goes.
        if (!IsBuiltInDrive(folder)) folder = drive_.fromRoot(folder);
        FcbForm(name.empty() ? "*.*" : name, pattern);
        attributes = r.cl();
        auto known = std::find(searchFolders_.begin(), searchFolders_.end(), folder);
        if (known == searchFolders_.end()) {
            if (searchFolders_.size() >= kMaxSearchFolders) searchFolders_.erase(searchFolders_.begin());
            searchFolders_.push_back(folder);
            known = searchFolders_.end() - 1;
        }
        folderId = uint16_t(known - searchFolders_.begin());
        g_.w8(seg, uint16_t(off + kDtaDrive), 1);
        g_.write(seg, uint16_t(off + kDtaPattern), pattern, kDtaPatternLength);
        g_.w8(seg, uint16_t(off + kDtaSearchAttributes), attributes);
        g_.w16(seg, uint16_t(off + kDtaFolder), folderId);
    } else {
        g_.read(seg, uint16_t(off + kDtaPattern), pattern, kDtaPatternLength);
        attributes = g_.r8(seg, uint16_t(off + kDtaSearchAttributes));
        index = g_.r16(seg, uint16_t(off + kDtaNextEntry));
        folderId = g_.r16(seg, uint16_t(off + kDtaFolder));
        if (folderId >= searchFolders_.size()) {
            fail(r, kErrNoMoreFiles);
            return true;
        }
    }

    std::vector<DirEntry> entries;
    if (IsBuiltInDrive(searchFolders_[folderId])) {
        // Drive Z: holds the programs built into the machine, as NAME.COM
        // files of no size (read-only, system) that only Z:NAME runs.
        for (const ProgramImage& p : programs_)
            entries.push_back(DirEntry{UpperCase(p.name) + ".COM", 0x05, 0, 0, 0x0021});
        std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    } else if (uint16_t err = drive_.list(searchFolders_[folderId], &entries)) {
        fail(r, r.ah() == 0x4E ? err : uint16_t(kErrNoMoreFiles));
        return true;
    }
    if (r.ah() == 0x4F) {
        // Go on after the name found last (in the DTA), so that files
        // deleted, renamed or made since neither hide nor repeat others.
        char last[kDtaNameLength] = {};
        g_.read(seg, uint16_t(off + kDtaName), last, kDtaNameLength - 1);
        if (last[0]) {
            const std::string after(last);
            index = uint16_t(std::upper_bound(entries.begin(), entries.end(), after,
                                              [](const std::string& n, const DirEntry& e) { return n < e.name; }) -
                             entries.begin());
        }
    }
    for (; index < entries.size(); ++index) {
        const DirEntry& e = entries[index];
        if ((e.attributes & 0x10) && !(attributes & 0x10)) continue;
        if (!Matches(pattern, e.name)) continue;
        g_.w16(seg, uint16_t(off + kDtaNextEntry), uint16_t(index + 1));
        g_.w8(seg, uint16_t(off + kDtaAttributes), e.attributes);
        g_.w16(seg, uint16_t(off + kDtaTime), e.time);
        g_.w16(seg, uint16_t(off + kDtaDate), e.date);
        g_.w16(seg, uint16_t(off + kDtaSize), uint16_t(e.size));
        g_.w16(seg, uint16_t(off + kDtaSize + 2), uint16_t(e.size >> 16));
        g_.fill(seg, uint16_t(off + kDtaName), 0, kDtaNameLength);
        g_.write(seg, uint16_t(off + kDtaName), e.name.data(), std::min<size_t>(e.name.size(), kDtaNameLength - 1));
        r.ax = 0;
        return true;
    }
    g_.w16(seg, uint16_t(off + kDtaNextEntry), index);
    fail(r, kErrNoMoreFiles);
    return true;
}

}  // namespace pc98::dos
